// The recording of a printed sale as a value. What the sale reads (the files' current records)
// is gathered first, the records it writes are then worked out from the sale by a pure function,
// and a thin step writes them through the crash journal in the fixed order: history, company
// totals, inventory, client, ledger link. The records to write are a plain value, complete before the
// first byte is written, so they can be kept whole (a journal) and written again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vrninc/company.h"
#include "vrninc/records.h"
#include "vrntkt/sale.h"

namespace vrn {
class Session;
}

namespace vrn::ticket {

struct TicketProgram;

// What the recording reads besides the sale and the record files.
struct SaleContext {
  CompanyTotals Company;                   // the in-memory company totals before the sale
  std::string Date, Time;                  // the moment of recording: "MM-DD-YYYY", "HH:MM:SS"
  std::string CommentLine1, CommentLine2;  // the ticket's comment lines
};

// A stocked item of a line as the inventory holds it.
struct ItemOnFile {
  std::string StockNo;       // the line's stock number, 20 characters
  bool Found = false;        // the index still holds the stock number
  int64_t RecNo = 0;         // its record in "VRN.DAT" when found
  InventoryRecord Record;    // the record: as read (current files), or as written (records)
};

// The records of the files that the sale changes, as the files hold them before it.
struct SaleFiles {
  std::vector<ItemOnFile> Items;  // one per stocked line (not "S"), in line order
  int64_t ClientCount = 0;        // records of "VRN.CLI", when the sale has a client
  ClientRecord Client;            // the chosen client's record (ClientRecordNo above 0)
  bool LedgerPresent = false;     // the ledger-link file could be opened
  std::vector<std::pair<int64_t, LedgerLinkRecord>> Ledger;  // the records added to, by number
};

// The records a sale writes, in writing order.
struct SaleRecords {
  std::string History;         // bytes appended to "VRN.HST"; empty when no history is kept
  CompanyTotals Company;       // the company totals after the sale, rounded as filed
  std::string CompanyFile;     // the new "VRN.CMP", whole
  std::vector<ItemOnFile> Items;  // one per stocked line; one not found is reported on the printer
  bool ClientWritten = false;  // the sale has a client name
  int64_t ClientRecNo = 0;     // record of "VRN.CLI" written: the chosen one, or count + 1
  ClientRecord Client;         // the record written there
  bool LedgerPresent = false;  // the ledger-link records below are written
  std::vector<std::pair<int64_t, LedgerLinkRecord>> Ledger;  // record number, record written
};

// The ledger-link record numbers a sale adds to, in writing order: sales tax, GST, taxable
// sales, the payment type's record, non-taxable sales.
std::vector<int64_t> LedgerRecordsOfSale(const Sale& sale);

// The ticket record of "VRN.HST", whole, in the layout of the history record.
std::string HistoryRecordText(const Sale& sale, const SaleContext& at);

// The records the sale writes, worked out from the sale and the files' current records alone.
SaleRecords RecordsOfSale(const Sale& sale, const SaleContext& at, const SaleFiles& before);

// The stocked lines' items through the inventory files already open (OpenInventoryFiles).
std::vector<ItemOnFile> ItemsOnFile(DataFiles& files, const Sale& sale);

// Reads the records the sale changes: the stocked items through the index, the chosen client or
// the client count, and the ledger-link records. Nothing is written.
SaleFiles ReadSaleFiles(Session& s, const Sale& sale);

// Writes the records through the file layer, in order, with the screen and printer messages of
// the recording, as one step of the crash journal; the in-memory company totals become the ones
// filed once the journal is complete. A failure before that leaves every file and the totals in
// memory as they were; a failure after it leaves the journal to finish the sale.
void WriteSaleRecords(TicketProgram& p, const SaleRecords& records);

// The whole recording of the ticket's sale, under the step lock: read, work out, write. The
// company totals in memory are read again first: other counters may have recorded since.
void RecordSale(TicketProgram& p);

// Takes the ticket's number as the first copy begins to print: the next after the last one
// recorded that no other counter holds (the same as the totals showed, with one counter).
void TakeTicketNumber(TicketProgram& p);

// A number taken for a sale that was not recorded (the printer, F1, a failure): given back when
// it is still the last one taken, or else told in the history as "TICKET n VOID" (a comment
// entry with the date and time), so that no number on paper is missing without a word.
enum class Settled { kNothingHeld, kGivenBack, kToldVoid };
Settled SettleTicketNumber(TicketProgram& p);

// Tells number n void in the history as one step, the last number on file raised to it.
void TellNumberVoid(TicketProgram& p, int64_t n);

}  // namespace vrn::ticket
