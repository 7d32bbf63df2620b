// Comma-separated text as the imports read it and the exports write it: fields separated by
// commas, a field in double quotes may hold commas and doubled quotes (""), lines end in LF or
// CR LF. Each row remembers the line of the file it began on, so messages can name it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vrn::shop {

struct CsvRow {
  int line = 0;                     // line of the file the row begins on, from 1
  std::vector<std::string> fields;  // as written, quotes removed
  std::vector<bool> quoted;         // for each field: written in quotes (its blanks are its own)
};

// Splits text into rows; the first is the header that names the columns. Empty lines are
// skipped; a UTF-8 byte-order mark at the start is dropped; empty cells at the end of the header
// are no columns, so they are dropped, with the empty cells beyond the header's width at the end
// of the other rows. Returns "" or a message naming the line (a quote left open, text after a
// closing quote, a line break inside a quoted field), or saying that the file is UTF-16 text or
// separated by semicolons, and how to save it.
std::string ParseCsv(std::string_view text, std::vector<CsvRow>& rows);

// One field as CSV: quoted when it holds a comma, a quote or blanks at either end.
std::string CsvField(std::string_view text);
// A row of fields joined by commas, ended by CR LF.
std::string CsvLine(const std::vector<std::string>& fields);

// A text cell as a spreadsheet must take it. A text beginning with "=", "+", "-", "@", a tab or a
// carriage return would be run as a formula (a name typed at the counter could then fetch or
// change what the sheet holds), so it is written after an apostrophe, which spreadsheets show as
// text and do not count as part of the cell. A text that begins with apostrophes before one of
// those signs gets one more, so that FromSpreadsheetText gives back every text as it was. Number
// cells are never passed through it: "-5" is a quantity, not a formula.
std::string SpreadsheetText(std::string_view text);
// The text a cell written by SpreadsheetText stood for: one apostrophe is taken off a cell that
// begins with apostrophes followed by one of the signs; every other cell is its own text.
std::string FromSpreadsheetText(std::string_view cell);

}  // namespace vrn::shop
