// The check a line passes before it is taken: the ticket is worked out again with the line added
// and every figure the sale would show or store is tried against its field with the number
// text's one rule (FitsField, FitsTemplate). The files are only read here.
#include "vrntkt/line_fits.h"

#include <initializer_list>

#include "numtext/numtext.h"
#include "vrntkt/totals.h"

namespace vrn::ticket {

namespace {

// Ledger-link records a sale adds to (the recording of a sale writes them).
constexpr int kLedgerSalesTax = 1, kLedgerTaxable = 2, kLedgerCharge = 3, kLedgerCash = 4,
              kLedgerCard = 5, kLedgerNonTaxable = 6, kLedgerGst = 43;

// Every running total a sale adds `amount` to still fits its field.
bool AllFit(std::initializer_list<const std::string*> fields, double amount, size_t width) {
  for (const std::string* f : fields)
    if (!FitsField(NumValue(*f) + amount, width)) return false;
  return true;
}

bool FitsAs(TicketProgram& p, const TicketLine& line) {
  const CompanyTotals& c = p.s.cmp;
  auto shown = [](double v) { return FitsTemplate(kLineMoney, v); };
  // The line on the screen, the printed ticket and the history.
  if (!shown(NumValue(line.LineQty)) || !shown(NumValue(line.LineUnitPrice)) ||
      !shown(NumValue(line.LineTotal)))
    return false;

  Ticket t = p.t;
  if (t.LineCount >= Ticket::kMaxLines) return false;
  t.Lines[size_t(++t.LineCount)] = line;
  CalculateTotals(t, c);
  const double total = NumValue(t.Total), tax = NumValue(t.SalesTax), gst = NumValue(t.Gst);
  for (double v : {NumValue(t.Subtotal), tax, gst, total})
    if (!shown(v)) return false;

  // The ticket's sums by kind, by the line's department and by the line's item.
  double taxable = 0, non_taxable = 0, cogs = 0, dept_sales = 0, dept_cogs = 0, qty = 0;
  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    (l.LineTaxFlag == "Y" ? taxable : non_taxable) += NumValue(l.LineTotal);
    if (l.LineDept.empty()) continue;
    cogs += NumValue(l.LineCogs);
    if (l.LineDept == line.LineDept) {
      dept_sales += NumValue(l.LineTotal);
      dept_cogs += NumValue(l.LineCogs);
    }
  }
  taxable = RoundCentsValue(taxable);
  non_taxable = RoundCentsValue(non_taxable);

  // The item's quantity on hand and its four sold counters.
  if (line.LineStockNo != "S") {
    for (int i = 1; i <= t.LineCount; ++i)
      if (t.Lines[size_t(i)].LineStockNo == line.LineStockNo) qty += NumValue(t.Lines[size_t(i)].LineQty);
    const InventoryRecord& r = p.line.Item;
    if (!AllFit({&r.QtyOnHand}, -qty, kNumberFieldWidth) ||
        !AllFit({&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD}, qty, kNumberFieldWidth))
      return false;
  }

  // The running totals of "VRN.CMP".
  const std::string* paid = t.PaymentType == "1"   ? &c.CashDaily
                            : t.PaymentType == "2" ? &c.ChargeDaily
                                                   : &c.CardDaily;
  if (!AllFit({paid, &c.SalesDaily, &c.SalesWTD, &c.SalesMTD, &c.SalesYTD}, total, kTextLineWidth) ||
      !AllFit({&c.TaxableDaily, &c.TaxableWTD, &c.TaxableMTD, &c.TaxableYTD}, taxable, kTextLineWidth) ||
      !AllFit({&c.NonTaxableDaily, &c.NonTaxableWTD, &c.NonTaxableMTD, &c.NonTaxableYTD}, non_taxable,
              kTextLineWidth) ||
      !AllFit({&c.CogsTotal}, cogs, kTextLineWidth) || !AllFit({&c.SalesTaxYTD}, tax, kTextLineWidth) ||
      !AllFit({&c.GstYTD}, gst, kTextLineWidth))
    return false;
  if (t.TaxStateIndex >= 1 && t.TaxStateIndex <= 12 &&
      !AllFit({&c.TaxStates[size_t(t.TaxStateIndex - 1)].TaxStateTaxYTD}, tax, kTextLineWidth))
    return false;
  const int dept = line.LineDept.empty() ? 0 : DeptNumber(line.LineDept[0]);
  if (dept >= 1 && dept <= 36) {
    const DeptTotal& d = c.DeptTotals[size_t(dept - 1)];
    if (!AllFit({&d.SalesDaily, &d.SalesWTD, &d.SalesMTD, &d.SalesYTD}, dept_sales, kTextLineWidth) ||
        !AllFit({&d.CogsDaily, &d.CogsWTD, &d.CogsMTD, &d.CogsYTD}, dept_cogs, kTextLineWidth))
      return false;
  }

  // The client's purchases: a client of the file adds the total to what it has bought.
  if (!t.ClientName.empty() && t.ClientName != kClientHint) {
    double bought = 0;
    if (t.ClientRecordNo > 0) {
      p.s.files.OpenClientFile();
      bought = NumValue(p.s.files.ReadClient(t.ClientRecordNo).ClientPurchasesYTD);
      p.s.files.Close(DataFiles::kClients);
    }
    if (!FitsField(bought + total, kNumberFieldWidth)) return false;
  }

  // The ledger link, when the shop has one (a missing file reads as amounts of 0).
  const int paid_record = t.PaymentType == "1" ? kLedgerCash : t.PaymentType == "2" ? kLedgerCharge : kLedgerCard;
  const std::pair<int, double> adds[] = {{kLedgerSalesTax, tax}, {kLedgerGst, gst}, {kLedgerTaxable, taxable},
                                         {paid_record, total}, {kLedgerNonTaxable, non_taxable}};
  for (const auto& [record, amount] : adds)
    if (!FitsField(LedgerAmountNow(record) + amount, kNumberFieldWidth)) return false;
  return true;
}

}  // namespace

TicketLine PendingLine(const TicketProgram& p, const std::string& qty, const std::string& price,
                       const std::string& tax_flag) {
  const LineEntry& entry = p.line;
  TicketLine l;
  l.LineStockNo = entry.StockText;
  l.LineDescription = p.LastDescription;
  l.LineQty = qty;
  l.LineTaxFlag = tax_flag;
  l.LineDept = entry.DeptShown;
  l.LineUnitPrice = price;
  l.LineTotal = NumText(NumValue(price) * NumValue(qty));
  l.LineCogs = entry.CogsTyped;
  if (!entry.Special()) {
    // The cost of a stocked line is worked in single precision and rounded to cents from its
    // single-precision text: .0249 is .03, although the single itself lies a hair below .0249.
    const float cogs = entry.ItemCost * float(NumValue(qty));
    l.LineCogs = RoundCents(NumTextSingle(cogs));
  }
  return l;
}

bool LineFits(TicketProgram& p, const TicketLine& line) { return FitsAs(p, line); }

}  // namespace vrn::ticket
