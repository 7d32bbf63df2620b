// The maintenance screens: the menu, a form of fields edited one after the other, the stock
// number and client number questions with their search lists, and one function per
// maintenance job. Every change is worked out and saved by the operations of maint.h.
#include "vrn/maint/screens.h"

#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/journal.h"
#include "toolkit/field_editor.h"
#include "toolkit/form.h"
#include "toolkit/listing.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "toolkit/search_list.h"
#include "vrn/maint/fields.h"
#include "vrn/maint/lists.h"
#include "vrn/maint/maint.h"
#include "vrn/shop/import.h"
#include "vrn/shop/manager_code.h"
#include "vrn/shop/settings.h"
#include "vrn/shop/shop.h"
#include "vrn/shop/shop_text.h"
#include "toolkit/colors.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/pending_layaway.h"
#include "vrninc/receipt_width.h"

namespace vrn::maint {

namespace {


// A message (UTF-8, as the operations and checks word them) in capitals on the message line. A
// text the screen typed itself is code page 437 already and is shown as it is.
void Message(Session& s, std::string_view text) {
  std::string shown;
  if (!shop::ToCp437(text, shown).empty()) shown = std::string(text);
  KeepingMessage(s, shop::UpperCp437(shown));
}

// A list the printer did not take, on the one message row: what happened and then what; when that
// does not fit, the printer's reason in brackets is left out so the rest stays whole.
std::string PrinterRefusal(const Failure& f, const std::string& then) {
  std::string what = DescribeFailure(f).what;
  std::string line = what + ": " + then;
  const size_t open = what.find(" (");
  if (line.size() > 78 && open != std::string::npos) line = what.substr(0, open) + ": " + then;
  return line;
}

// A wrong answer: the bell, and what is wrong on the message line.
void Refuse(Session& s, const std::string& why) {
  s.scr.Bell();
  Message(s, why);
}

// A list printed whose change no longer holds when worked out again (why): the paper is void.
void RefuseList(Session& s, const std::string& why) { Refuse(s, "list not saved (throw it away): " + why); }

// ---- Forms ---------------------------------------------------------------------------------

// A maintenance form: ENTER goes on (after the last field, to the first), F2 goes back (at the
// first field, out of the form), F1 leaves, F6 saves. check takes each typed answer of field i
// ("" when good, else why not); save returns "" once saved, else why not. What is refused is
// said on the message line; a field taken clears it.
FormEnd EditForm(Session& s, std::vector<FormField>& form,
                 const std::function<std::string(size_t, const std::string&)>& check,
                 const std::function<std::string()>& save) {
  FormRules rules;
  rules.check = [&](size_t i, std::string& typed) {
    std::string e = check(i, typed);
    if (e.empty()) Message(s, "");
    return e;
  };
  rules.save = save;
  rules.refuse = [&](const std::string& why) { Refuse(s, why); };
  return vrn::EditForm(s, form, rules);
}

// Where each field of a record stands on its form: label row and column (the field follows 17
// columns to the right).
struct Place {
  const char* column;
  int row, col;
};
const Place kItemPlaces[] = {
    {"stock_no", 5, 3},       {"description", 6, 3}, {"qty_on_hand", 8, 3},  {"cost", 9, 3},
    {"price1", 10, 3},        {"price2", 11, 3},     {"price3", 12, 3},      {"price4", 13, 3},
    {"reorder_point", 15, 3}, {"reorder_qty", 16, 3}, {"vendor", 8, 44},     {"unit", 9, 44},
    {"dept", 10, 44},         {"location", 11, 44},  {"sold_dtd", 13, 44},   {"sold_wtd", 14, 44},
    {"sold_mtd", 15, 44},     {"sold_ytd", 16, 44},
};
const Place kClientPlaces[] = {
    {"name", 7, 3}, {"address", 8, 3}, {"city_st_zip", 9, 3}, {"phone", 10, 3}, {"purchases_ytd", 12, 3},
};

template <typename Rec, size_t N>
std::vector<FormField> RecordForm(const std::vector<FieldInfo<Rec>>& fields, const Place (&places)[N],
                                  const Rec& rec) {
  std::vector<FormField> form;
  for (const auto& f : fields) {
    const Place* p = nullptr;
    for (const auto& pl : places)
      if (std::string_view(pl.column) == f.column) p = &pl;
    std::string mask = f.number ? std::string(size_t(f.width), '9') : std::string(size_t(f.width), 'X');
    if (std::string_view(f.column) == "phone") mask = "(999)999-9999";
    form.push_back({std::string(f.label) + ":", p->row, p->col, p->col + 17, mask,
                    ShownText(rec.*(f.field), f.number), f.changeable});
  }
  return form;
}

// Edits a record on its form; each typed field goes through the import's checks into work. The
// screen's text is code page 437, as the record files hold it and the keyboard gives it (an
// accented letter kept from the file or typed), and the checks read UTF-8 text as the CSV files
// hold it, so it is handed to them as UTF-8.
template <typename Rec, size_t N>
FormEnd EditRecord(Session& s, const std::vector<FieldInfo<Rec>>& fields, const Place (&places)[N],
                   Rec& work, std::string (*set)(const std::string&, const std::string&, Rec&),
                   const std::function<std::string()>& save) {
  std::vector<FormField> form = RecordForm(fields, places, work);
  DrawForm(s, form);
  s.scr.PrintAt(21, 3, "ENTER NEXT FIELD   F2 BACK   F6 SAVES   F1 LEAVES WITHOUT SAVING");
  return EditForm(
      s, form,
      [&](size_t i, const std::string& typed) {
        Rec probe = work;
        std::string e = set(fields[i].column, shop::FromCp437(typed), probe);
        if (e.empty()) work = probe;
        return e;
      },
      save);
}

// ---- Questions -----------------------------------------------------------------------------

// The search question of a list, as the ticket program's inventory list asks it. False on F1.
bool AskSearch(Session& s, std::string_view prompt, std::string& search) {
  s.Normal();
  s.scr.ResetWindow();
  return AskSearchText(s, prompt, search);
}

// The lines of a search list, as the ticket program's inventory list pages them; then "Press
// ENTER to continue.".
void PageList(Session& s, const std::vector<std::string>& lines) {
  size_t n = 0;
  auto next = [&](std::string& line) {
    if (n == lines.size()) return false;
    line = lines[n++];
    return true;
  };
  SearchList<std::string>(s, next, [](const std::string& record, std::string& line) {
    line = record;
    return true;
  });
  EndSearchList(s);
}

void ListItems(Session& s) {
  std::string search;
  std::vector<std::string> lines;
  if (AskSearch(s, kItemSearchPrompt, search))
    for (const auto& it : SearchItems(search)) lines.push_back(ItemListLine(it.rec));
  PageList(s, lines);
}

void ListClients(Session& s) {
  std::string search;
  std::vector<std::string> lines;
  if (AskSearch(s, "Enter NAME search string or ENTER for all: ", search))
    for (int64_t n : SearchClients(search)) {
      ClientRecord c = *FindClient(n);
      lines.push_back(WholeText(double(n), 6) + "  " + c.ClientName + " " + c.ClientCityStZip);
    }
  PageList(s, lines);
}

std::string NotInInventory(const std::string& stock_no) {
  return "stock number " + stock_no + " is not in the inventory";
}

// The question that finds a record by what is typed (F3 shows a search list). None after F1 or
// F2; what find does not know rings, with why.
template <typename Key>
std::optional<Key> AskKey(Session& s, std::string_view title, const std::string& note, const char* label,
                          const std::string& mask, const char* hint, void (*list)(Session&),
                          const std::function<std::optional<Key>(const std::string&)>& find,
                          std::string (*unknown)(const std::string&)) {
  auto draw = [&] {
    DrawKeepingFrame(s, title);
    s.scr.PrintAt(5, 3, label);
    s.scr.PrintAt(20, 3, hint);
  };
  draw();
  Message(s, note);
  while (true) {
    auto [typed, status] = FieldEditor(s, mask, "", 5, 20);
    switch (status) {
      case EditExit:
      case EditBack: return std::nullopt;
      case EditScreen: list(s); draw(); break;
      case EditEnter:
        if (auto key = find(typed)) return key;
        Refuse(s, unknown(shop::Trim(typed)));
        break;
      default: s.scr.Bell(); break;
    }
  }
}

std::optional<ItemAt> AskItem(Session& s, std::string_view title, const std::string& note) {
  return AskKey<ItemAt>(s, title, note, "STOCK NUMBER:", std::string(20, 'X'),
                        "F3 LISTS THE ITEMS WHOSE DESCRIPTION HOLDS A PIECE OF TEXT", ListItems,
                        [](const std::string& typed) { return FindItem(typed); }, NotInInventory);
}

std::optional<int64_t> AskClient(Session& s, std::string_view title, const std::string& note) {
  return AskKey<int64_t>(s, title, note, "CLIENT NUMBER:", "999999",
                         "F3 LISTS THE CLIENTS WHOSE NAME HOLDS A PIECE OF TEXT", ListClients,
                         [](const std::string& typed) -> std::optional<int64_t> {
                           auto n = shop::StrictNumber(typed);
                           if (!n || *n < 1 || *n != double(int64_t(*n))) return std::nullopt;
                           auto c = FindClient(int64_t(*n));
                           if (!c || Trimmed(c->ClientName).empty()) return std::nullopt;  // deleted
                           return int64_t(*n);
                         },
                         [](const std::string& typed) { return "there is no client number " + typed; });
}

// What a saved change says on the next screen: its first line, and how many more.
std::string Saved(const PlannedChange& c) {
  if (!c.screen_warning.empty()) return c.screen_warning;
  if (c.done.empty()) return "nothing was changed";
  std::string text = "saved: " + c.done[0];
  if (c.done.size() > 1) text += " (+" + std::to_string(c.done.size() - 1) + " more)";
  return text;
}

// ---- Items ---------------------------------------------------------------------------------

// Works out a change, saves it and notes what it saved: "" or why it was refused. The change is
// one step beside the other programs: worked out from the files as they are under the step lock
// and stored before the lock is given back, never from a copy read when the screen was shown.
std::string SaveChange(const std::function<std::string(PlannedChange&)>& plan, std::string& note) {
  ReadingStep step;
  PlannedChange c;
  std::string e = plan(c);
  if (!e.empty()) return e;
  Apply(c);
  note = Saved(c);
  return "";
}

// How the record screens of items and clients differ: which record a key names, its form and
// the operations that change, add and delete it.
template <typename Key, typename Rec, size_t N>
struct RecordJob {
  const std::vector<FieldInfo<Rec>>& fields;
  const Place (&places)[N];
  std::string (*set)(const std::string&, const std::string&, Rec&);
  std::function<std::optional<Key>(Session&, std::string_view, const std::string&)> ask;
  std::function<Rec(const Key&)> record;
  // The record as shown, then as edited on the form.
  std::function<std::string(const Key&, const Rec&, const Rec&, PlannedChange&)> change;
  std::function<std::string(const Key&, PlannedChange&)> remove;
  std::string (*heading)(const Key&);  // shown on row 5 above the form
};

// Find, change on the form, F6 saves; then the next one. F2 at the first field asks again.
template <typename Key, typename Rec, size_t N>
std::string ChangeRecords(Session& s, const RecordJob<Key, Rec, N>& job, const char* title) {
  std::string note;
  while (true) {
    auto key = job.ask(s, title, note);
    if (!key) return note;
    const Rec shown = job.record(*key);
    Rec work = shown;
    DrawKeepingFrame(s, title);
    s.scr.PrintAt(5, 3, job.heading(*key));
    FormEnd end = EditRecord(s, job.fields, job.places, work, job.set, [&] {
      return SaveChange([&](PlannedChange& c) { return job.change(*key, shown, work, c); }, note);
    });
    if (end == FormEnd::Exit) return "";
    if (end == FormEnd::Back) note.clear();
  }
}

// A new record on an empty form, added with F6.
template <typename Rec, size_t N>
std::string AddRecord(Session& s, const std::vector<FieldInfo<Rec>>& fields, const Place (&places)[N],
                      std::string (*set)(const std::string&, const std::string&, Rec&), Rec work,
                      const char* title, const std::function<std::string(const Rec&, PlannedChange&)>& add) {
  DrawKeepingFrame(s, title);
  std::string note;
  FormEnd end = EditRecord(s, fields, places, work, set, [&] {
    return SaveChange([&](PlannedChange& c) { return add(work, c); }, note);
  });
  return end == FormEnd::Saved ? note : "";
}

// Find, show, "(Y/N)", delete; then the next one.
template <typename Key, typename Rec, size_t N>
std::string DeleteRecords(Session& s, const RecordJob<Key, Rec, N>& job, const char* title, const char* question) {
  std::string note;
  while (true) {
    auto key = job.ask(s, title, note);
    if (!key) return note;
    DrawKeepingFrame(s, title);
    s.scr.PrintAt(5, 3, job.heading(*key));
    DrawForm(s, RecordForm(job.fields, job.places, job.record(*key)));
    YesNo a = AskYesNo(s, 19, 3, question);
    if (a == YesNo::kExit) return note;
    note = "nothing was deleted";
    if (a != YesNo::kYes) continue;
    std::string e = SaveChange([&](PlannedChange& c) { return job.remove(*key, c); }, note);
    if (!e.empty()) note = e;
  }
}

using ItemJob = RecordJob<ItemAt, InventoryRecord, std::size(kItemPlaces)>;
const ItemJob& Items() {
  static const ItemJob job{
      kItemFields, kItemPlaces, shop::SetItemColumn, AskItem,
      [](const ItemAt& item) { return item.rec; },
      [](const ItemAt& item, const InventoryRecord&, const InventoryRecord& r, PlannedChange& c) {
        return PlanShownItemChange(item, r, c);
      },
      [](const ItemAt& item, PlannedChange& c) { return PlanShownItemDelete(item, c); },
      [](const ItemAt&) { return std::string(); }};  // the stock number is the form's first field
  return job;
}

// ---- Receiving and stock taking ------------------------------------------------------------

enum class LineStep { Stock, Qty, Cost, Finish, Leave };

// The entries typed so far, as the receiving or counting screen keeps them.
struct LineEntry {
  bool receiving;                 // receiving; otherwise a stock take
  std::vector<Receipt> receipts;  // receiving
  std::vector<Count> counts;      // stock take
  std::optional<ItemAt> item;     // the item of the line being typed
  std::string qty;                // its quantity as typed
  std::vector<ListLine> lines;    // the list as it stands
  PlannedChange change;               // what saving writes

