// The reorder report: every item of the chosen inventory types whose quantity on hand has fallen
// to its reorder point or below, with the quantity to order, the cost of that order (cost times
// reorder quantity, unrounded) and the total of all orders. Both detail levels are the same.
#include "toolkit/screens.h"
#include "platform/devices.h"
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
  ShowKeyHint(s, hints::kPressStop);

  Printer& p = s.list_printer;
  p.PrintLine(std::string(Printer::kCondensed) + s.cmp.CompanyName + "   REORDER REPORT    " + s.Date() + "   " +
              s.Time());
  p.PrintLine();
  p.PrintLine(Columns().At(1, "STOCK #").At(23, "DESCRIPTION").At(62, "QTY").At(73, "COST")
                  .At(84, "REORD").At(94, "TL COST").At(103, "VENDOR").Text());
  const std::string rule(115, '=');
  p.PrintLine(rule);
  double total = 0;  // order costs of the items listed, unrounded

  InventoryWalk walk(s.files);
  // The progress line shows every record walked, before the keyboard is looked at.
  auto next = [&](InventoryRecord& r) { return walk.Next(r) && (scr.PrintAt(10, 53, r.StockNo), true); };
  Listing listing(s, kPrintedKeys, st.RefreshMs);  // S: the record in hand is still printed
  PrintedLines out(p, PrintedLines::kBlockBytes);
  NumberColumns col(kWideMoneyTemplate);  // the quantity, cost and reorder quantity columns
  WalkRecords<InventoryRecord>(listing, next, [&](const InventoryRecord& r) {
    if (!PassesTypeSelection(st.TypeSelection, r) || !DueForReorder(r)) return;
    double cost = OrderCost(r);
    Columns(out.Open()).Add(r.StockNo).Blanks(2).Add(r.Description).Add(col(r.QtyOnHand))
        .Add(col(r.Cost)).Add(col(r.ReorderQty)).Add(Money12(cost)).Blanks(2).Add(r.Vendor);
    out.EndLine();
    total += cost;
  });
  out.Flush();
  p.PrintLine(rule);
  p.PrintLine("TOTAL COST OF ORDERS: " + Money10(total));
  p.PrintLine(Printer::kEndCondensed);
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
  ShowKeyHint(s, hints::kPressPauseStop);

  InventoryWalk walk(s.files);
  scr.SetWindow(4, 22);
  Listing listing(s, kInventoryScreenKeys, st.RefreshMs);
  ListInventory(listing, walk, [&](const InventoryRecord& r) {
    if (!PassesTypeSelection(st.TypeSelection, r) || !DueForReorder(r)) return;
    double cost = OrderCost(r);
    scr.PrintLine(Columns().Add(r.StockNo).Blanks(2).Add(r.Description).Add(Money12(r.QtyOnHand))
                      .Add(Money12(r.Cost)).Text());
    scr.PrintLine(Columns().Add(Money10(r.ReorderQty)).Add(Money12(cost)).Blanks(2).Add(r.Vendor).Text());
    total += cost;
  });
  scr.PrintLine(std::string(79, '='));
  scr.PrintLine("TOTAL COST OF ORDERS: " + Money10(total));
  walk.Close();
  EndScreenList(s);
}

}  // namespace

void ReorderReport(Session& s, ReportState& st) { TypedReport(s, st, PrintReorders, ShowReorders); }

}  // namespace vrn::report
