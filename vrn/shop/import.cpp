// CSV rows to records and back: the columns, their checks and the messages.
#include "vrn/shop/import.h"

#include <map>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "numtext/numtext.h"
#include "vrn/shop/csv.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/file_names.h"

namespace vrn::shop {

namespace {

enum class Kind {
  kText,     // text, cut nowhere: too long is a fault
  kNumber,   // a plain number, stored as its cents-rounded number text
  kPrice,    // a number as kNumber that may not be below zero (the cost and the prices)
  kStockNo,  // up to 20 characters, upper case, not empty, not already in use
  kDept,     // one of A to Z or 0 to 9
  kName,     // text that may not be empty
};

template <typename Rec>
struct Column {
  const char* header;        // the name in the header row
  std::string Rec::*field;   // where the value goes
  Kind kind;
  size_t width;              // field width in the record
  bool required;             // the header row must name it
};

using IR = InventoryRecord;
const std::vector<Column<IR>> kItemColumns = {
    {"stock_no", &IR::StockNo, Kind::kStockNo, 20, true},
    {"description", &IR::Description, Kind::kText, 30, true},
    {"qty_on_hand", &IR::QtyOnHand, Kind::kNumber, 10, false},
    {"cost", &IR::Cost, Kind::kPrice, 10, false},
    {"price1", &IR::Price1, Kind::kPrice, 10, false},
    {"price2", &IR::Price2, Kind::kPrice, 10, false},
    {"price3", &IR::Price3, Kind::kPrice, 10, false},
    {"price4", &IR::Price4, Kind::kPrice, 10, false},
    {"vendor", &IR::Vendor, Kind::kText, 10, false},
    {"unit", &IR::Unit, Kind::kText, 3, false},
    {"dept", &IR::Dept, Kind::kDept, 1, true},
    {"location", &IR::Location, Kind::kText, 10, false},
    {"reorder_point", &IR::ReorderPoint, Kind::kNumber, 10, false},
    {"reorder_qty", &IR::ReorderQty, Kind::kNumber, 10, false},
    {"sold_dtd", &IR::SoldDTD, Kind::kNumber, 10, false},
    {"sold_wtd", &IR::SoldWTD, Kind::kNumber, 10, false},
    {"sold_mtd", &IR::SoldMTD, Kind::kNumber, 10, false},
    {"sold_ytd", &IR::SoldYTD, Kind::kNumber, 10, false},
};

using CR = ClientRecord;
const std::vector<Column<CR>> kClientColumns = {
    {"name", &CR::ClientName, Kind::kName, 30, true},
    {"address", &CR::ClientAddress, Kind::kText, 30, false},
    {"city_st_zip", &CR::ClientCityStZip, Kind::kText, 30, false},
    {"phone", &CR::ClientPhone, Kind::kText, 13, false},
    {"purchases_ytd", &CR::ClientPurchasesYTD, Kind::kNumber, 10, false},
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool IsNumber(Kind k) { return k == Kind::kNumber || k == Kind::kPrice; }

// A header name as written ("Stock No", "stock-no") in the form of the table ("stock_no").
std::string HeaderKey(const std::string& h) {
  std::string out;
  for (char c : Trim(h)) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == ' ' || c == '-') c = '_';
    out += c;
  }
  return out;
}

// The names of the columns, in the order of the table.
template <typename Rec>
std::vector<std::string> Headers(const std::vector<Column<Rec>>& cols) {
  std::vector<std::string> out;
  for (const auto& c : cols) out.push_back(c.header);
  return out;
}

template <typename Rec>
std::string KnownColumns(const std::vector<Column<Rec>>& cols) {
  std::string out;
  for (const auto& c : cols) out += (out.empty() ? "" : ", ") + std::string(c.header);
  return out;
}

// Reads the header row: the column of the table each field of a row goes to. Messages on faults.
template <typename Rec>
std::vector<std::string> MapHeader(const CsvRow& header, const std::vector<Column<Rec>>& cols,
                                   std::vector<const Column<Rec>*>& mapped) {
  std::vector<std::string> faults;
  std::string where = "line " + std::to_string(header.line) + " (header): ";
  mapped.assign(header.fields.size(), nullptr);
  for (size_t i = 0; i < header.fields.size(); ++i) {
    std::string key = HeaderKey(header.fields[i]);
    for (const auto& c : cols)
      if (key == c.header) mapped[i] = &c;
    if (!mapped[i]) {
      faults.push_back(where + "unknown column " + Quoted(header.fields[i]) +
                       " (columns: " + KnownColumns(cols) + ")");
      continue;
    }
    for (size_t j = 0; j < i; ++j)
      if (mapped[j] == mapped[i])
        faults.push_back(where + "column " + mapped[i]->header + " is named twice");
  }
  for (const auto& c : cols) {
    bool named = false;
    for (auto* m : mapped) named = named || m == &c;
    if (c.required && !named) faults.push_back(where + "the required column " + c.header + " is missing");
  }
  return faults;
}

// Checks one value and stores it in the record; "" or what is wrong with it. A text written in
// quotes keeps its leading blanks (an exported " 5" is the stock number " 5"); blanks after it
// are the field's padding either way. An empty number is 0 in a file (an empty cell of a
// spreadsheet); typed as an option or on a screen (empty_is_zero false) it is refused.
template <typename Rec>
std::string StoreValue(const Column<Rec>& col, const std::string& raw, bool quoted, Rec& rec,
                       bool empty_is_zero = true) {
  std::string value;
  if (IsNumber(col.kind)) {
    std::string t = Trim(raw);
    double v = 0;
    if (t.empty() && !empty_is_zero) return "no number given (type 0 for none)";
    if (!t.empty()) {
      auto n = StrictNumber(t);
      if (!n) return Quoted(raw) + " is not a number (write digits with at most one point, e.g. 12.50)";
      v = *n;
    }
    if (col.kind == Kind::kPrice && v < 0) return Quoted(raw) + " is below zero; a cost or a price is 0 or more";
    std::string e = NumberFieldFault(v, col.width);
    if (!e.empty()) return Quoted(raw) + " " + e;
    rec.*(col.field) = RoundCents(v);
    return "";
  }
  std::string text = quoted ? raw.substr(0, raw.find_last_not_of(' ') + 1) : Trim(raw);
  std::string e = ToCp437(text, value);
  if (!e.empty()) return "the text " + e;
  // Every text is stored in capitals, as the counter would have stored it: the programs search
  // descriptions and client names with what the clerk types, and typed letters are capitals,
  // so "washer" or "smith, john" would never be found. Accented letters become the capitals
  // code page 437 has ("café" is "CAFÉ").
  value = UpperCp437(value);
  if (col.kind == Kind::kStockNo && value.empty()) return "the stock number is empty";
  if (col.kind == Kind::kStockNo) {
    // The stock-number prompt takes only the characters from blank to "Z"; an item whose number
    // holds any other could never be sold or looked up at the counter.
    for (char c : value) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u > 'Z')
        return Quoted(raw) + " holds " + Quoted(FromCp437(std::string(1, c))) +
               ", which cannot be typed at the counter's stock-number prompt (use letters, "
               "digits, blanks and the signs from ! to @)";
    }
  }
  if (col.kind == Kind::kName && value.empty()) return "the client name is empty";
  if (col.kind == Kind::kDept) {
    bool ok = value.size() == 1 &&
              ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= '0' && value[0] <= '9'));
    if (!ok) return Quoted(raw) + " is not a department (one of A to Z or 0 to 9)";
  }
  if (value.size() > col.width)
    return Quoted(raw) + " is " + std::to_string(value.size()) + " characters long; the field holds " +
           std::to_string(col.width);
  rec.*(col.field) = FieldText(value, col.width);
  return "";
}

