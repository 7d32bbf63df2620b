// The pieces of the completion of a sale, shared between the output, history, recording, tender
// and layaway files of the ticket program: the ticket number, the column builder of printed and
// filed lines, one printed copy, the history record, the recording steps, the layaway offer and
// the tender. CompleteSale (output.cpp) runs them in their fixed order; tests call them one by
// one over a hand-filled ticket.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrntkt/ticket.h"

namespace vrn::ticket {

// Location numbers of the completion steps, shown on the error screen.
enum CompletionStep : int {
  kStepComments = 1500,
  kStepFirstCopy = 1510,
  kStepSecondCopyQuestion = 1520,
  kStepSecondCopy = 1530,
  kStepPreview = 1540,
  kStepHistoryRecord = 1600,
  kStepHistoryComment = 1610,
  kStepCompanyTotals = 1700,
  kStepWriteCompany = 1710,
  kStepInventory = 1720,
  kStepClient = 1730,
  kStepLedger = 1740,
  kStepLayaway = 1800,
  kStepTender = 1900,
  kStepDrawer = 1910,
};

// A line of a printout built by columns: At(c, text) starts text at column c (counted from 1),
// filling the gap with blanks. Text that already reaches past column c is followed directly.
class ColumnLine {
 public:
  ColumnLine& At(int col, std::string_view text);
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// The number printed on the ticket being written: LastTicketNo plus 1 in the standard number form
// (" 1001 ").
std::string TicketNumberText(const CompanyTotals& cmp);

// The lines of "VRN.TKT", read whole before a copy is printed so that a missing footer stops the
// copy before any of it reaches the printer. Throws Failure kFileNotFound when it is missing.
std::vector<std::string> ReadFooterLines();

// The comment lines of a printed ticket. Returns Step::CompleteSale to go on printing, NewTicket
// (F1) or ItemHeader (F2 on the first line, all files closed).
Step AskCommentLines(TicketProgram& p);
// One printed copy in the layout of TicketFormat; the first copy accumulates TaxableSales and
// NonTaxableSales.
void PrintTicketCopy(TicketProgram& p, bool first_copy);
// "SECOND COPY (Y/N)? ": true for "Y".
bool AskSecondCopy(TicketProgram& p);

// The ticket record appended to "VRN.HST" (nothing when HistoryMode is "N"). The record's text is
// built first and appended in one write.
void AppendHistoryRecord(TicketProgram& p);
std::string HistoryRecordText(TicketProgram& p);

// The recording of a sale, in order: company totals in memory, "VRN.CMP", inventory, client,
// ledger link.
void AddSaleToCompanyTotals(TicketProgram& p);
void UpdateInventory(TicketProgram& p);
void UpdateClient(TicketProgram& p);
void UpdateLedger(TicketProgram& p);
void RecordSale(TicketProgram& p);

// The layaway offer of a charge ticket; true when the ticket was registered as a layaway.
bool OfferLayaway(TicketProgram& p);

// The tender screen of a cash ticket (other tickets go straight on). Returns NewTicket.
Step Tender(TicketProgram& p);

// Empties the ticket's client name, address, city line and phone.
void EmptyClientFields(Ticket& t);

}  // namespace vrn::ticket
