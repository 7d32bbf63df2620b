// Line item entry: the stock number prompt, the questions of one line (department, description,
// quantity, price level or amount, cost of a special item, tax flag) with their blinking captions
// on row 11, quick entry of stocked items, and the completed line scrolling into rows 13 to 21.
#include <string>

#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/line_fits.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

constexpr std::string_view kDepartments = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const std::string kNumberMask(10, '9');
const std::string kOne = "1";      // quick entry: quantity 1 at price level 1
const std::string kSpecial = "S";  // the stock text of a special item
const std::string kTaxable = "Y";  // the tax flag Enter alone gives
constexpr std::string_view kStockPrompt =
    "Enter Stock #, S for special item, I for inventory list or C for comment";
constexpr std::string_view kCogsPrompt = "ENTER COGS (IF ANY)   ";

bool ValidDepartment(std::string_view dept) {
  return dept.size() == 1 && kDepartments.find(dept[0]) != std::string_view::npos;
}

// Quick entry skips the questions of a stocked item whose full-entry flag is off.
bool QuickEntry(const TicketProgram& p) {
  return p.s.cmp.QuickEntry == "Y" && !p.line.Special() && !p.line.FullEntry;
}

// F1 at any item question: the line is dropped and nothing of it stays on rows 10, 11 and 23.
Step DropLine(TicketProgram& p) {
  Session& s = p.s;
  s.Normal();
  s.scr.PrintAt(11, 1, kItemCaptions);
  CenterText(s, 10, std::string(24, ' '));
  s.scr.PrintAt(23, 1, kBlankRow);
  p.line.FullEntry = false;
  p.line.CogsTyped.clear();
  p.line.DeptShown.clear();
  return Step::StockNo;
}

// A price whose line would not fit its fields: the bell, and the price text of the last line
// stays the default. Under quick entry, where no price is asked, the line is dropped.
Step RefusePrice(TicketProgram& p, const std::string& before) {
  p.LastUnitPrice = before;
  p.s.scr.Bell();
  if (QuickEntry(p)) return DropLine(p);
  return Step::Price;
}

}  // namespace

Step ItemHeader(TicketProgram& p) {
  SetStep(kStepItemHeader);
  Session& s = p.s;
  s.Normal();
  s.scr.PrintAt(11, 1, kItemCaptions);
  s.scr.PrintAt(12, 1, std::string(70, '-'));
  p.item_files = s.files.OpenInventoryFiles();
  return Step::StockNo;
}

Step AskStockNo(TicketProgram& p) {
  SetStep(kStepStockNoQuestion);
  Session& s = p.s;
  if (p.t.LineCount >= Ticket::kMaxLines) return Step::Totals;
  s.scr.PrintAt(24, 2, kStockPrompt);
  Caption(s, 11, 1, "STOCK #", true);
  auto [text, status] = FieldEditor(s, std::string(20, 'X'), "", 23, 1);
  switch (status) {
    case EditExit: return Step::ConfirmLeave;
    case EditBack:
      s.CloseAllFiles();
      return Step::Phone;
    case EditEmpty: return Step::Totals;
    case EditEnter: break;
    default:
      s.scr.Bell();
      return Step::StockNo;
  }

  LineEntry& line = p.line;
  if (text == "S") {
    line.StockText = kSpecial;
    line.FullEntry = true;
    line.Item = InventoryRecord{};
    line.ItemCost = 0;
    return Step::Department;
  }
  if (text == "I") return Step::InventoryList;
  if (text == "C") return Step::HistoryNote;

  Caption(s, 11, 1, "STOCK #", false);
  s.scr.PrintAt(24, 1, kBlankRow);
  std::string stock = FieldText(text, 20);
  StockSearch found;
  FindStockNo(s.files, stock, found);
  if (!found.StockFound) {
    s.scr.Bell();
    return Step::StockNo;
  }
  line.StockText = stock;
  line.Item = s.files.ReadInventory(found.StockRecNo);
  line.ItemCost = float(NumValue(line.Item.Cost));
  p.LastDescription = line.Item.Description;
  line.DeptShown = line.Item.Dept;
  return ValidDepartment(line.DeptShown) ? Step::Description : Step::Department;
}

Step ConfirmLeave(TicketProgram& p) {
  SetStep(kStepConfirmLeave);
  Session& s = p.s;
  Caption(s, 11, 1, "STOCK #", false);
  std::string covered = s.scr.Text(11, 1, 18);
  s.Field();
  s.scr.PrintAt(11, 1, "PRESS Y TO CONFIRM");
  s.Normal();
  std::string key = s.con.WaitKey();
  if (key == "Y" || key == "y") return Step::NewTicket;
  s.scr.PrintAt(11, 1, covered);  // the captions as they stood
  return Step::StockNo;
}