// A cell of an imported row stored in the record: a text cell that the export guarded against
// being run as a formula (an apostrophe before "=", "+", "-", "@") is stored as the text it was.
template <typename Rec>
std::string StoreCell(const Column<Rec>& col, const CsvRow& row, size_t i, Rec& rec) {
  const std::string& raw = row.fields[i];
  return StoreValue(col, IsNumber(col.kind) ? raw : FromSpreadsheetText(raw), row.quoted[i], rec);
}

// A record with every number field " 0" and every text blank, as a new record is written.
InventoryRecord BlankItem() {
  InventoryRecord r = InventoryRecord::Decode("");
  for (const auto& c : kItemColumns)
    if (IsNumber(c.kind)) r.*(c.field) = RoundCents(0.0);
  return r;
}

ClientRecord BlankClient() {
  ClientRecord r = ClientRecord::Decode("");
  r.ClientPurchasesYTD = RoundCents(0.0);
  return r;
}

// A row whose every field is empty or blanks: a deleted record, exported so that the records
// after it keep their numbers.
bool EmptyRow(const CsvRow& row) {
  for (const auto& f : row.fields)
    if (f.find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

// A record whose every byte is a blank: what deleting an item or a client leaves at its place.
template <typename Rec>
bool BlankedRecord(const Rec& r) {
  return r.Encode().find_first_not_of(' ') == std::string::npos;
}

template <typename Rec>
size_t BlankedCount(const std::vector<Rec>& recs) {
  size_t n = 0;
  for (const auto& r : recs) n += BlankedRecord(r) ? 1 : 0;
  return n;
}

// The rows of a CSV text and the column of each field of its header row; the faults of the text
// or of the header.
template <typename Rec>
std::vector<std::string> ReadRows(const std::string& csv, const std::vector<Column<Rec>>& cols,
                                  std::vector<CsvRow>& rows, std::vector<const Column<Rec>*>& mapped) {
  std::string e = ParseCsv(csv, rows);
  if (!e.empty()) return {e};
  if (rows.empty()) return {"the file is empty: its first line must be a header row naming the columns (" +
                            KnownColumns(cols) + ")"};
  return MapHeader(rows[0], cols, mapped);
}

// A row whose field count is not the header's.
std::string WidthFault(const CsvRow& row, size_t columns) {
  return "line " + std::to_string(row.line) + ": " + std::to_string(row.fields.size()) +
         " fields, but the header names " + std::to_string(columns) + " columns";
}

// Calls each(row, where) for every row after the header that has as many fields as the header
// has columns ("line N" in where); a row of another width is a fault and is passed over.
template <typename Each>
void EachFullRow(const std::vector<CsvRow>& rows, size_t columns, std::vector<std::string>& faults,
                 Each&& each) {
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRow& row = rows[r];
    if (row.fields.size() != columns) {
      faults.push_back(WidthFault(row, columns));
      continue;
    }
    each(row, "line " + std::to_string(row.line));
  }
}

template <typename Rec>
std::vector<std::string> ParseRows(const std::string& csv, const std::vector<Column<Rec>>& cols,
                                   Rec blank, std::vector<Rec>& out, std::vector<int>& lines) {
  out.clear();
  lines.clear();
  std::vector<CsvRow> rows;
  std::vector<const Column<Rec>*> mapped;
  std::vector<std::string> faults = ReadRows(csv, cols, rows, mapped);
  if (!faults.empty()) return faults;
  EachFullRow(rows, mapped.size(), faults, [&](const CsvRow& row, const std::string& where) {
    // A deleted record comes back blanked at its place; nothing else about it is checked.
    const bool deleted = EmptyRow(row);
    Rec rec = deleted ? Rec::Decode("") : blank;
    for (size_t i = 0; i < mapped.size() && !deleted; ++i) {
      std::string fault = StoreCell(*mapped[i], row, i, rec);
      if (!fault.empty()) faults.push_back(where + ", column " + mapped[i]->header + ": " + fault);
    }
    out.push_back(rec);
    lines.push_back(row.line);
  });
  if (!faults.empty()) out.clear();
  return faults;
}

bool ReadInput(const std::string& command, const std::string& path, std::string& text, std::ostream& err) {
  try {
    text = ReadWholeFile(path);
    return true;
  } catch (const Failure& f) {
    FailureText t = DescribeFailure(f);
    err << "VRN " << command << ": " << path << " cannot be read: " << t.what << ": " << t.todo << "; nothing was imported\n";
    return false;
  }
}

// Reads the CSV file at path, then checks it and stores it in one step beside the counters:
// parse(csv) returns the faults of the text and keeps what it read, against the shop's files as
// they are under the step lock, and store() writes it before the lock is given back. False, with
// the reason on err, when the file cannot be read or holds faults (nothing is stored).
template <typename Parse, typename Store>
bool ReadCheckedAndStore(const std::string& command, const std::string& path, std::ostream& err, Parse&& parse,
                         Store&& store) {
  std::string csv;
  if (!ReadInput(command, path, csv, err)) return false;  // holding nothing: the file may be slow
  std::vector<std::string> faults;
  {
    ReadingStep step;
    faults = parse(csv);
    if (faults.empty()) store();
  }
  if (faults.empty()) return true;
  ReportImportFaults(faults, command, path, err);
  return false;
}

// A file of no rows after its header changes nothing: true, with the note on out, when rows is 0.
bool NoRows(size_t rows, const std::string& path, const char* what, std::ostream& out) {
  if (rows != 0) return false;
  out << path << " holds no " << what << " after its header row; nothing changed.\n";
  return true;
}

// What an import of rows added, blanked of them deleted records: "3 items", or "2 items and 1
// blank record (a deleted item, ...)".
std::string Imported(size_t rows, size_t blanked, const std::string& what) {
  std::string out = std::to_string(rows - blanked) + " " + what + "s";
  if (blanked == 0) return out;
  if (blanked == 1)
    return out + " and 1 blank record (a deleted " + what +
           ", kept at its place so the records after it keep their numbers)";
  return out + " and " + std::to_string(blanked) + " blank records (deleted " + what +
         "s, kept at their places so the records after them keep their numbers)";
}

// A number field as a spreadsheet reads it: " .5" as "0.5", "-.25" as "-0.25".
std::string ExportNumber(const std::string& field) {
  std::string t = Trim(field);
  if (t.empty()) return "0";
  if (t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  return t;
}

template <typename Rec>
std::string ExportRows(const std::vector<Rec>& recs, const std::vector<Column<Rec>>& cols) {
  std::string out = CsvLine(Headers(cols));
  for (const auto& r : recs) {
    std::vector<std::string> fields;
    if (BlankedRecord(r)) {  // a deleted record: a row of empty fields keeps its place
      out += CsvLine(std::vector<std::string>(cols.size()));
      continue;
    }
    for (const auto& c : cols)
      fields.push_back(IsNumber(c.kind) ? ExportNumber(r.*(c.field))
                                        : SpreadsheetText(FromCp437(Trimmed(r.*(c.field)))));
    out += CsvLine(fields);
  }
  return out;
}

}  // namespace

// At most this many fault lines, then how many more.
constexpr size_t kFaultsShown = 30;

void ReportImportFaults(const std::vector<std::string>& faults, const std::string& command, const std::string& file,
                        std::ostream& err) {
  const std::string said = "VRN " + command + ": " + file + ": ";
  for (size_t i = 0; i < faults.size() && i < kFaultsShown; ++i) err << said << faults[i] << "\n";
  if (faults.size() > kFaultsShown) err << said << "... and " << faults.size() - kFaultsShown << " more\n";
  err << said << "nothing was imported; correct the file and run the import again\n";
}

std::vector<std::string> ItemColumns() { return Headers(kItemColumns); }

std::vector<std::string> ClientColumns() { return Headers(kClientColumns); }

std::vector<std::string> ParseItems(const std::string& csv, const std::vector<InventoryRecord>& existing,
                                    std::vector<InventoryRecord>& items) {
  std::vector<int> lines;
  std::vector<std::string> faults = ParseRows(csv, kItemColumns, BlankItem(), items, lines);
  if (!faults.empty()) return faults;
  // Stock numbers that differ only in trailing blanks are the same key of the index.
  std::map<std::string, std::string> seen;  // key -> where it is already
  std::map<std::string, size_t> record_of;  // key -> its first record in "VRN.DAT"
  for (size_t i = 0; i < existing.size(); ++i) {
    std::string key = FieldText(existing[i].StockNo, 20);
    if (key.find_first_not_of(' ') == std::string::npos) continue;
    auto [first, added] = record_of.emplace(key, i + 1);
    // The index would hold the key twice and find only one of the items: the inventory must be
    // put right before anything is added to it.
    if (!added)
      faults.push_back("stock number " + Quoted(FromCp437(Trimmed(key))) + " is in " + kInventoryFile + " twice already (records " +
                       std::to_string(first->second) + " and " + std::to_string(i + 1) +
                       "); give one of them another stock number first");
    seen.emplace(key, "in the inventory already (record " + std::to_string(first->second) + ")");
  }
  for (size_t i = 0; i < items.size(); ++i) {
    std::string key = FieldText(items[i].StockNo, 20);
    if (BlankedRecord(items[i])) continue;  // a deleted item has no stock number to clash
    auto [it, added] = seen.emplace(key, "on line " + std::to_string(lines[i]) + " too");
    if (!added)
      faults.push_back("line " + std::to_string(lines[i]) + ", column stock_no: stock number " +
                       Quoted(FromCp437(Trimmed(key))) + " is " + it->second);
  }
  if (!faults.empty()) items.clear();
  return faults;
}

std::vector<std::string> ParseClients(const std::string& csv, std::vector<ClientRecord>& clients,
                                      std::vector<int>* lines) {
  std::vector<int> own;
  return ParseRows(csv, kClientColumns, BlankClient(), clients, lines ? *lines : own);
}

void AddItems(const std::vector<InventoryRecord>& items) {
  std::vector<InventoryRecord> all = ReadAllItems();
  all.insert(all.end(), items.begin(), items.end());
  // The inventory and its index go in place in one step.
  ChangeSet step("IMPORT OF ITEMS");
  step.Replace(kInventoryFile, InventoryFileText(all));
  step.Replace(kIndexFile, IndexFileText(all));
  step.Commit();
}

void AddClients(const std::vector<ClientRecord>& clients) {
  std::vector<ClientRecord> all = ReadAllClients();
  all.insert(all.end(), clients.begin(), clients.end());
  ChangeSet step("IMPORT OF CLIENTS");
  step.Replace(kClientFile, ClientFileText(all));
  step.Commit();
}

int ImportItemsCommand(const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<InventoryRecord> existing, items;
  if (!ReadCheckedAndStore(
          "import-items", path, err,
          [&](const std::string& csv) {
            existing = ReadAllItems();
            return ParseItems(csv, existing, items);
          },
          [&] {
            if (!items.empty()) AddItems(items);
          }))
    return 1;
  if (NoRows(items.size(), path, "items", out)) return 0;
  out << "Imported " << Imported(items.size(), BlankedCount(items), "item") << " from " << path
      << ": " << kInventoryFile << " holds " << existing.size() + items.size()
      << (BlankedCount(items) ? " records" : " items") << ", " << kIndexFile << " rebuilt.\n";
  return 0;
}

int ImportClientsCommand(const std::string& path, std::ostream& out, std::ostream& err) {
  std::vector<ClientRecord> clients;
  std::vector<int> lines;
  size_t before = 0;
  if (!ReadCheckedAndStore(
          "import-clients", path, err,
          [&](const std::string& csv) { return ParseClients(csv, clients, &lines); },
          [&] {
            if (clients.empty()) return;
            before = ReadAllClients().size();  // the new numbers follow the last client on file
            AddClients(clients);
          }))
    return 1;
  if (NoRows(clients.size(), path, "clients", out)) return 0;
  out << "Imported " << Imported(clients.size(), BlankedCount(clients), "client") << " from " << path
      << " as client numbers " << before + 1 << " to " << before + clients.size() << ": " << kClientFile
      << " holds " << before + clients.size() << (BlankedCount(clients) ? " records" : " clients") << ".\n";
  for (size_t i = 0; i < clients.size(); ++i) {
    std::string warning = ClientNameWarning(clients[i].ClientName, int64_t(before + i + 1));
    if (!warning.empty()) err << "VRN import-clients: " << path << ": line " << lines[i] << ": " << warning << "\n";
  }
  return 0;
}

namespace {
// The counter reads a client text that begins with a number as a client number, so such a name
// can only be reached by its number.
bool NameBeginsWithNumber(const std::string& name) { return NumValue(Trimmed(name)) != 0; }
}  // namespace

std::string ClientNameWarning(const std::string& name, int64_t number) {
  if (!NameBeginsWithNumber(name)) return "";
  return "warning: the client name " + Quoted(FromCp437(Trimmed(name))) +
         " begins with a number, which the ticket program takes as a client number; type " +
         std::to_string(number) + " at the client question to reach this client";
}

std::string ClientNameScreenWarning(const std::string& name, int64_t number) {
  if (!NameBeginsWithNumber(name)) return "";
  const std::string n = std::to_string(number);
  return "client " + n + " saved; its name begins with a number: type " + n + " at the client question";
}

std::vector<std::string> ParseItemUpdates(const std::string& csv,
                                          const std::vector<InventoryRecord>& existing,
                                          std::vector<ItemUpdate>& out, int* passed_over) {
  out.clear();
  if (passed_over) *passed_over = 0;
  std::vector<Column<IR>> cols = kItemColumns;  // an update needs only the stock number
  for (auto& c : cols) c.required = c.field == &IR::StockNo;
  std::vector<CsvRow> rows;
  std::vector<const Column<IR>*> mapped;
  std::vector<std::string> faults = ReadRows(csv, cols, rows, mapped);
  if (!faults.empty()) return faults;
  bool names_new_fields = false;
  for (auto* m : mapped) names_new_fields = names_new_fields || m->field == &IR::Description;
  bool names_dept = false;
  for (auto* m : mapped) names_dept = names_dept || m->field == &IR::Dept;
  names_new_fields = names_new_fields && names_dept;
  std::map<std::string, int64_t> rec_of;  // key -> record number in the shop
  for (size_t i = 0; i < existing.size(); ++i) {
    std::string key = FieldText(existing[i].StockNo, 20);
    if (key.find_first_not_of(' ') != std::string::npos) rec_of.emplace(key, int64_t(i + 1));
  }
  std::map<std::string, int> line_of;  // key -> line of the file that names it
  EachFullRow(rows, mapped.size(), faults, [&](const CsvRow& row, const std::string& where) {
    // A deleted item of an export names no item: there is nothing to change or add.
    if (EmptyRow(row)) {
      if (passed_over) ++*passed_over;
      return;
    }
    IR probe = BlankItem();
    size_t stock_at = 0;
    for (size_t i = 0; i < mapped.size(); ++i)
      if (mapped[i]->field == &IR::StockNo) stock_at = i;
    std::string fault = StoreCell(*mapped[stock_at], row, stock_at, probe);
    if (!fault.empty()) {
      faults.push_back(where + ", column stock_no: " + fault);
      return;
    }
    std::string key = FieldText(probe.StockNo, 20);
    auto [seen, added] = line_of.emplace(key, row.line);
    if (!added) {
      faults.push_back(where + ", column stock_no: stock number " + Quoted(FromCp437(Trimmed(key))) +
                       " is on line " + std::to_string(seen->second) + " too");
      return;
    }
    auto found = rec_of.find(key);
    ItemUpdate u{row.line, found == rec_of.end() ? 0 : found->second,
                 found == rec_of.end() ? BlankItem() : existing[size_t(found->second - 1)]};
    if (u.rec_no == 0 && !names_new_fields)
      faults.push_back(where + ": stock number " + Quoted(FromCp437(Trimmed(key))) +
                       " is not in the shop, and a new item needs the columns description and dept");
    for (size_t i = 0; i < mapped.size(); ++i) {
      const Column<IR>& col = *mapped[i];
      bool sold = IsSoldColumn(col.header);
      IR target = u.rec;
      fault = StoreCell(col, row, i, target);
      if (fault.empty() && sold && u.rec_no != 0 &&
          NumValue(target.*(col.field)) != NumValue(u.rec.*(col.field)))
        fault = Quoted(row.fields[i]) + " differs from the item's " + Quoted(Trim(u.rec.*(col.field))) +
                ": sold counters are changed only by sales and closes (leave the column out, or "
                "give the value the item holds)";
      if (!fault.empty()) {
        faults.push_back(where + ", column " + col.header + ": " + fault);
        continue;
      }
      if (!(sold && u.rec_no != 0)) u.rec = target;  // an existing item keeps its counters' bytes
    }
    out.push_back(u);
  });
  if (!faults.empty()) out.clear();
  return faults;
}

namespace {
template <typename Rec>
std::string SetColumn(const std::vector<Column<Rec>>& cols, const std::string& column,
                      const std::string& raw, Rec& rec) {
  std::string key = HeaderKey(column);
  for (const auto& c : cols)
    if (key == c.header) return StoreValue(c, raw, false, rec, false);
  return "unknown column " + Quoted(column) + " (columns: " + KnownColumns(cols) + ")";
}
}  // namespace

std::string SetItemColumn(const std::string& column, const std::string& raw, InventoryRecord& rec) {
  return SetColumn(kItemColumns, column, raw, rec);
}

std::string SetClientColumn(const std::string& column, const std::string& raw, ClientRecord& rec) {
  return SetColumn(kClientColumns, column, raw, rec);
}

bool IsSoldColumn(const std::string& column) {
  std::string key = HeaderKey(column);
  return key == "sold_dtd" || key == "sold_wtd" || key == "sold_mtd" || key == "sold_ytd";
}

std::string ColumnKey(const std::string& header) { return HeaderKey(header); }

InventoryRecord NewItemRecord() { return BlankItem(); }
ClientRecord NewClientRecord() { return BlankClient(); }

std::string ExportItemsText() { return ExportRows(ReadAllItems(), kItemColumns); }

std::string ExportClientsText() { return ExportRows(ReadAllClients(), kClientColumns); }

}  // namespace vrn::shop
