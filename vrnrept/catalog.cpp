// The catalog: the items of the chosen inventory types with their unit and selling prices in
// stock-number order, price level 1 in the summary form and all four levels in the detailed one,
// printed in condensed print or shown on the screen.
#include "toolkit/screens.h"
#include "platform/devices.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// Printed line: stock number 1-20, description 23-52, unit 56-58, prices from column 63 in
// columns of 12 (74 characters in the summary form, 110 in the detailed one).
void CatalogPrintLine(PrintedLines& out, NumberColumns& col, const InventoryRecord& r, bool detailed) {
  Columns line(out.Open());
  line.Add(r.StockNo).Blanks(2).Add(r.Description).Blanks(3).Add(r.Unit).Blanks(4).Add(col(r.Price1));
  if (detailed) line.Add(col(r.Price2)).Add(col(r.Price3)).Add(col(r.Price4));
  out.EndLine();
}

void PrintCatalog(Session& s, ReportState& st) {
  SetStep(kStepCatalogPrint);
  const bool detailed = !Summary(st);
  s.scr.PrintAt(10, 20, "PRINTING INVENTORY # ");
  ShowKeyHint(s, hints::kStopPrinting);

  Printer& p = s.list_printer;
  p.PrintLine(std::string(Printer::kCondensed) + s.cmp.CompanyName + "  CATALOG REPORT  " + s.Date() + "  " +
              s.Time());
  p.PrintLine();
  Columns heading;
  heading.At(1, "STOCK #").At(23, "DESCRIPTION").At(55, "UNITS").At(69, "PRICE1");
  if (detailed) heading.At(81, "PRICE2").At(93, "PRICE3").At(105, "PRICE4");
  p.PrintLine(heading.Text());
  p.PrintLine(std::string(110, '='));

  InventoryWalk walk(s.files);
  Listing listing(s, kPrintedKeys, st.RefreshMs);  // S: the record in hand is still printed
  PrintedLines out(p, PrintedLines::kBlockBytes);
  NumberColumns col(kWideMoneyTemplate);  // the price columns
  ListInventory(listing, walk, [&](const InventoryRecord& r) {
    s.scr.PrintAt(10, 41, r.StockNo);  // every record walked, also those left out
    if (PassesTypeSelection(st.TypeSelection, r)) CatalogPrintLine(out, col, r, detailed);
  });
  out.Flush();
  p.PrintLine(Printer::kEndCondensed);
  walk.Close();
}

void ShowCatalog(Session& s, ReportState& st) {
  SetStep(kStepCatalogScreen);
  const bool detailed = !Summary(st);
  Screen& scr = s.scr;
  scr.Clear();
  scr.PrintLine(Columns().At(1, "STOCK #").At(23, "DESCRIPTION").At(55, "UNITS").At(69, "PRICE1").Text());
  if (detailed) scr.PrintLine(Columns().At(7, "PRICE2").At(19, "PRICE3").At(31, "PRICE4").Text());
  scr.PrintLine(std::string(79, '='));
  ShowKeyHint(s, hints::kPauseStop);
  scr.SetWindow(4, 22);

  InventoryWalk walk(s.files);
  Listing listing(s, kInventoryScreenKeys, st.RefreshMs);
  const std::string rule(79, '-');
  ListInventory(listing, walk, [&](const InventoryRecord& r) {
    if (!PassesTypeSelection(st.TypeSelection, r)) return;
    scr.PrintLine(Columns().Add(r.StockNo).Blanks(2).Add(r.Description).Blanks(3).Add(r.Unit)
                      .Blanks(4).Add(Money12(r.Price1)).Text());
    if (detailed) scr.PrintLine(Money12(r.Price2) + Money12(r.Price3) + Money12(r.Price4));
    scr.PrintLine(rule);
  });
  walk.Close();
  EndScreenList(s);
}

}  // namespace

void CatalogReport(Session& s, ReportState& st) { TypedReport(s, st, PrintCatalog, ShowCatalog); }

}  // namespace vrn::report