  std::string Plan() {
    return receiving ? PlanReceive(receipts, change, lines) : PlanStockTake(counts, change, lines);
  }
  size_t Size() const { return receiving ? receipts.size() : counts.size(); }
};

void DrawLines(Session& s, LineEntry& le) {
  const char* title = le.receiving ? "RECEIVE STOCK" : "STOCK TAKE";
  DrawKeepingFrame(s, title);
  s.scr.PrintAt(5, 3, "STOCK NUMBER:");
  s.scr.PrintAt(7, 3, le.receiving ? "QUANTITY:" : "COUNTED:");
  if (le.receiving) s.scr.PrintAt(8, 3, "NEW COST:");
  s.scr.PrintAt(10, 3, std::string("STOCK NUMBER         DESCRIPTION                   ") +
                           (le.receiving ? "  QUANTITY      COST" : "   ON HAND   COUNTED"));
  size_t first = le.lines.size() > 10 ? le.lines.size() - 10 : 0;
  double value = 0;
  for (const auto& l : le.lines) value += le.receiving ? l.qty * l.cost : (l.qty - l.before) * l.cost;
  for (size_t i = first; i < le.lines.size(); ++i) {
    const ListLine& l = le.lines[i];
    s.scr.PrintAt(int(11 + i - first), 3,
                  FieldText(l.stock_no, 20) + " " + FieldText(l.description, 29) +
                      Using(kMoneyTemplate, le.receiving ? l.qty : l.before) +
                      Using(kMoneyTemplate, le.receiving ? l.cost : l.qty));
  }
  s.scr.PrintAt(21, 3, "LINES:" + WholeText(double(le.lines.size()), 5) + "   VALUE AT COST:" +
                           Using(kMoneyTemplate, value) + "   F6 SAVES AND PRINTS THE LIST");
}

LineStep AskLineStock(Session& s, LineEntry& le) {
  auto [typed, status] = FieldEditor(s, std::string(20, 'X'), "", 5, 20);
  switch (status) {
    case EditExit: return LineStep::Leave;
    case EditSave: return LineStep::Finish;
    case EditScreen:
      ListItems(s);
      DrawLines(s, le);
      return LineStep::Stock;
    case EditEnter:
      le.item = FindItem(typed);
      if (!le.item) {
        Refuse(s, NotInInventory(shop::Trim(typed)));
        return LineStep::Stock;
      }
      // The cost stands in the new-cost field of a delivery.
      s.scr.PrintAt(6, 20, FieldText(le.item->rec.Description, 30) + "  ON HAND:" +
                               Using(kShortMoneyTemplate, NumValue(le.item->rec.QtyOnHand)));
      Message(s, "");
      return LineStep::Qty;
    default: s.scr.Bell(); return LineStep::Stock;
  }
}

// Adds the line typed to the entries; a line the operation refuses is taken back.
LineStep AddLine(Session& s, LineEntry& le, const std::string& cost) {
  const std::string& stock = le.item->rec.StockNo;
  const std::vector<Receipt> receipts = le.receipts;  // the entries as they were
  const std::vector<Count> counts = le.counts;
  if (le.receiving) {
    le.receipts.push_back({stock, le.qty, cost, 0});
  } else {
    // Counting an item again corrects its count.
    std::erase_if(le.counts, [&](const Count& c) { return FieldText(c.stock_no, 20) == FieldText(stock, 20); });
    le.counts.push_back({stock, le.qty, 0});
  }
  std::string e = le.Plan();
  if (!e.empty()) {
    le.receipts = receipts;
    le.counts = counts;
    le.Plan();
    Refuse(s, e);
    return LineStep::Qty;
  }
  DrawLines(s, le);
  return LineStep::Stock;
}

LineStep AskLineQty(Session& s, LineEntry& le) {
  auto [typed, status] = FieldEditor(s, std::string(10, '9'), "", 7, 20);
  switch (status) {
    case EditExit: return LineStep::Leave;
    case EditBack: return LineStep::Stock;
    case EditEnter: {
      double v = 0;
      std::string e = ReadAmount(typed, le.receiving ? "quantity" : "counted quantity", v);
      if (!e.empty()) {
        Refuse(s, e);
        return LineStep::Qty;
      }
      le.qty = typed;
      return le.receiving ? LineStep::Cost : AddLine(s, le, "");
    }
    default: s.scr.Bell(); return LineStep::Qty;
  }
}

// The cost ENTER keeps: the one an earlier line of this delivery gave the item, else the file's.
std::string KeptCost(const LineEntry& le) {
  std::string cost = ShownText(le.item->rec.Cost, true);
  for (const auto& l : le.lines)
    if (FieldText(l.stock_no, 20) == FieldText(le.item->rec.StockNo, 20)) cost = shop::Trim(NumText(l.cost));
  return cost;
}

LineStep AskLineCost(Session& s, LineEntry& le) {
  auto [typed, status] = FieldEditor(s, std::string(10, '9'), KeptCost(le), 8, 20);
  switch (status) {
    case EditExit: return LineStep::Leave;
    case EditBack: return LineStep::Qty;
    case EditEmpty: return AddLine(s, le, "");  // the cost stays
    case EditEnter: {
      double cost = 0;
      std::string e = ReadCost(typed, cost);
      if (!e.empty()) {  // the quantity stands; the cost is asked again
        Refuse(s, e);
        return LineStep::Cost;
      }
      return AddLine(s, le, typed);
    }
    default: s.scr.Bell(); return LineStep::Cost;
  }
}

std::string LineEntryScreen(Session& s, bool receiving) {
  LineEntry le{receiving, {}, {}, std::nullopt, "", {}, {}};
  DrawLines(s, le);
  LineStep at = LineStep::Stock;
  while (true) {
    switch (at) {
      case LineStep::Stock: at = AskLineStock(s, le); break;
      case LineStep::Qty: at = AskLineQty(s, le); break;
      case LineStep::Cost: at = AskLineCost(s, le); break;
      case LineStep::Leave: return le.Size() ? "nothing was saved" : "";
      case LineStep::Finish: {
        if (le.Size() == 0) return "";
        std::string e = le.Plan();
        if (!e.empty()) {
          Refuse(s, e);
          at = LineStep::Stock;
          break;
        }
        try {
          PrintList(s.list_printer, receiving ? ListKind::kReceiving : ListKind::kStockTake, le.lines,
                    s.cmp.CompanyName, s.Date(), s.Time());
        } catch (const Failure& f) {
          s.list_printer.EndJob();
          Refuse(s, PrinterRefusal(f, "nothing was saved; F6 tries again"));
          at = LineStep::Stock;
          break;
        }
        // The list printed without the step lock; the change is worked out again from the files
        // as they are now (a sale made meanwhile stays in the on hand) and stored in one step.
        {
          ReadingStep step;
          e = le.Plan();
          if (e.empty()) Apply(le.change);
        }
        if (!e.empty()) {
          RefuseList(s, e);
          at = LineStep::Stock;
          break;
        }
        return std::string(receiving ? "received " : "counted ") + std::to_string(le.Size()) +
               " lines; the list went to the printer";
      }
    }
  }
}

// ---- Price change --------------------------------------------------------------------------

enum class PriceStep { Scope, Which, Percent, Confirm, Leave };

struct PriceEntry {
  PriceScope scope;
  std::string percent;
  std::string note;
};

PriceStep AskPriceScope(Session& s, PriceEntry& pe) {
  DrawKeepingFrame(s, "PRICE CHANGE");
  Message(s, pe.note);
  s.scr.PrintAt(5, 3, "ONE ITEM, A DEPARTMENT OR ALL ITEMS (I/D/A): ");
  while (true) {
    auto [typed, status] = FieldEditor(s, "X", "", 5, 48);
    if (status == EditExit || status == EditBack) return PriceStep::Leave;
    if (status == EditEnter && (typed == "I" || typed == "D" || typed == "A")) {
      pe.scope.kind = typed == "I" ? PriceScope::kItem : typed == "D" ? PriceScope::kDept : PriceScope::kAll;
      return typed == "A" ? PriceStep::Percent : PriceStep::Which;
    }
    s.scr.Bell();
  }
}

PriceStep AskPriceWhich(Session& s, PriceEntry& pe) {
  bool item = pe.scope.kind == PriceScope::kItem;
  s.scr.PrintAt(7, 3, item ? "STOCK NUMBER:" : "DEPARTMENT:  ");
  while (true) {
    auto [typed, status] = FieldEditor(s, item ? std::string(20, 'X') : "X", "", 7, 20);
    if (status == EditExit) return PriceStep::Leave;
    if (status == EditBack) return PriceStep::Scope;
    if (status != EditEnter) {
      s.scr.Bell();
      continue;
    }
    if (item ? !FindItem(typed).has_value() : DeptNumber(typed[0]) == 0) {
      Refuse(s, item ? NotInInventory(shop::Trim(typed)) : "a department is one of A to Z or 0 to 9");
      continue;
    }
    pe.scope.value = typed;
    Message(s, "");
    return PriceStep::Percent;
  }
}

PriceStep AskPricePercent(Session& s, PriceEntry& pe) {
  s.scr.PrintAt(9, 3, "PERCENT (E.G. 5 OR -2.5):");
  while (true) {
    auto [typed, status] = FieldEditor(s, std::string(10, '9'), "", 9, 30);
    if (status == EditExit) return PriceStep::Leave;
    if (status == EditBack) return pe.scope.kind == PriceScope::kAll ? PriceStep::Scope : PriceStep::Which;
    if (status != EditEnter) {
      s.scr.Bell();
      continue;
    }
    PlannedChange c;
    std::vector<ListLine> lines;
    std::string e = PlanPriceChange(pe.scope, typed, c, lines);
    if (!e.empty()) {
      Refuse(s, e);
      continue;
    }
    pe.percent = typed;
    return PriceStep::Confirm;
  }
}

PriceStep ConfirmPrices(Session& s, PriceEntry& pe) {
  PlannedChange c;
  std::vector<ListLine> lines;
  std::string e = PlanPriceChange(pe.scope, pe.percent, c, lines);
  if (!e.empty()) {
    Refuse(s, e);
    return PriceStep::Percent;
  }
  s.scr.PrintAt(11, 3, "ITEMS:" + WholeText(double(lines.size()), 6) + "   PRICES CHANGED ON" +
                           WholeText(double(c.items), 6) + " ITEMS");
  try {
    PrintList(s.list_printer, ListKind::kPriceChange, lines, s.cmp.CompanyName, s.Date(), s.Time());
  } catch (const Failure& f) {
    s.list_printer.EndJob();
    Refuse(s, PrinterRefusal(f, "nothing was saved"));
    return PriceStep::Percent;
  }
  Message(s, "the list of old and new prices went to the printer");
  YesNo a = AskYesNo(s, 13, 3, "SAVE (Y/N)? ");
  if (a == YesNo::kBack) return PriceStep::Percent;
  if (a == YesNo::kExit) {
    pe.note = "nothing was saved";
    return PriceStep::Leave;
  }
  if (a != YesNo::kYes) {
    pe.note = "nothing was saved";
    return PriceStep::Scope;
  }
  // The prices are worked out again from the files as they are at the answer, and stored in
  // the same step.
  size_t items = 0;
  {
    ReadingStep step;
    e = PlanPriceChange(pe.scope, pe.percent, c, lines);
    items = c.items;
    if (e.empty()) Apply(c);
  }
  if (!e.empty()) {
    RefuseList(s, e);
    return PriceStep::Percent;
  }
  pe.note = "saved the new prices of " + std::to_string(items) + " items";
  return PriceStep::Scope;
}

std::string PriceChange(Session& s) {
  PriceEntry pe;
  PriceStep at = PriceStep::Scope;
  while (true) {
    switch (at) {
      case PriceStep::Scope: at = AskPriceScope(s, pe); break;
      case PriceStep::Which: at = AskPriceWhich(s, pe); break;
      case PriceStep::Percent: at = AskPricePercent(s, pe); break;
      case PriceStep::Confirm: at = ConfirmPrices(s, pe); break;
      case PriceStep::Leave: return pe.note;
    }
  }
}

// ---- Clients -------------------------------------------------------------------------------

using ClientJob = RecordJob<int64_t, ClientRecord, std::size(kClientPlaces)>;
const ClientJob& Clients() {
  static const ClientJob job{
      kClientFields, kClientPlaces, shop::SetClientColumn, AskClient,
      [](const int64_t& n) { return *FindClient(n); },
      [](const int64_t& n, const ClientRecord& shown, const ClientRecord& r, PlannedChange& c) {
        return PlanShownClientChange(n, shown, r, c);
      },
      [](const int64_t& n, PlannedChange& c) { return PlanClientDelete(n, c); },
      [](const int64_t& n) { return "CLIENT NUMBER:   " + WholeText(double(n), 6); }};
  return job;
}

// ---- Footer and settings -------------------------------------------------------------------

constexpr size_t kFooterLines = 15, kFooterWidth = 76;

std::string Footer(Session& s) {
  std::vector<std::string> lines = FooterLines();
  for (const auto& l : lines)
    if (l.size() > kFooterWidth || lines.size() > kFooterLines)
      return "the footer is larger than this screen (15 lines of 76): change it with VRN footer FILE.txt";
  DrawKeepingFrame(s, "TICKET FOOTER (" + std::string(kFooterFile) + ")");
  std::vector<FormField> form;
  for (size_t i = 0; i < kFooterLines; ++i)
    form.push_back({"", int(5 + i), 2, 3, std::string(kFooterWidth, 'X'), i < lines.size() ? lines[i] : "", true});
  DrawForm(s, form);
  std::string note;
  FormEnd end = EditForm(
      s, form, [](size_t, const std::string&) { return std::string(); },
      [&]() -> std::string {
        std::vector<std::string> out;
        for (const auto& f : form) out.push_back(Trimmed(f.text));
        while (!out.empty() && out.back().empty()) out.pop_back();
        return SaveChange([&](PlannedChange& c) { return PlanShownFooter(lines, out, c); }, note);
      });
  return end == FormEnd::Saved ? note : "";
}

// The settings of the settings command: the setting a field fills, the option that names it in
// the command's messages, the field's screen label and width.
using shop::SettingsOptions;
struct SettingField {
  std::optional<std::string> SettingsOptions::*setting;
  const char* option;  // the option of VRN settings
  const char* label;
  int width;           // mask width
  bool number;
};
const SettingField kSettingFields[] = {
    {&SettingsOptions::name, "name", "NAME", 50, false},
    {&SettingsOptions::address, "address", "ADDRESS", 50, false},
    {&SettingsOptions::city, "city", "CITY, ST ZIP", 50, false},
    {&SettingsOptions::phone, "phone", "PHONE", 20, false},
    {&SettingsOptions::sales_tax, "sales-tax", "SALES TAX %", 10, true},
    {&SettingsOptions::drawer, "drawer", "CASH DRAWER Y/N", 1, false},
    {&SettingsOptions::drawer_port, "drawer-port", "DRAWER 1/2/P", 1, false},
    {&SettingsOptions::drawer_code, "drawer-code", "DRAWER CODE", 3, true},
    {&SettingsOptions::quick_entry, "quick-entry", "QUICK ENTRY Y/N", 1, false},
    {&SettingsOptions::history, "history", "HISTORY Y/N", 1, false},
    {&SettingsOptions::ticket_format, "ticket-format", "TICKET FORMAT", 1, true},
    {&SettingsOptions::gst, "gst", "GST %", 10, true},
    {&SettingsOptions::gst_reg, "gst-reg", "GST REG. NO", 30, false},
    {&SettingsOptions::color, "color", "COLOUR Y/N", 1, false},
    {&SettingsOptions::receipt_width, "receipt-width", "RECEIPT WIDTH", 2, true},
};

// A message of the checks of VRN settings in the screen's words: the option it begins with
// ("--sales-tax: ...") becomes the field's label ("SALES TAX %: ..."), and the table's rows are
// changed by their codes, not by options.
std::string SettingWords(std::string e) {
  const std::string remove = "; remove one with --remove-state";
  if (size_t at = e.find(remove); at != std::string::npos) e.replace(at, remove.size(), "; blank the code of one first");
  auto begins = [&](const std::string& opt) {
    return e.rfind(opt, 0) == 0 && e.size() > opt.size() && (e[opt.size()] == ':' || e[opt.size()] == ' ');
  };
  for (const auto& f : kSettingFields)
    if (begins(std::string("--") + f.option)) return f.label + e.substr(std::string("--").size() + std::strlen(f.option));
  for (const char* opt : {"--remove-state", "--state"})
    if (begins(opt)) return "TAX STATE" + e.substr(std::strlen(opt));
  return e;
}

std::string SettingText(const CompanyTotals& t, const std::string& color, std::string_view option) {
  if (option == "name") return t.CompanyName;
  if (option == "address") return t.CompanyAddress;
  if (option == "city") return t.CompanyCityStZip;
  if (option == "phone") return t.CompanyPhone;
  if (option == "sales-tax") return shop::Trim(t.SalesTaxPercent);
  if (option == "drawer") return t.DrawerEnabled;
  if (option == "drawer-port") return t.DrawerPort;
  if (option == "drawer-code") return shop::Trim(t.DrawerCode);
  if (option == "quick-entry") return t.QuickEntry;
  if (option == "history") return t.HistoryMode;
  if (option == "ticket-format") return shop::Trim(NumText(t.TicketFormat));
  if (option == "gst") return shop::Trim(t.GstPercent);
  if (option == "gst-reg") return t.GstRegNo;
  if (option == "receipt-width") return std::to_string(ReadReceiptWidth());
  return color;
}

// The tax-state table beside the settings, one row for each place of the table in "VRN.CMP":
// the shop's states first, in their order (as VRN settings lists them), then empty rows for new
// states. Each row is a code field and a percent field; the tax collected is shown only.
constexpr size_t kStateRows = std::tuple_size_v<decltype(CompanyTotals::TaxStates)>;
constexpr int kFirstStateRow = 9;  // screen row of the table's first row
constexpr int kCodeCol = 52, kPercentCol = 56, kCollectedCol = 68;
constexpr size_t kPercentWidth = 10;  // characters of a percent field, as the sales tax's

// A state on a row of the table as the screen opened with it (all "" on an empty row).
struct StateShown {
  std::string code;       // its code in VRN.CMP
  std::string percent;    // its percent, blanks off
  std::string collected;  // its tax collected this year (money text)
};

std::vector<StateShown> ShownStates(const CompanyTotals& t) {
  std::vector<StateShown> shown;
  for (const auto& st : t.TaxStates)
    if (!st.TaxStateCode.empty())
      shown.push_back({st.TaxStateCode, shop::Trim(st.TaxStatePercent), st.TaxStateTaxYTD});
  shown.resize(kStateRows);
  return shown;
}

// The form holds the settings of kSettingFields, then the code and the percent of each row.
size_t CodeField(size_t row) { return std::size(kSettingFields) + 2 * row; }
bool IsStateField(size_t field) { return field >= std::size(kSettingFields); }
size_t StateRowOf(size_t field) { return (field - std::size(kSettingFields)) / 2; }

// The settings changed on the form, as VRN settings is given them.
SettingsOptions SettingChanges(const std::vector<FormField>& form, const std::vector<std::string>& before) {
  SettingsOptions o;
  for (size_t i = 0; i < std::size(kSettingFields); ++i)
    if (form[i].text != before[i]) o.*(kSettingFields[i].setting) = form[i].text;
  return o;
}

// The rows of the table changed on the form, added to o as VRN settings is given them: a blank
// code removes the row's state (as --remove-state), a code on an empty row adds a state and a
// new percent changes one (as --state CODE=PERCENT); a new code on a state's row removes that
// state and adds the new one. "" or what is wrong with a row.
std::string StateChanges(const std::vector<FormField>& form, const std::vector<StateShown>& shown,
                         SettingsOptions& o) {
  for (size_t r = 0; r < kStateRows; ++r) {
    std::string code = shop::Trim(form[CodeField(r)].text), percent = shop::Trim(form[CodeField(r) + 1].text);
    const StateShown& was = shown[r];
    if (code == was.code && percent == was.percent) continue;
    if (!was.code.empty() && code != was.code) o.remove_states.push_back(was.code);
    if (code.empty()) {
      if (was.code.empty()) return "tax state row " + std::to_string(r + 1) + ": a percent needs a state code";
      continue;
    }
    o.states.emplace_back(code, percent);
  }
  return "";
}

// An answer typed on a row of the table, through the checks of VRN settings --state: a code
// (blank: no state) that no other row holds, or the percent of the row's state.
std::string CheckStateField(const std::vector<FormField>& form, size_t field, const std::string& typed) {
  size_t row = StateRowOf(field);
  std::string out;
  if (field == CodeField(row)) {
    if (shop::Trim(typed).empty()) return "";
    std::string e = shop::CheckStateCode(typed, out);
    if (!e.empty()) return e;
    for (size_t r = 0; r < kStateRows; ++r)
      if (r != row && shop::Trim(form[CodeField(r)].text) == out)
        return "tax state " + out + " is on row " + std::to_string(r + 1) + " already";
    return "";
  }
  std::string code = shop::Trim(form[CodeField(row)].text);
  if (code.empty()) return "type the state code of this row first";
  return shop::CheckStatePercent(code, typed, out);
}

void DrawStateTable(Session& s, const std::vector<StateShown>& shown) {
  s.scr.PrintAt(kFirstStateRow - 1, kCodeCol - 2, "STATE");
  s.scr.PrintAt(kFirstStateRow - 1, kPercentCol, "PERCENT");
  s.scr.PrintAt(kFirstStateRow - 1, kCollectedCol + 1, "COLLECTED");
  for (size_t r = 0; r < kStateRows; ++r)
    if (!shown[r].code.empty())
      s.scr.PrintAt(kFirstStateRow + int(r), kCollectedCol, Using(kMoneyTemplate, NumValue(shown[r].collected)));
  s.scr.PrintAt(20, 3, "A BLANK STATE CODE REMOVES ITS STATE");
}

std::string Settings(Session& s) {
  CompanyTotals t;
  try {
    ReadCompanyTotals(t);
  } catch (const Failure& f) {
    return std::string(kCompanyFile) + " cannot be read whole (" + f.what() + ")";
  }
  DrawKeepingFrame(s, "SETTINGS");
  std::vector<FormField> form;
  std::vector<std::string> before;
  for (size_t i = 0; i < std::size(kSettingFields); ++i) {
    const SettingField& f = kSettingFields[i];
    std::string text = SettingText(t, s.ColorAnswer, f.option);
    before.push_back(text);
    form.push_back({std::string(f.label) + ":", int(5 + i), 3, 20,
                    std::string(size_t(f.width), f.number ? '9' : 'X'), text, true});
  }
  const std::vector<StateShown> shown = ShownStates(t);
  for (size_t r = 0; r < kStateRows; ++r) {
    int row = kFirstStateRow + int(r);
    form.push_back({"", row, kCodeCol, kCodeCol, "XX", shown[r].code, true});
    form.push_back({"", row, kPercentCol, kPercentCol, std::string(kPercentWidth, '9'), shown[r].percent, true});
  }
  DrawForm(s, form);
  DrawStateTable(s, shown);
  s.scr.PrintAt(21, 3, "ENTER NEXT FIELD   F2 BACK   F6 SAVES   F1 LEAVES WITHOUT SAVING");
  std::string note;
  FormEnd end = EditForm(
      s, form,
      [&](size_t i, const std::string& typed) {
        if (IsStateField(i)) return SettingWords(CheckStateField(form, i, typed));
        std::vector<FormField> probe = form;
        probe[i].text = typed;
        CompanyTotals copy = t;
        return SettingWords(shop::ApplySettings(SettingChanges(probe, before), copy, false));
      },
      [&]() -> std::string {
        SettingsOptions o = SettingChanges(form, before);
        std::string e = StateChanges(form, shown, o);
        // Only what the user changed is put over "VRN.CMP" as it is now, under the step lock:
        // the totals a counter stored since the screen opened stay.
        ReadingStep step;
        CompanyTotals changed;
        ReadCompanyTotals(changed);
        if (e.empty()) e = shop::ApplySettings(o, changed, false);
        if (!e.empty()) return SettingWords(e);
        if (!o.ChangesAnything()) {
          note = "nothing was changed";
          return "";
        }
        shop::WriteSettings(o, changed);
        ReadColorFile(s);
        s.cmp.CompanyName = changed.CompanyName;
        note = "saved the settings; every total is as it was";
        return "";
      });
  return end == FormEnd::Saved ? note : "";
}

// ---- The manager code ----------------------------------------------------------------------

// Sets, changes or removes the manager code: a code set is asked first, then the new one twice
// (ENTER alone removes the code). The screens hold the lock already.
std::string ManagerCode(Session& s) {
  DrawKeepingFrame(s, "MANAGER CODE");
  s.scr.PrintAt(6, 3, "THE CODE THAT THE BACK OFFICE, THESE SCREENS AND THE HISTORY'S PRINT ASK FOR.");
  s.scr.PrintAt(7, 3, "IT IS KEPT ONLY AS A SALTED HASH; F1 LEAVES WITHOUT A CHANGE.");
  Clock& clock = *s.dev.clock;
  if (shop::ManagerCodeSet()) {
    if (int64_t left = shop::LockoutLeft(clock); left > 0) return shop::LockoutMessage(left);
    s.scr.PrintAt(10, 3, "PRESENT CODE:");
    while (true) {
      std::optional<std::string> old = shop::AskHiddenCode(s, 10, 30);
      if (!old) return "";
      shop::CodeCheck c = shop::TryManagerCode(*old, clock);
      if (c.right) break;
      if (c.locked_for > 0) return shop::LockoutMessage(c.locked_for);
      Refuse(s, "wrong code: " + std::to_string(c.tries_left) + " more before a lock-out of a minute");
    }
  }
  s.scr.PrintAt(12, 3, "NEW CODE:");
  s.scr.PrintAt(13, 3, "THE NEW CODE AGAIN:");
  s.scr.PrintAt(15, 3, "ENTER ALONE AT THE NEW CODE REMOVES THE CODE.");
  while (true) {
    std::optional<std::string> code = shop::AskHiddenCode(s, 12, 30);
    if (!code) return "";
    if (code->empty()) {
      if (!shop::ManagerCodeSet()) return "no manager code is set; nothing was changed";
      shop::StoreManagerCode("");
      return "the manager code is removed";
    }
    if (std::string e = shop::CheckNewCode(*code); !e.empty()) {
      Refuse(s, e);
      continue;
    }
    std::optional<std::string> again = shop::AskHiddenCode(s, 13, 30);
    if (!again) return "";
    if (*again != *code) {
      Refuse(s, "the two codes typed differ; type the new code again");
      continue;
    }
    shop::StoreManagerCode(*code);
    return "the manager code is set";
  }
}

// ---- The maintenance menu ------------------------------------------------------------------

// note: the line of what the last choice did; told: rows said below the choices until the next
// choice (the step that waits in the journal, the tickets waiting for their layaway registration).
void DrawMaintMenu(Session& s, const std::string& note, const std::vector<std::string>& told) {
  DrawKeepingFrame(s, "INVENTORY AND CLIENT MAINTENANCE");
  s.scr.PrintAt(6, 10, "I  CHANGE AN ITEM               C  CHANGE A CLIENT");
  s.scr.PrintAt(7, 10, "A  ADD AN ITEM                  N  NEW CLIENT");
  s.scr.PrintAt(8, 10, "D  DELETE AN ITEM               X  DELETE A CLIENT");
  s.scr.PrintAt(10, 10, "R  RECEIVE STOCK                F  TICKET FOOTER");
  s.scr.PrintAt(11, 10, "S  STOCK TAKE                   T  SETTINGS");
  s.scr.PrintAt(12, 10, "P  PRICE CHANGE                 K  MANAGER CODE (SETTINGS)");
  s.scr.PrintAt(14, 10, "                                Q  BACK TO THE MAIN MENU");
  s.scr.PrintAt(16, 31, "ENTER YOUR CHOICE: ");
  int row = 18;
  for (const std::string& line : told)
    for (const std::string& r : WrapRows(line, 78))
      if (row <= 21) s.scr.PrintAt(row++, 2, r);
  Message(s, note);
}

// The restart point of the screens, run after a failure's error screen and before each job: the
// files closed and a step a failure left in the journal finished (or, when its journal was torn,
// dropped) before the next change is worked out from the files, as the counter programs do at
// theirs; a change planned over a half-made step would undo the rest of it. note is set to the
// line saying what was repaired. False when the step cannot be finished yet: no job may run then,
// and waiting is set to the one line of what is not stored and what to do, said on the menu
// (never the error screen again); note then says the step waits, each choice tries it again and
// Q leaves with it kept for the next start. waiting is cleared once the step is finished.
bool FinishPendingStep(Session& s, std::string& note, std::string& waiting) {
  s.CloseAllFiles();
  try {
    std::string repaired = RecoverJournal();
    if (!repaired.empty()) note = repaired;
    waiting.clear();
    return true;
  } catch (const Failure& f) {
    s.CloseAllFiles();
    s.scr.Bell();
    waiting = PendingStepLine(f);
    note = "the last change is not stored yet; your next choice tries it again, Q leaves";
    return false;
  }
}

}  // namespace

void RunMaintenance(Session& s) {
  try {
    ReadCompanyTotals(s.cmp);  // the company name of the printed lists
  } catch (const Failure&) {
  }
  std::string note, waiting;
  // A step a stopped program left half done is finished or dropped first; one that cannot be
  // finished yet is said on the menu, as the tickets waiting for their layaway registration are.
  FinishPendingStep(s, note, waiting);
  std::vector<std::string> told = PendingLayawayLines();
  while (true) {
    if (!waiting.empty()) told = {waiting};
    DrawMaintMenu(s, note, told);
    note.clear();
    told.clear();
    auto [typed, status] = FieldEditor(s, "X", "", 16, 50);
    if (status == EditExit || typed == "Q") return;
    std::function<std::string(Session&)> job;
    switch (status == EditEnter && typed.size() == 1 ? typed[0] : ' ') {
      case 'I': job = [](Session& x) { return ChangeRecords(x, Items(), "CHANGE AN ITEM"); }; break;
      case 'A':
        job = [](Session& x) {
          return AddRecord<InventoryRecord>(x, kItemFields, kItemPlaces, shop::SetItemColumn, shop::NewItemRecord(),
                                            "ADD AN ITEM", PlanItemAdd);
        };
        break;
      case 'D': job = [](Session& x) { return DeleteRecords(x, Items(), "DELETE AN ITEM", "DELETE THIS ITEM (Y/N)? "); }; break;
      case 'R': job = [](Session& x) { return LineEntryScreen(x, true); }; break;
      case 'S': job = [](Session& x) { return LineEntryScreen(x, false); }; break;
      case 'P': job = PriceChange; break;
      case 'C': job = [](Session& x) { return ChangeRecords(x, Clients(), "CHANGE A CLIENT"); }; break;
      case 'N':
        job = [](Session& x) {
          return AddRecord<ClientRecord>(x, kClientFields, kClientPlaces, shop::SetClientColumn, shop::NewClientRecord(),
                                         "NEW CLIENT", [](const ClientRecord& r, PlannedChange& c) {
                                           int64_t number = 0;
                                           return PlanClientAdd(r, c, number);
                                         });
        };
        break;
      case 'X':
        job = [](Session& x) { return DeleteRecords(x, Clients(), "DELETE A CLIENT", "DELETE THIS CLIENT (Y/N)? "); };
        break;
      case 'F': job = Footer; break;
      case 'T': job = Settings; break;
      case 'K': job = ManagerCode; break;
      default: s.scr.Bell(); continue;
    }
    // A step left by the last failure is finished first; one finished now is said on the menu
    // before any job runs, so the user sees it and chooses again.
    if (!FinishPendingStep(s, note, waiting) || !note.empty()) continue;
    try {
      note = job(s);
    } catch (const Failure& f) {
      ErrorScreen(s, f);
      note.clear();
      FinishPendingStep(s, note, waiting);
    }
  }
}

}  // namespace vrn::maint
