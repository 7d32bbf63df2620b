// The reorder report: every item of the chosen inventory types whose quantity on hand has fallen
// to its reorder point or below, with the quantity to order, the cost of that order (cost times
// reorder quantity, unrounded) and the total of all orders. Both detail levels are the same.
#include "toolkit/screens.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// An empty reorder point reads as 0.
bool DueForReorder(const InventoryRecord& r) {
  return NumValue(r.QtyOnHand) <= NumValue(r.ReorderPoint);
}

double OrderCost(const InventoryRecord& r) { return NumValue(r.Cost) * NumValue(r.ReorderQty); }

void PrintReorders(Session& s, ReportState& st) {
  SetStep(kStepReorderPrint);
  Screen& scr = s.scr;
  scr.PrintAt(10, 27, "NOW PRINTING INVENTORY #: ");
  scr.PrintAt(25, 33, "Press S to stop");

  Printer& p = s.printer;
  p.PrintLine(std::string(kCondensed) + s.cmp.CompanyName + "   REORDER REPORT    " + s.Date() + "   " +
              s.Time());
  p.PrintLine();
  p.PrintLine(Columns().At(1, "STOCK #").At(23, "DESCRIPTION").At(62, "QTY").At(73, "COST")
                  .At(84, "REORD").At(94, "TL COST").At(103, "VENDOR").Text());
  const std::string rule(115, '=');
  p.PrintLine(rule);
  double total = 0;  // order costs of the items listed, unrounded

  InventoryWalk walk(s.files);
  ListingKeys keys(s, st.RefreshMs);
  PrintBlock out(p);
  NumberColumns col(kMoneyFormatWide);  // the quantity, cost and reorder quantity columns
  InventoryRecord r;
  while (walk.Next(r)) {
    scr.PrintAt(10, 53, r.StockNo);  // every record walked
    bool last = keys.StopPressed();   // the record in hand is still printed
    if (PassesTypeSelection(st.TypeSelection, r) && DueForReorder(r)) {
      double cost = OrderCost(r);
      Columns(out.Open()).Add(r.StockNo).Blanks(2).Add(r.Description).Add(col(r.QtyOnHand))
          .Add(col(r.Cost)).Add(col(r.ReorderQty)).Add(Money12(cost)).Blanks(2).Add(r.Vendor);
      out.EndLine();
      total += cost;
    }
    if (last) break;
  }
  out.Flush();
  p.PrintLine(rule);
  p.PrintLine("TOTAL COST OF ORDERS: " + Money10(total));
  p.PrintLine(kEndWide);
  walk.Close();
}

void ShowReorders(Session& s, ReportState& st) {
  SetStep(kStepReorderScreen);
  Screen& scr = s.scr;
  scr.Clear();
  scr.PrintAt(1, 1, Columns().At(1, "STOCK #").At(23, "DESCRIPTION").At(62, "QTY").At(73, "COST").Text());
  scr.PrintAt(2, 1, "     REORD     TL COST  VENDOR");
  scr.PrintAt(3, 1, std::string(79, '='));
  double total = 0;  // order costs of the items listed, unrounded
  scr.PrintAt(25, 24, "Press P to pause/resume, S to stop");

  InventoryWalk walk(s.files);
  scr.SetWindow(4, 22);
  ListingKeys keys(s, st.RefreshMs);
  InventoryRecord r;
  while (walk.Next(r)) {
    bool last = keys.PauseThenStop();
    if (PassesTypeSelection(st.TypeSelection, r) && DueForReorder(r)) {
      double cost = OrderCost(r);
      scr.PrintLine(Columns().Add(r.StockNo).Blanks(2).Add(r.Description).Add(Money12(r.QtyOnHand))
                        .Add(Money12(r.Cost)).Text());
      scr.PrintLine(Columns().Add(Money10(r.ReorderQty)).Add(Money12(cost)).Blanks(2).Add(r.Vendor).Text());
      total += cost;
    }
    if (last) break;
  }
  scr.PrintLine(std::string(79, '='));
  scr.PrintLine("TOTAL COST OF ORDERS: " + Money10(total));
  walk.Close();
  EndScreenList(s);
}

}  // namespace

void ReorderReport(Session& s, ReportState& st) {
  if (!AskInventoryTypes(s, st)) return;
  if (ToPrinter(st)) {
    PrintReorders(s, st);
  } else {
    ShowReorders(s, st);
  }
}

}  // namespace vrn::report