Step AskDepartment(TicketProgram& p) {
  SetStep(kStepDeptQuestion);
  Session& s = p.s;
  Caption(s, 11, 1, "STOCK #", false);
  Caption(s, 11, 1, "DEPARTMENT      ", true);
  s.scr.PrintAt(23, 1, std::string(20, ' '));
  if (QuickEntry(p)) return Step::Description;

  auto [text, status] = FieldEditor(s, "X", p.line.DeptShown, 23, 1);
  switch (status) {
    case EditExit:
    case EditBack:
      return DropLine(p);
    case EditEnter:
      // Only the 36 departments have places in the departmental totals.
      if (ValidDepartment(text)) {
        p.line.DeptShown = text;
        return Step::Description;
      }
      break;
    default:
      break;
  }
  s.scr.Bell();
  return Step::Department;
}

Step AskDescription(TicketProgram& p) {
  SetStep(kStepDescriptionQuestion);
  Session& s = p.s;
  s.scr.PrintAt(23, 1, FieldText(p.line.DeptShown, 2));  // the department and one blank
  Caption(s, 11, 1, "DESCRIPTION     ", true);
  if (QuickEntry(p)) return Step::Quantity;

  auto [text, status] = FieldEditor(s, std::string(30, 'X'), p.LastDescription, 23, 3);
  switch (status) {
    case EditExit:
      return DropLine(p);
    case EditBack:
      Caption(s, 11, 1, "DESCRIPTION     ", false);
      return Step::Department;
    case EditEmpty:
      if (!p.LastDescription.empty()) return Step::Quantity;  // an item's blank text included
      break;
    case EditEnter:
      p.LastDescription = text;
      return Step::Quantity;
    default:
      break;
  }
  s.scr.Bell();
  return Step::Description;
}

Step AskQuantity(TicketProgram& p) {
  SetStep(kStepQuantityQuestion);
  Session& s = p.s;
  LineEntry& line = p.line;
  s.scr.PrintAt(23, 3, FieldText(p.LastDescription.substr(0, 20), 30));  // and 10 blanks
  s.scr.PrintAt(11, 1, std::string(16, ' '));
  Caption(s, 11, 26, "QTY", true);
  if (QuickEntry(p)) {
    line.Qty = kOne;
    return Step::Price;
  }

  auto [text, status] = FieldEditor(s, kNumberMask, "", 23, 23);
  switch (status) {
    case EditExit:
      return DropLine(p);
    case EditBack:
      Caption(s, 11, 26, "QTY", false);
      return Step::Description;
    case EditEnter:
      // A quantity whose line would not fit its fields (a barcode scanned into the field) is
      // refused like any wrong answer; the price is not known yet, so it counts as 0 here.
      if (!LineFits(p, PendingLine(p, text, ""))) {
        s.scr.Bell();
        return Step::Quantity;
      }
      line.Qty = text;
      if (!line.Special() && NumValue(line.Item.QtyOnHand) - NumValue(line.Qty) < 0) {
        s.scr.Bell();  // a warning only: the line may take the stock below zero
        s.scr.PrintAt(23, 23, "QTY < 0");
      }
      return Step::Price;
    default:
      s.scr.Bell();
      return Step::Quantity;
  }
}

Step AskPrice(TicketProgram& p) {
  SetStep(kStepPriceQuestion);
  Session& s = p.s;
  LineEntry& line = p.line;
  const std::string before = p.LastUnitPrice;  // kept when the price is refused
  Caption(s, 11, 26, "QTY", false);
  Caption(s, 11, 36, "PRLVL(OR $)", true);

  if (QuickEntry(p)) {
    p.LastUnitPrice = kOne;
  } else {
    auto [text, status] = FieldEditor(s, kNumberMask, "", 23, 36);
    switch (status) {
      case EditExit:
        return DropLine(p);
      case EditBack:
        Caption(s, 11, 36, "PRLVL(OR $)", false);
        return Step::Quantity;
      case EditEmpty:
        if (line.Special()) {
          s.scr.Bell();
          return Step::Price;
        }
        break;  // the price text of the last line, taken as a level when it reads 1 to 4
      case EditEnter:
        // An amount: a special item's price, or a stocked item's text other than a level.
        if (line.Special() || (text != "1" && text != "2" && text != "3" && text != "4")) {
          if (!LineFits(p, PendingLine(p, line.Qty, text))) return RefusePrice(p, before);
          p.LastUnitPrice = text;
          return Step::Cogs;
        }
        p.LastUnitPrice = text;
        break;
      default:
        s.scr.Bell();
        return Step::Price;
    }
  }

  // A price text of value 1 to 4 selects that price of the item.
  double level = NumValue(p.LastUnitPrice);
  if (level == 1 || level == 2 || level == 3 || level == 4)
    p.LastUnitPrice = line.Item.Price(int(level));
  if (!LineFits(p, PendingLine(p, line.Qty, p.LastUnitPrice))) return RefusePrice(p, before);
  s.scr.PrintAt(23, 36, Using(kShortMoneyTemplate, NumValue(p.LastUnitPrice)));
  return Step::Cogs;
}

