// The history file "VRN.HST" and its two entries: the ticket record of every printed ticket
// (framed by two lines of 79 "=") and the one-line comment entry. This is the one place that
// knows their layout: the ticket program writes its entries through the formatters here, and
// every reader of the file (the history search, reprints and sales journal, the ticket numbers a
// new shop goes on from) walks it with the reader here. The reader takes the file a block at a
// time (never holding it whole), recognises each entry line by line in the exact form the
// formatters write, and hands every whole entry to the caller with its bytes as they stand in
// the file. Lines that belong to no whole entry (a record cut off by a full disk, a damaged
// line) are reported as one run of line numbers and skipped; nothing is guessed. A line cut off
// without its line end has the next entry glued to it: the reader starts afresh on that entry's
// rule (or after the carriage return of a line that lost its line feed), so no entry holds a
// bare carriage return.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vrninc/file_names.h"

namespace vrn {

// One item line of a ticket record; the numbers as number text. Read back, they are plain
// decimal text ("1234.50", "-2.00") and the stock number has no trailing blanks.
struct HistoryItem {
  std::string qty;         // quantity
  std::string stock_no;    // stock number ("S" for a special item)
  std::string unit_price;  // price of one
  std::string tax_flag;    // "Y" taxable, "N" not
  std::string line_total;  // quantity times price
  bool operator==(const HistoryItem&) const = default;
};

// The values of one ticket record. Written, the numbers are number text and the texts are put
// where the layout puts them as they are; read back, the numbers are plain decimal text and the
// texts have no trailing blanks.
struct TicketRecord {
  std::string date;    // "MM-DD-YYYY"
  std::string time;    // "HH:MM:SS"
  std::string ticket;  // the ticket number ("1001"); written in the standard number form
  std::string client_name;
  std::string salesman;
  std::string address;
  std::string city_st_zip;
  std::string phone;
  std::vector<HistoryItem> items;
  std::string subtotal, sales_tax, gst, total;
  bool gst_line = false;                // the record has a GST amount line (else gst reads "0.00")
  std::optional<std::string> gst_reg;   // the GST registration number of its "R: " line
  // The ticket's comment lines. Only a line that begins with a character above the blank is
  // written (a reader could not tell another from what follows the record); at most two.
  std::vector<std::string> comments;
  bool operator==(const TicketRecord&) const = default;
};

// The bytes of a ticket record, line ends included.
std::string TicketRecordText(const TicketRecord& r);
// The widest comment a comment entry holds.
inline constexpr size_t kCommentEntryWidth = 65;
// The bytes of a comment entry: its date and the comment as typed (it may be all blanks).
std::string CommentEntryText(std::string_view date, std::string_view comment);
// The comment entry of a ticket number printed for a sale that was never recorded, where the
// number cannot be given back (a later one is taken): "TICKET 12 VOID 14:03:22", dated.
std::string VoidTicketEntryText(std::string_view date, std::string_view time, int64_t ticket);
// The ticket number a comment entry tells void (VoidTicketEntryText), or 0 when it is none.
int64_t VoidedTicketOf(const std::string& comment);

// One whole entry of the file, its texts as code page 437 bytes. A comment entry has only its
// date and comment; the record fields stay empty.
struct HistoryEntry : TicketRecord {
  enum class Kind { kTicket, kComment } kind = Kind::kTicket;
  int64_t offset = 0;      // byte offset of its first line in the file
  int64_t first_line = 0;  // line number of its first line, from 1
  int64_t last_line = 0;   // line number of its last line
  std::string text;        // its bytes exactly as in the file, line ends included
  int date_key = 0;        // YYYYMMDD of its date, for ranges
  std::string comment;     // a comment entry's comment as typed
};

// A run of lines that is no whole entry.
struct DamagedRun {
  int64_t first_line = 0;
  int64_t last_line = 0;
  // The ticket numbers of the records in the run whose header line (the one after the opening
  // rule) was whole: those tickets were printed although their records are not whole.
  std::vector<std::string> tickets;
};

// "MM-DD-YYYY" as YYYYMMDD, or 0 when it is not a real calendar date of that form.
int DateKey(std::string_view date);

// Walks the file at path from its start (or from byte from, an entry's first byte, line numbers
// then counted from there). on_entry gets each whole entry in file order and may return false to
// stop the walk; on_damage gets each run of lines that is no whole entry. A missing file throws
// Failure kFileNotFound.
void ScanHistory(const std::string& path, const std::function<bool(const HistoryEntry&)>& on_entry,
                 const std::function<void(const DamagedRun&)>& on_damage, int64_t from = 0);

// The entry held in text (the bytes of one entry as the file holds them), or nothing when they
// are not exactly one whole entry.
std::optional<HistoryEntry> ParseEntry(std::string_view text);

// The lines of an entry's text, line ends removed.
std::vector<std::string_view> EntryLines(std::string_view text);

}  // namespace vrn
