// Reading the history file "VRN.HST" back: the ticket program appends a record of every printed
// ticket and a one-line entry for every free comment; this module walks the file a block at a
// time (never holding it whole), recognises each entry line by line in the exact form the ticket
// program writes, and hands every whole entry to the caller with its bytes as they stand in the
// file. Lines that belong to no whole entry (a record cut off by a full disk, a damaged line) are
// reported as one run of line numbers and skipped; nothing is guessed. A line cut off without its
// line end has the next entry glued to it: the reader starts afresh on that entry's rule (or
// after the carriage return of a line that lost its line feed), so no entry holds a bare
// carriage return.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vrninc/file_names.h"

namespace vrn::history {

// One item line of a ticket record; the numbers as plain decimal text ("1234.50", "-2.00").
struct HistoryItem {
  std::string qty;         // quantity
  std::string stock_no;    // stock number, trailing blanks removed ("S" for a special item)
  std::string unit_price;  // price of one
  std::string tax_flag;    // "Y" taxable, "N" not
  std::string line_total;  // quantity times price
};

// One whole entry of the file, its texts as code page 437 bytes.
struct HistoryEntry {
  enum class Kind { kTicket, kComment } kind = Kind::kTicket;
  int64_t offset = 0;      // byte offset of its first line in the file
  int64_t first_line = 0;  // line number of its first line, from 1
  int64_t last_line = 0;   // line number of its last line
  std::string text;        // its bytes exactly as in the file, line ends included

  std::string date;  // "MM-DD-YYYY" (both kinds)
  int date_key = 0;       // YYYYMMDD, for ranges
  // Tickets.
  std::string time;         // "HH:MM:SS"
  std::string ticket;       // ticket number as written, blanks removed ("1001")
  std::string client_name;  // trailing blanks removed
  std::string salesman;
  std::string address;
  std::string city_st_zip;
  std::string phone;
  std::vector<HistoryItem> items;
  std::string subtotal, sales_tax, gst, total;  // plain decimal text; gst "0.00" without a line
  // Comment entries: the comment as typed (it may be all blanks).
  std::string comment;
};

// A run of lines that is no whole entry.
struct DamagedRun {
  int64_t first_line = 0;
  int64_t last_line = 0;
};

// What a search keeps: every condition given must hold. Comment entries have no ticket number
// and no client, so a search by either finds none of them; a date condition finds them by their
// date.
struct HistoryFilter {
  std::optional<double> ticket;       // ticket number
  int from_key = 0, to_key = 0;       // YYYYMMDD bounds, 0 when open
  std::string client;                 // part of the client name (code page 437, capitals); "" any
  bool Matches(const HistoryEntry& e) const;
};

// "MM-DD-YYYY" as YYYYMMDD, or 0 when it is not a real calendar date of that form.
int DateKey(std::string_view date);

// Walks the file at path from its start. on_entry gets each whole entry in file order and may
// return false to stop the walk; on_damage gets each run of lines that is no whole entry. A
// missing file throws Failure kFileNotFound.
void ScanHistory(const std::string& path, const std::function<bool(const HistoryEntry&)>& on_entry,
                 const std::function<void(const DamagedRun&)>& on_damage);

// The entry held in text (the bytes of one entry as the file holds them), or nothing when they
// are not exactly one whole entry.
std::optional<HistoryEntry> ParseEntry(std::string_view text);

// The message for a damaged run, naming its lines: "VRN.HST lines 12 to 20: ...".
std::string DamageMessage(const DamagedRun& run);

// The lines of an entry's text, line ends removed.
std::vector<std::string_view> EntryLines(std::string_view text);

}  // namespace vrn::history
