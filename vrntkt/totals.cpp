// The totalling rule of a ticket, which makes its sale value, and the totals written into the
// scrolling area when item entry ends. Every sum is held as number text between operations,
// taxes use the single-precision rates, and only the total (once) and the taxable and non-taxable
// sums (after every line) are rounded to cents; the subtotal and taxes keep all their digits until
// a money template writes them.
#include "numtext/numtext.h"
#include "vrntkt/sale.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

// a + b, as number text: each operand read from its text, the sum written back.
std::string AddText(const std::string& a, const std::string& b) {
  return NumText(NumValue(a) + NumValue(b));
}

void TakeHeader(Sale& sale, const Ticket& t) {
  sale.PaymentType = t.PaymentType;
  sale.SalesmanNo = t.SalesmanNo;
  sale.ClientName = t.ClientName;
  sale.ClientAddress = t.ClientAddress;
  sale.ClientCityStZip = t.ClientCityStZip;
  sale.ClientPhone = t.ClientPhone;
  sale.ClientRecordNo = t.ClientRecordNo;
  sale.TaxStateIndex = t.TaxStateIndex;
  sale.Lines.assign(t.Lines.begin() + 1, t.Lines.begin() + 1 + t.LineCount);
}

// Subtotal, taxes and the taxable split, line by line, then the total.
void AddUpLines(Sale& sale, float sales_tax_rate, const CompanyTotals& cmp) {
  for (const TicketLine& line : sale.Lines) {
    sale.Subtotal = AddText(sale.Subtotal, line.LineTotal);
    if (line.LineTaxFlag == "Y") sale.TaxableSales = AddText(sale.TaxableSales, line.LineTotal);
    if (line.LineTaxFlag == "N") sale.NonTaxableSales = AddText(sale.NonTaxableSales, line.LineTotal);
    // Both sums are rounded after every line, whichever flag it has: each is the sum of the line
    // amounts to the cent, as the ticket prints them and the ledger program takes them.
    sale.TaxableSales = RoundCents(sale.TaxableSales);
    sale.NonTaxableSales = RoundCents(sale.NonTaxableSales);
    if (line.LineTaxFlag == "Y") {
      double amount = NumValue(line.LineTotal);
      sale.SalesTax = AddText(sale.SalesTax, NumText(amount * double(sales_tax_rate)));
      sale.Gst = AddText(sale.Gst, NumText(amount * double(cmp.GstRate)));
    }
  }
  // The total is rounded from the unrounded sum, so it can be a cent more than the written
  // subtotal plus the written tax.
  sale.Total = RoundCents(NumValue(sale.Subtotal) + NumValue(sale.SalesTax));
  if (NumValue(cmp.GstPercent) > 0) sale.Total = RoundCents(NumValue(sale.Total) + NumValue(sale.Gst));
  // A ticket without lines files a split of 0 too.
  sale.TaxableSales = RoundCents(sale.TaxableSales);
  sale.NonTaxableSales = RoundCents(sale.NonTaxableSales);
}

}  // namespace

Sale SaleOfTicket(const Ticket& t, const CompanyTotals& cmp) {
  Sale sale;
  TakeHeader(sale, t);
  AddUpLines(sale, t.SalesTaxRate, cmp);
  sale.TicketNo = NumText(NumValue(cmp.LastTicketNo) + 1);
  return sale;
}

std::string TicketNumberText(const Sale& sale) { return NumberForm(NumValue(sale.TicketNo)); }

Step ShowTotals(TicketProgram& p) {
  SetStep(kStepTotals);
  Session& s = p.s;
  p.sale = SaleOfTicket(p.t, s.cmp);
  const Sale& sale = p.sale;
  auto money = [](const std::string& value) { return Using(kMoneyTemplate, NumValue(value)); };
  auto line = [&](const std::string& text) { ScrollAreaLine(s, {{1, text}}); };
  line("          ----------");
  line("SUBTOTAL  " + money(sale.Subtotal));
  line("SALESTAX  " + money(sale.SalesTax));
  if (NumValue(s.cmp.GstPercent) > 0) line("GST       " + money(sale.Gst));
  line("   TOTAL  " + money(sale.Total));
  s.scr.ResetWindow();
  s.scr.PrintAt(25, 1, kBlankRow);
  return Step::OutputQuestion;
}

}  // namespace vrn::ticket
