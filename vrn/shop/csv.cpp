// The CSV reader and writer of the imports and exports.
#include "vrn/shop/csv.h"

namespace vrn::shop {

namespace {

// What the text is when it is no comma-separated text of UTF-8 or plain letters: "" when it may
// be, else the message.
std::string ForeignForm(std::string_view text) {
  // A spreadsheet's "Unicode text" is UTF-16: a byte-order mark, and a zero byte beside every
  // plain letter.
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
      text.find('\0') != std::string_view::npos)
    return "the file is UTF-16 text (two bytes a letter, a spreadsheet's \"Unicode text\"); save it "
           "as \"CSV UTF-8\" or as plain CSV text and run the command again";
  // Spreadsheets set to a decimal comma separate the fields by semicolons.
  std::string_view first = text.substr(0, text.find('\n'));
  if (first.find(',') == std::string_view::npos && first.find(';') != std::string_view::npos)
    return "line 1: the fields are separated by semicolons; the file must be separated by commas "
           "(save it as CSV with commas, or with the decimal point a point) and run the command again";
  return "";
}

// Empty cells at the end of the header (columns a spreadsheet kept after the last one used) name
// no column: they are dropped, and so is an empty cell beyond the header's width at the end of
// any other row.
void DropEmptyTrailingColumns(std::vector<CsvRow>& rows) {
  if (rows.empty()) return;
  auto empty = [](const std::string& f) { return f.find_first_not_of(' ') == std::string::npos; };
  CsvRow& header = rows[0];
  size_t width = header.fields.size();
  while (width > 1 && empty(header.fields[width - 1])) --width;
  if (width == header.fields.size()) return;
  for (auto& row : rows)
    while (row.fields.size() > width && empty(row.fields.back())) {
      row.fields.pop_back();
      row.quoted.pop_back();
    }
}

}  // namespace

std::string ParseCsv(std::string_view text, std::vector<CsvRow>& rows) {
  rows.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (std::string e = ForeignForm(text); !e.empty()) return e;
  size_t i = 0;
  int line = 1;
  while (i < text.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool row_done = false;
    while (!row_done) {
      field.clear();
      const bool quoted = i < text.size() && text[i] == '"';
      if (quoted) {
        ++i;
        while (true) {
          if (i >= text.size())
            return "line " + std::to_string(row.line) + ": a quoted field is not closed";
          char c = text[i];
          if (c == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (c == '\n' || c == '\r')
            return "line " + std::to_string(line) +
                   ": a quoted field holds a line break (a field must stay on one line)";
          field += c;
          ++i;
        }
        // After the closing quote: blanks, then a comma or the line end.
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
          return "line " + std::to_string(line) + ": text follows a closing quote";
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"')
            return "line " + std::to_string(line) +
                   ": a quote inside a field that does not begin with one (quote the whole "
                   "field and double the quote)";
          field += text[i++];
        }
      }
      row.fields.push_back(field);
      row.quoted.push_back(quoted);
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // End of the line or of the text.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      row_done = true;
    }
    bool empty = row.fields.size() == 1 && row.fields[0].find_first_not_of(' ') == std::string::npos;
    if (!empty) rows.push_back(std::move(row));
  }
  DropEmptyTrailingColumns(rows);
  return "";
}

std::string CsvField(std::string_view text) {
  // Blanks at the ends need quotes because the import trims an unquoted text but keeps the leading
  // blanks of a quoted one.
  bool quote = text.find_first_of(",\"") != std::string_view::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
  return out;
}

namespace {
// Whether a spreadsheet would read the text as a formula, apostrophes before the sign included.
bool GuardedSign(std::string_view text) {
  size_t at = text.find_first_not_of('\'');
  return at != std::string_view::npos && std::string_view("=+-@\t\r").find(text[at]) != std::string_view::npos;
}
}  // namespace

std::string SpreadsheetText(std::string_view text) {
  if (GuardedSign(text)) return "'" + std::string(text);
  return std::string(text);
}

std::string FromSpreadsheetText(std::string_view cell) {
  if (!cell.empty() && cell[0] == '\'' && GuardedSign(cell)) return std::string(cell.substr(1));
  return std::string(cell);
}

}  // namespace vrn::shop
