// The inventory master report: every item of the chosen departments with all its stored figures
// and the value of the stock on hand at cost (cost times quantity, summed unrounded). The
// detailed form lists each item, the summary form only the total; printed in condensed print or
// shown on the screen.
#include "toolkit/field_editor.h"
#include "platform/devices.h"
#include "toolkit/screens.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// The department question. Any function key but F1 sounds the bell and starts it afresh.
ListStep AskDepartments(Session& s, std::string& selection) {
  SetStep(kStepDeptQuestion);
  s.scr.Clear();
  DrawBox(s, 5, 10, 11, 70, 1);
  CenterText(s, 7, "Enter the DEPARTMENTS you wish to print (ENTER FOR ALL)");
  auto [typed, status] = FieldEditor(s, std::string(38, 'X'), "", 9, 22);
  switch (status) {
    case EditExit:
      return ListStep::Menu;
    case EditEmpty:
      selection.clear();  // every department
      return ListStep::Listing;
    case EditEnter:
      selection = typed;  // "ALL" is no keyword here: it selects departments A and L
      return ListStep::Listing;
    default:
      s.scr.Bell();
      return ListStep::Question;
  }
}

double LineValue(const InventoryRecord& r) { return NumValue(r.Cost) * NumValue(r.QtyOnHand); }

void PrintMaster(Session& s, ReportState& st, const std::string& selection) {
  SetStep(kStepMasterPrint);
  const bool detailed = !Summary(st);
  Screen& scr = s.scr;
  scr.Clear();
  scr.PrintAt(10, 20, "PRINTING INVENTORY # ");
  ShowKeyHint(s, hints::kStopPrinting);

  Printer& p = s.list_printer;
  p.PrintLine(std::string(Printer::kCondensed) + s.cmp.CompanyName + "  INVENTORY MASTER REPORT  " + s.Date() +
              "  " + s.Time());
  p.PrintLine();
  if (detailed) {
    p.PrintLine(Columns().At(1, "STOCK#").At(22, "DESCRIPTION").At(62, "QTY").At(73, "COST")
                    .At(83, "PRICE1").At(95, "PRICE2").At(107, "PRICE3").At(119, "PRICE4").Text());
    p.PrintLine(Columns().At(1, "VENDOR").At(13, "UNT").At(18, "DP").At(22, "LOCATION")
                    .At(36, "SOLD DTD").At(48, "SOLD WTD").At(60, "SOLD MTD").At(72, "SOLD YTD")
                    .At(84, "REORD PT").At(96, "REORD QTY").At(108, "TL COST").Text());
  }
  const std::string rule(130, '=');
  p.PrintLine(rule);
  double total = 0;  // sum of the unrounded line values of the items listed

  InventoryWalk walk(s.files);
  Listing listing(s, kPrintedKeys, st.RefreshMs);  // S: the record in hand is still printed
  PrintedLines out(p, PrintedLines::kBlockBytes);
  NumberColumns col(kWideMoneyTemplate);  // the figure columns of the item lines
  ListInventory(listing, walk, [&](const InventoryRecord& r) {
    // A record whose stock number begins with a blank is no item on paper.
    if (r.StockNo[0] == ' ' || !PassesDepartments(selection, r)) return;
    scr.PrintAt(10, 41, r.StockNo);
    double value = LineValue(r);
    if (detailed) {
      Columns(out.Open()).Add(r.StockNo).Blanks(2).Add(r.Description).Add(col(r.QtyOnHand))
          .Add(col(r.Cost)).Add(col(r.Price1)).Add(col(r.Price2))
          .Add(col(r.Price3)).Add(col(r.Price4));
      out.EndLine();
      Columns(out.Open()).Add(r.Vendor).Blanks(2).Add(r.Unit).Blanks(2).Add(r.Dept).Blanks(3)
          .Add(r.Location).Add(col(r.SoldDTD)).Add(col(r.SoldWTD))
          .Add(col(r.SoldMTD)).Add(col(r.SoldYTD)).Add(col(r.ReorderPoint))
          .Add(col(r.ReorderQty)).Add(Money12(value));
      out.EndLine();
      out.EndLine();  // the empty third line
    }
    total += value;
  });
  out.Flush();
  p.PrintLine(rule);
  p.PrintLine("TOTAL COST OF INVENTORY: " + Money10(total));
  p.PrintLine(Printer::kEndCondensed);
  walk.Close();
}

void ShowMaster(Session& s, ReportState& st, const std::string& selection) {
  SetStep(kStepMasterScreen);
  const bool detailed = !Summary(st);
  Screen& scr = s.scr;
  scr.Clear();
  if (detailed) {
    scr.PrintLine(std::string("STOCK#                DESCRIPTION                   ") +
                  "         QTY        COST");
    scr.PrintLine(std::string("    PRICE1      PRICE2      PRICE3      PRICE4") +
                  "  VENDOR      UNT  DP  LOCATION");
  }
  scr.PrintLine("  SOLD WTD    SOLD MTD    SOLD YTD    REORD PT   REORD QTY");
  scr.PrintLine("   TL COST");
  scr.PrintLine(std::string(79, '='));
  ShowKeyHint(s, hints::kPauseStop);
  scr.SetWindow(6, 22);

  InventoryWalk walk(s.files);
  double total = 0;  // sum of the unrounded line values of the items listed
  Listing listing(s, kInventoryScreenKeys, st.RefreshMs);
  const std::string rule(79, '-');
  ListInventory(listing, walk, [&](const InventoryRecord& r) {
    // The screen has no stock-number test: a blank stock number is listed and totalled.
    if (!PassesDepartments(selection, r)) return;
    double value = LineValue(r);
    if (detailed) {
      scr.PrintLine(Columns().Add(r.StockNo).Blanks(2).Add(r.Description).Add(Money12(r.QtyOnHand))
                        .Add(Money12(r.Cost)).Text());
      scr.PrintLine(Columns().Add(Money10(r.Price1)).Add(Money12(r.Price2)).Add(Money12(r.Price3))
                        .Add(Money12(r.Price4)).Blanks(2).Add(r.Vendor).Blanks(2).Add(r.Unit)
                        .Blanks(2).Add(r.Dept).Blanks(3).Add(r.Location).Text());
      scr.PrintLine(Columns().Add(Money10(r.SoldWTD)).Add(Money12(r.SoldMTD)).Add(Money12(r.SoldYTD))
                        .Add(Money12(r.ReorderPoint)).Add(Money12(r.ReorderQty)).Text());
      scr.PrintLine(Money10(value));
      scr.PrintLine(rule);
    }
    total += value;
  });
  scr.PrintLine(std::string(79, '='));
  scr.PrintLine("TOTAL COST OF INVENTORY: " + Money10(total));
  walk.Close();
  EndScreenList(s);
}

}  // namespace

void InventoryMasterReport(Session& s, ReportState& st) {
  std::string selection;  // departments typed, up to 38 characters; empty means all
  RunListSteps([&] { return AskDepartments(s, selection); },
               [&] {
                 if (ToPrinter(st)) {
                   PrintMaster(s, st, selection);
                 } else {
                   ShowMaster(s, st, selection);
                 }
                 return ListStep::Menu;
               });
}

}  // namespace vrn::report