Step AskCogs(TicketProgram& p) {
  SetStep(kStepCogsQuestion);
  Session& s = p.s;
  if (QuickEntry(p)) return Step::TaxFlag;
  Caption(s, 11, 36, "PRLVL(OR $)", false);
  if (!p.line.Special()) return Step::TaxFlag;

  s.scr.SetColor(s.colors.NormalFg + 16, s.colors.NormalBg);
  CenterText(s, 10, kCogsPrompt);
  s.Normal();
  auto [text, status] = FieldEditor(s, kNumberMask, "", 23, 36);
  switch (status) {
    case EditExit:
      return DropLine(p);
    case EditBack:
      CenterText(s, 10, std::string(24, ' '));
      return Step::Price;
    case EditEmpty:
      p.line.CogsTyped.clear();
      return Step::TaxFlag;
    case EditEnter: {
      const std::string before = p.line.CogsTyped;
      p.line.CogsTyped = text;
      if (LineFits(p, PendingLine(p, p.line.Qty, p.LastUnitPrice))) return Step::TaxFlag;
      p.line.CogsTyped = before;  // a cost the department totals cannot hold
      s.scr.Bell();
      return Step::Cogs;
    }
    default:
      s.scr.Bell();
      return Step::Cogs;
  }
}

Step AskTaxFlag(TicketProgram& p) {
  SetStep(kStepTaxFlagQuestion);
  Session& s = p.s;
  LineEntry& line = p.line;
  line.FullEntry = false;
  Caption(s, 11, 36, "PRLVL(OR $)", false);
  CenterText(s, 10, std::string(24, ' '));
  s.scr.PrintAt(23, 36, Using(kThousandthsTemplate, NumValue(p.LastUnitPrice)));
  Caption(s, 11, 50, "TAX?(Y/N)", true);

  auto [text, status] = FieldEditor(s, "X", "", 23, 55);
  switch (status) {
    case EditExit:
      return DropLine(p);
    case EditBack:
      // Back to the price, and the rest of the line asked in full even under quick entry.
      Caption(s, 11, 50, "TAX?(Y/N)", false);
      line.FullEntry = true;
      return Step::Price;
    case EditEmpty:
      text = kTaxable;
      [[fallthrough]];
    case EditEnter:
      // The taxes of a taxable line must fit the ticket's totals as well.
      if ((text == "Y" || text == "N") &&
          LineFits(p, PendingLine(p, line.Qty, p.LastUnitPrice, text))) {
        line.TaxFlag = text;
        return Step::AppendLine;
      }
      break;
    default:
      break;
  }
  s.scr.Bell();
  return Step::TaxFlag;
}

Step AppendLine(TicketProgram& p) {
  SetStep(kStepAppendLine);
  Session& s = p.s;
  LineEntry& line = p.line;
  Caption(s, 11, 50, "TAX?(Y/N)", false);

  TicketLine pending = PendingLine(p, line.Qty, p.LastUnitPrice, line.TaxFlag);
  double price = NumValue(p.LastUnitPrice);
  double qty = NumValue(line.Qty);
  const std::string& total = pending.LineTotal;
  std::string desc = p.LastDescription.substr(0, 20);
  std::string qty_text = Using(kMoneyTemplate, qty);
  std::string price_text = Using(kMoneyTemplate, price);
  std::string total_text = Using(kMoneyTemplate, NumValue(total));
  ScrollAreaLine(s, {{1, desc}, {23, qty_text}, {36, price_text}, {55, line.TaxFlag},
                     {61, total_text}});
  s.scr.PrintAt(23, 1, kBlankRow);

  Ticket& t = p.t;
  t.Lines[size_t(++t.LineCount)] = pending;
  line.CogsTyped.clear();
  line.DeptShown.clear();
  return Step::StockNo;
}

}  // namespace vrn::ticket
