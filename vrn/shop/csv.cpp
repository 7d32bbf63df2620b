// The CSV reader and writer of the imports and exports.
#include "vrn/shop/csv.h"

namespace vrn::shop {

std::string ParseCsv(std::string_view text, std::vector<CsvRow>& rows) {
  rows.clear();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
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
  return "";
}

std::string CsvField(std::string_view text) {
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
