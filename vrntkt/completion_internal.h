// The pieces of the completion of a sale, shared between the output, history, recording, tender
// and layaway files of the ticket program: the column builder and layouts of printed lines, one
// printed copy, the history file, the layaway offer and the tender. CompleteSale
// (output.cpp) runs them in their fixed order over the ticket's sale; tests call them one by one
// over a hand-filled ticket and its sale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "vrninc/columns.h"
#include "vrninc/file_names.h"
#include "vrntkt/sale.h"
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

// The client block of the printed ticket and the preview: name and salesman, address, city
// line and phone.
std::vector<std::string> ClientBlock(const Sale& sale);

// Where a printed item line puts its values (print columns from 1; 0: not written).
struct LineLayout {
  int description;  // the 132-column ticket only
  int price, flag, total;
};
inline constexpr LineLayout kPrinted80Columns{0, 39, 53, 67};
inline constexpr LineLayout kPrinted132Columns{36, 69, 83, 97};
// An item line: the quantity with "###,###.##  " at column 1, the stock number at 14, then the
// values at their columns.
std::string PrintedLine(const TicketLine& l, const LineLayout& at);

// Where a pass writes its totals, and when it writes the GST lines: the amount line when
// GstPercent is above 0 (or, for printed copies, not 0), the registration line when it is not 0.
struct TotalsLayout {
  int rule_col;                 // the rule above the totals
  std::string_view rule;
  int label_col, value_col;     // "SUBTOTAL" and its amount
  bool gst_unless_zero;         // printed copies: the GST amount line whenever GstPercent is not 0
  std::string_view gst_label;   // "GST     ", or "GST" on a second copy
  std::string_view reg_label;   // "R: ", or "  R: " on the preview
};
TotalsLayout PrintedTotals(bool wide, bool first_copy);
inline constexpr TotalsLayout kPreviewTotals{56, "------------------", 40, 64, false, "GST     ", "  R: "};
// The rule, subtotal, sales tax, GST, total and registration lines of the sale.
std::vector<std::string> AmountLines(const Sale& sale, const CompanyTotals& cmp, const TotalsLayout& at);

// The lines of "VRN.TKT", read whole before a copy is printed so that a missing footer stops the
// copy before any of it reaches the printer. Throws Failure kFileNotFound when it is missing.
std::vector<std::string> ReadFooterLines();

// The comment lines of a printed ticket. Returns Step::CompleteSale to go on printing, NewTicket
// (F1) or ItemHeader (F2 on the first line, all files closed).
Step AskCommentLines(TicketProgram& p);
// One printed copy of the ticket's sale in the layout of TicketFormat.
void PrintTicketCopy(TicketProgram& p, bool first_copy);
// "SECOND COPY (Y/N)? ": true for "Y".
bool AskSecondCopy(TicketProgram& p);

// Appends an entry, whole, to "VRN.HST" (made when missing).
void AppendToHistory(const std::string& text);
// Adds an entry at the end of "VRN.HST" as it is now (made when missing) to a step; the caller
// holds the step lock, so the end stays where it was read.
void StageHistoryEntry(ChangeSet& step, std::string_view text);

// The layaway offer of a charge ticket; true when the ticket was registered as a layaway.
bool OfferLayaway(TicketProgram& p);
// Adds the sale to the tickets waiting for registration ("LAYAWAY.PND") as a change of its own
// step, when the layaway offer follows its recording (a charge ticket, the layaway program
// installed): stopped before the offer is answered, the ticket is named at the next start.
void StageLayawayPending(const Sale& sale, const std::string& date, ChangeSet& step);

// The tender screen of a cash ticket (other tickets go straight on). Returns NewTicket.
Step Tender(TicketProgram& p);

// Empties the ticket's client name, address, city line and phone.
void EmptyClientFields(Ticket& t);

}  // namespace vrn::ticket
