// The maintenance commands: their options, the CSV files of a delivery and a count, and the
// messages. The work itself is done by the operations of maint.h. The commands run beside the
// counters: each plans its change from the files as they are under the step lock and commits it
// before giving the lock back; one that prints a list first plans it, prints it holding nothing,
// and plans it again from the files under the step lock to commit it.
#include "vrn/maint/commands.h"

#include <functional>
#include <map>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrn/maint/fields.h"
#include "vrn/maint/lists.h"
#include "vrn/maint/maint.h"
#include "vrn/shop/csv.h"
#include "vrn/shop/import.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"

namespace vrn::maint {

namespace {

using shop::FromCp437;
using shop::ShopContext;

using CommandLine = shop::OptionLine;

// Reads args[2...] by the one option reader: options must be in allowed (each names whether it
// takes a value). Returns "" or the fault.
std::string ParseLine(const std::vector<std::string>& args, const std::map<std::string, bool>& allowed,
                      CommandLine& line) {
  shop::OptionRules rules;
  for (const auto& [name, takes_value] : allowed) rules.options.push_back({name, takes_value});
  return shop::ReadOptions(args, 2, rules, line);
}

// "qty_on_hand" -> "qty-on-hand".
std::string OptionName(const char* column) {
  std::string o = column;
  for (char& c : o)
    if (c == '_') c = '-';
  return o;
}

// Builds the table ParseLine checks against: each changeable column becomes an option that takes a
// value. Read-only columns are left out, so naming one is refused as an unknown option before any
// record is looked up.
template <typename Rec>
std::map<std::string, bool> FieldOptions(const std::vector<FieldInfo<Rec>>& fields) {
  std::map<std::string, bool> out;
  for (const auto& f : fields)
    if (f.changeable) out[OptionName(f.column)] = true;
  return out;
}

// Sets each field option of the line on rec, through the import's checks. "" or the fault.
template <typename Rec>
std::string SetFields(const std::vector<FieldInfo<Rec>>& fields, const CommandLine& line, Rec& rec,
                      std::string (*set)(const std::string&, const std::string&, Rec&)) {
  // Options are applied in the order typed, and one that matches no changeable column is passed
  // over. The first fault stops the loop with the earlier fields already set on rec, so callers
  // pass a copy or a new record and drop it on a fault.
  for (const auto& [name, value] : line.options)
    for (const auto& f : fields)
      if (f.changeable && name == OptionName(f.column)) {
        // The setter is given the column name with its underscores, while the fault is reported
        // under the option name with its dashes.
        std::string e = set(f.column, value, rec);
        if (!e.empty()) return "--" + name + ": " + e;
      }
  return "";
}

// What f gives, read from the files as the last step left them (the step lock held meanwhile).
template <typename F>
auto Reading(F&& f) {
  ReadingStep step;
  return f();
}

using Plan = std::function<std::string(PlannedChange&)>;

struct Command {
  const std::vector<std::string>& args;
  ShopContext& ctx;
  std::string name() const { return args[1]; }
  int Fail(const std::string& message) const {
    ctx.err << "VRN " << name() << ": " << message << "; nothing was changed\n";
    return 1;
  }
  // Plans the change from the files under the step lock and commits it there (a change planned
  // from records read before would write over what a counter stored meanwhile); what changed is
  // told once the lock is given back. The fault of the plan, with prefix before it, changes
  // nothing.
  int Step(const Plan& plan, const std::string& prefix = "") const {
    PlannedChange change;
    std::string e;
    bool applied = false;
    {
      ReadingStep step;
      e = plan(change);
      if (e.empty() && !change.Empty()) {
        Apply(change);
        applied = true;
      }
    }
    return e.empty() ? Told(change, applied) : Fail(prefix + e);
  }
  // What a committed change did (applied), or that there was nothing to change.
  int Told(const PlannedChange& change, bool applied) const {
    if (!applied) {
      ctx.out << "Nothing to change: the shop's files are as they were.\n";
      return 0;
    }
    for (const auto& l : change.done) ctx.out << l << "\n";
    if (!change.warning.empty()) ctx.err << "VRN " << name() << ": " << change.warning << "\n";
    return 0;
  }
  // The step of a change whose list has been printed: planned again from the files as they are
  // now. A plan that no longer holds (an item deleted or a stock number taken meanwhile) says
  // that the printed list is void.
  int StepAfterList(const Plan& plan, const std::string& prefix) const {
    return Step(plan, "the list went to the printer, but the inventory was changed meanwhile by another "
                      "program, so the list was not saved (throw it away and run the command again): " + prefix);
  }
};

// The company name for the head of a printed or shown list. Totals that cannot be read do not stop
// the list; the name is then whatever the record holds at that point.
std::string CompanyName() {
  CompanyTotals t;
  try {
    ReadCompanyTotals(t);
  } catch (const Failure&) {
  }
  return t.CompanyName;
}

// Prints a list before its change is saved: a printer that is not ready saves nothing.
bool PrintFirst(const Command& c, ListKind kind, const std::vector<ListLine>& lines) {
  try {
    Devices dev = c.ctx.devices();
    Printer printer(dev.ListPort());
    PrintList(printer, kind, lines, CompanyName(), dev.clock->Date(), dev.clock->Time());
    return true;
  } catch (const Failure& f) {
    shop::FailureText t = shop::DescribeFailure(f);
    c.Fail("the list could not be printed: " + t.what + ": " + t.todo + " and run the command again");
    return false;
  }
}


// Every field of a record, one a line, the read-only ones marked.
template <typename Rec>
void ShowFields(const Command& c, const std::vector<FieldInfo<Rec>>& fields, const Rec& rec) {
  // Labels are padded to 15 columns so the values line up: "qty_on_hand:" has 12 characters and
  // gets 3 blanks. The resize would also cut a label longer than 15.
  for (const auto& f : fields) {
    std::string label = std::string(f.column) + ":";
    label.resize(15, ' ');
    c.ctx.out << "  " << label << FromCp437(ShownText(rec.*(f.field), f.number))
              << (f.changeable ? "" : "   (sales and closes only)") << "\n";
  }
}

int ItemRun(const Command& c) {
  auto allowed = FieldOptions(kItemFields);
  CommandLine line;
  std::string e = ParseLine(c.args, allowed, line);
  if (!e.empty()) return c.Fail(e);
  if (line.arguments.size() != 1) return c.Fail("name one stock number (VRN item STOCK_NO [--price1 12.99 ...])");
  std::string stock_no;
  e = ReadStockNo(line.arguments[0], stock_no);
  if (!e.empty()) return c.Fail(e);
  const std::string missing = "the stock number \"" + line.arguments[0] + "\" is not in the inventory";
  if (line.options.empty()) {
    auto item = Reading([&] { return FindItem(stock_no); });
    if (!item) return c.Fail(missing);
    c.ctx.out << "Record " << item->rec_no << " of " << kInventoryFile << ":\n";
    ShowFields(c, kItemFields, item->rec);
    return 0;
  }
  return c.Step([&](PlannedChange& change) -> std::string {
    auto item = FindItem(stock_no);
    if (!item) return missing;
    InventoryRecord r = item->rec;
    std::string fault = SetFields(kItemFields, line, r, shop::SetItemColumn);
    if (!fault.empty()) return fault;
    return PlanItemChange(*item, r, change);
  });
}

int ItemAddRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, FieldOptions(kItemFields), line);
  if (!e.empty()) return c.Fail(e);
  if (!line.arguments.empty()) return c.Fail("unexpected argument \"" + line.arguments[0] + "\"");
  for (const char* need : {"stock-no", "description", "dept"})
    if (!line.Has(need)) return c.Fail(std::string("a new item needs --") + need);
  InventoryRecord r = shop::NewItemRecord();
  e = SetFields(kItemFields, line, r, shop::SetItemColumn);
  if (!e.empty()) return c.Fail(e);
  return c.Step([&](PlannedChange& change) { return PlanItemAdd(r, change); });
}

int ItemDeleteRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, {}, line);
  if (!e.empty()) return c.Fail(e);
  if (line.arguments.size() != 1) return c.Fail("name one stock number (VRN item-delete STOCK_NO)");
  std::string stock_no;
  e = ReadStockNo(line.arguments[0], stock_no);
  if (!e.empty()) return c.Fail(e);
  return c.Step([&](PlannedChange& change) { return PlanItemDelete(stock_no, change); });
}

// Reads a whole input file: "" or "PATH cannot be read (why)".
std::string ReadInputFile(const std::string& path, std::string& text) {
  try {
    text = ReadWholeFile(path);
    return "";
  } catch (const Failure& f) {
    shop::FailureText t = shop::DescribeFailure(f);
    return path + " cannot be read: " + t.what + ": " + t.todo;
  }
}

// The rows of a small CSV file of named columns: each row as column -> text, with its line.
struct ColumnRow {
  // The row's line in the CSV file, carried along so that faults found later in the planning can
  // name it.
  int line = 0;
  std::map<std::string, std::string> values;
};
// The header decides the order of the columns: with "qty,stock_no" the row "5,A12" gives qty "5"
// and stock_no "A12". On a fault out may already hold the rows before the bad one, so callers must
// not use it then.
std::string ReadColumnFile(const std::string& path, const std::vector<std::string>& required,
                           const std::vector<std::string>& optional, std::vector<ColumnRow>& out) {
  std::string text;
  std::string e = ReadInputFile(path, text);
  if (!e.empty()) return e;
  std::vector<shop::CsvRow> rows;
  e = shop::ParseCsv(text, rows);
  if (!e.empty()) return path + ": " + e;
  std::string known;
  for (const auto& n : required) known += (known.empty() ? "" : ", ") + n;
  for (const auto& n : optional) known += ", " + n;
  if (rows.empty()) return path + " is empty: its first line must name the columns (" + known + ")";
  std::vector<std::string> names;
  // Header names are compared in the form ColumnKey gives them. An unknown column is refused
  // rather than ignored, so a misspelt optional column cannot pass as one left out.
  for (const auto& h : rows[0].fields) {
    std::string k = shop::ColumnKey(h);
    bool ok = false;
    for (const auto& n : required) ok = ok || n == k;
    for (const auto& n : optional) ok = ok || n == k;
    if (!ok) return path + ": line 1 (header): unknown column \"" + h + "\" (columns: " + known + ")";
    // Each row is stored by column name, so a second column of the same name would overwrite the
    // first one's values.
    for (const auto& n : names)
      if (n == k) return path + ": line 1 (header): column " + k + " is named twice";
    names.push_back(k);
  }
  for (const auto& n : required) {
    bool named = false;
    for (const auto& m : names) named = named || m == n;
    if (!named) return path + ": line 1 (header): the required column " + n + " is missing";
  }
  for (size_t r = 1; r < rows.size(); ++r) {
    // Equal counts keep the index into fields below in range and stop a missing comma from moving
    // values into the wrong column.
    if (rows[r].fields.size() != names.size())
      return path + ": line " + std::to_string(rows[r].line) + ": " + std::to_string(rows[r].fields.size()) +
             " fields, but the header names " + std::to_string(names.size()) + " columns";
    ColumnRow row{rows[r].line, {}};
    for (size_t i = 0; i < names.size(); ++i) row.values[names[i]] = rows[r].fields[i];
    out.push_back(row);
  }
  return "";
}

int ReceiveRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, {{"cost", true}}, line);
  if (!e.empty()) return c.Fail(e);
  std::vector<Receipt> receipts;
  std::string stock_no;
  // One word that is no file but a stock number: the quantity was left out.
  if (line.arguments.size() == 1 && (line.Has("cost") || !FileExists(line.arguments[0])) &&
      ReadStockNo(line.arguments[0], stock_no).empty() && Reading([&] { return FindItem(stock_no); }))
    return c.Fail("the quantity received of item " + FromCp437(stock_no) +
                  " is missing: give it after the stock number (VRN receive " + line.arguments[0] +
                  " QTY [--cost C])");
  if (line.arguments.size() == 2) {
    e = ReadStockNo(line.arguments[0], stock_no);
    if (!e.empty()) return c.Fail(e);
    receipts.push_back({stock_no, line.arguments[1], line.Value("cost"), 0});
  } else if (line.arguments.size() == 1 && !line.Has("cost")) {
    std::vector<ColumnRow> rows;
    e = ReadColumnFile(line.arguments[0], {"stock_no", "qty"}, {"cost"}, rows);
    if (!e.empty()) return c.Fail(e);
    for (auto& r : rows) {
      e = ReadStockNo(r.values["stock_no"], stock_no);
      if (!e.empty()) return c.Fail(line.arguments[0] + ": line " + std::to_string(r.line) + ": " + e);
      receipts.push_back({stock_no, r.values["qty"], r.values["cost"], r.line});
    }
    if (receipts.empty()) return c.Fail(line.arguments[0] + " holds no lines after its header row");
  } else {
    return c.Fail("name a stock number and a quantity (VRN receive STOCK_NO QTY [--cost C]) or one CSV "
                  "file (VRN receive FILE.csv)");
  }
  const std::string where = receipts.size() > 1 || receipts[0].line ? line.arguments[0] + ": " : "";
  std::vector<ListLine> lines;
  e = Reading([&] {
    PlannedChange change;
    return PlanReceive(receipts, change, lines);
  });
  if (!e.empty()) return c.Fail(where + e);
  if (!PrintFirst(c, ListKind::kReceiving, lines)) return 1;
  // Each quantity is added to the on hand as the files hold it now, a sale since the list taken.
  if (c.StepAfterList([&](PlannedChange& change) { return PlanReceive(receipts, change, lines); }, where) != 0)
    return 1;
  c.ctx.out << "The receiving list went to the printer.\n";
  return 0;
}

int StockTakeRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, {}, line);
  if (!e.empty()) return c.Fail(e);
  if (line.arguments.size() != 1) return c.Fail("name one CSV file (VRN stock-take FILE.csv, columns stock_no, counted)");
  std::vector<ColumnRow> rows;
  e = ReadColumnFile(line.arguments[0], {"stock_no", "counted"}, {}, rows);
  if (!e.empty()) return c.Fail(e);
  std::vector<Count> counts;
  for (auto& r : rows) {
    std::string stock_no;
    e = ReadStockNo(r.values["stock_no"], stock_no);
    if (!e.empty()) return c.Fail(line.arguments[0] + ": line " + std::to_string(r.line) + ": " + e);
    counts.push_back({stock_no, r.values["counted"], r.line});
  }
  if (counts.empty()) return c.Fail(line.arguments[0] + " holds no lines after its header row");
  std::vector<ListLine> lines;
  e = Reading([&] {
    PlannedChange change;
    return PlanStockTake(counts, change, lines);
  });
  if (!e.empty()) return c.Fail(line.arguments[0] + ": " + e);
  if (!PrintFirst(c, ListKind::kStockTake, lines)) return 1;
  // The counts written into the records as they are now: what a sale since changed in them
  // (its sold counters) stays.
  if (c.StepAfterList([&](PlannedChange& change) { return PlanStockTake(counts, change, lines); },
                      line.arguments[0] + ": ") != 0)
    return 1;
  c.ctx.out << "Counted " << counts.size() << " items; the other items are untouched. The differences went to the printer.\n";
  return 0;
}

int PriceChangeRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(
      c.args, {{"dept", true}, {"all", false}, {"stock-no", true}, {"percent", true}, {"yes", false}}, line);
  if (!e.empty()) return c.Fail(e);
  if (!line.arguments.empty()) return c.Fail("unexpected argument \"" + line.arguments[0] + "\"");
  int scopes = int(line.Has("dept")) + int(line.Has("all")) + int(line.Has("stock-no"));
  if (scopes != 1 || !line.Has("percent"))
    return c.Fail("give one of --dept D, --all or --stock-no S, and --percent P (VRN price-change --dept A --percent 5)");
  PriceScope scope;
  if (line.Has("dept")) scope = {PriceScope::kDept, shop::Upper(line.Value("dept"))};
  if (line.Has("all")) scope = {PriceScope::kAll, ""};
  if (line.Has("stock-no")) {
    std::string stock_no;
    e = ReadStockNo(line.Value("stock-no"), stock_no);
    if (!e.empty()) return c.Fail("--stock-no: " + e);
    scope = {PriceScope::kItem, stock_no};
  }
  std::vector<ListLine> lines;
  e = Reading([&] {
    PlannedChange change;  // let go of before the list is printed
    return PlanPriceChange(scope, line.Value("percent"), change, lines);
  });
  if (!e.empty()) return c.Fail(e);
  if (!line.Has("yes")) {
    EachListLine(ListKind::kPriceChange, lines, CompanyName(), "", "",
                 [&](const std::string& l) { c.ctx.out << FromCp437(l) << "\n"; });
    c.ctx.out << "Nothing was saved: run the same command with --yes to save these prices.\n";
    return 0;
  }
  if (!PrintFirst(c, ListKind::kPriceChange, lines)) return 1;
  std::vector<ListLine>().swap(lines);  // printed: not held while the change is written
  if (c.StepAfterList(
          [&](PlannedChange& change) {
            std::vector<ListLine> again;
            return PlanPriceChange(scope, line.Value("percent"), change, again);
          },
          "") != 0)
    return 1;
  c.ctx.out << "The price list went to the printer.\n";
  return 0;
}

// Client options: the columns, with --city for city_st_zip.
std::map<std::string, bool> ClientOptions() {
  auto o = FieldOptions(kClientFields);
  o["city"] = true;
  return o;
}
// Renames --city to the option name that SetFields derives from the column; under "city" it would
// match no column and be passed over. A fault in the value is then reported as --city-st-zip.
CommandLine WithCityAlias(CommandLine line) {
  for (auto& [name, value] : line.options)
    if (name == "city") name = "city-st-zip";
  return line;
}

// Accepts whole numbers from 1: "12" gives 12, "0" is below the range, and "3.5" fails because
// cutting it to 3 changes its value. On a fault number is left as it was.
std::string ReadNumber(const std::string& text, int64_t& number) {
  auto n = shop::StrictNumber(text);
  if (!n || *n < 1 || *n != double(int64_t(*n))) return "\"" + text + "\" is not a client number (1, 2, ...)";
  number = int64_t(*n);
  return "";
}

int ClientRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, ClientOptions(), line);
  if (!e.empty()) return c.Fail(e);
  if (line.Has("city") && line.Has("city-st-zip")) return c.Fail("give --city or --city-st-zip, not both");
  line = WithCityAlias(line);
  bool add = c.name() == "client-add", del = c.name() == "client-delete";
  int64_t number = 0;
  if (!add) {
    if (line.arguments.size() != 1) return c.Fail("name one client number (VRN " + c.name() + " NUMBER)");
    e = ReadNumber(line.arguments[0], number);
    if (!e.empty()) return c.Fail(e);
  } else if (!line.arguments.empty()) {
    return c.Fail("unexpected argument \"" + line.arguments[0] + "\"");
  }
  if (del) {
    if (!line.options.empty()) return c.Fail("client-delete takes only the client number");
    return c.Step([&](PlannedChange& change) { return PlanClientDelete(number, change); });
  }
  if (add) {
    if (!line.Has("name")) return c.Fail("a new client needs --name");
    ClientRecord r = shop::NewClientRecord();
    e = SetFields(kClientFields, line, r, shop::SetClientColumn);
    if (!e.empty()) return c.Fail(e);
    // The number is the one after the last client on file when the step is made.
    return c.Step([&](PlannedChange& change) { return PlanClientAdd(r, change, number); });
  }
  const std::string none = "there is no client number " + std::to_string(number);
  if (line.options.empty()) {
    auto client = Reading([&] { return FindClient(number); });
    if (!client) return c.Fail(none);
    c.ctx.out << "Client number " << number << ":\n";
    ShowFields(c, kClientFields, *client);
    return 0;
  }
  return c.Step([&](PlannedChange& change) -> std::string {
    auto client = FindClient(number);
    if (!client) return none;
    ClientRecord r = *client;
    std::string fault = SetFields(kClientFields, line, r, shop::SetClientColumn);
    if (!fault.empty()) return fault;
    return PlanClientChange(number, r, change);
  });
}

int FooterRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, {}, line);
  if (!e.empty()) return c.Fail(e);
  if (line.arguments.size() > 1) return c.Fail("name at most one text file (VRN footer [FILE.txt])");
  if (line.arguments.empty()) {
    for (const auto& l : Reading(FooterLines)) c.ctx.out << FromCp437(l) << "\n";
    return 0;
  }
  std::string text;
  e = ReadInputFile(line.arguments[0], text);
  if (!e.empty()) return c.Fail(e);
  std::vector<std::string> lines;
  int n = 0;
  for (const auto& l : TextLines(text)) {
    ++n;
    std::string cp;
    e = shop::ToCp437(l, cp);
    if (!e.empty()) return c.Fail(line.arguments[0] + ": line " + std::to_string(n) + ": the text " + e);
    lines.push_back(cp);
  }
  return c.Step([&](PlannedChange& change) { return PlanFooter(lines, change); });
}

int ImportUpdateRun(const Command& c) {
  CommandLine line;
  std::string e = ParseLine(c.args, {{"update", false}}, line);
  if (!e.empty()) return c.Fail(e);
  if (line.arguments.size() != 1) return c.Fail("name one CSV file (VRN import-items --update FILE.csv)");
  const std::string& path = line.arguments[0];
  std::string csv;
  e = ReadInputFile(path, csv);
  if (!e.empty()) return c.Fail(e);
  int passed_over = 0;  // rows of empty fields: deleted items of an export
  std::vector<std::string> faults;
  // The rows are read against the items as they are under the step lock, and their changes
  // committed before it is given back: the sold counters a sale stores meanwhile stay.
  PlannedChange change;
  bool applied = false;
  {
    ReadingStep step;
    std::vector<shop::ItemUpdate> rows;
    faults = shop::ParseItemUpdates(csv, shop::ReadAllItems(), rows, &passed_over);
    if (faults.empty()) {
      std::vector<ItemRowChange> changes;
      for (const auto& r : rows) changes.push_back({r.rec_no, r.rec});
      e = PlanItemUpdates(changes, change);
      if (e.empty() && !change.Empty()) {
        Apply(change);
        applied = true;
      }
    }
  }
  if (!faults.empty()) {
    shop::ReportImportFaults(faults, "import-items", path, c.ctx.err);
    return 1;
  }
  int code = e.empty() ? c.Told(change, applied) : c.Fail(e);
  if (code == 0 && passed_over > 0)
    c.ctx.out << "Passed over " << passed_over << (passed_over == 1 ? " row" : " rows")
              << " of empty fields (a deleted item in an export names no item).\n";
  return code;
}

}  // namespace

int ItemCommand(const Args& args, ShopContext& ctx) { return ItemRun(Command{args, ctx}); }
int ItemAddCommand(const Args& args, ShopContext& ctx) { return ItemAddRun(Command{args, ctx}); }
int ItemDeleteCommand(const Args& args, ShopContext& ctx) { return ItemDeleteRun(Command{args, ctx}); }
int ReceiveCommand(const Args& args, ShopContext& ctx) { return ReceiveRun(Command{args, ctx}); }
int StockTakeCommand(const Args& args, ShopContext& ctx) { return StockTakeRun(Command{args, ctx}); }
int PriceChangeCommand(const Args& args, ShopContext& ctx) { return PriceChangeRun(Command{args, ctx}); }
int ClientCommand(const Args& args, ShopContext& ctx) { return ClientRun(Command{args, ctx}); }
int FooterCommand(const Args& args, ShopContext& ctx) { return FooterRun(Command{args, ctx}); }
int ImportUpdateCommand(const Args& args, ShopContext& ctx) { return ImportUpdateRun(Command{args, ctx}); }

}  // namespace vrn::maint
