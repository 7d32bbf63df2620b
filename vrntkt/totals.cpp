// The totalling rule of a ticket and the totals written into the scrolling area when item entry
// ends. Every sum is held as number text between operations, taxes use the single-precision
// rates, and only the total is rounded to cents; the subtotal and taxes keep all their digits
// until a money template writes them.
#include "vrntkt/totals.h"

#include "numtext/numtext.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

// a + b, as number text: each operand read from its text, the sum written back.
std::string AddText(const std::string& a, const std::string& b) {
  return NumText(NumValue(a) + NumValue(b));
}

}  // namespace

void CalculateTotals(Ticket& t, const CompanyTotals& cmp) {
  t.Subtotal.clear();
  t.SalesTax.clear();
  t.Gst.clear();
  for (int n = 1; n <= t.LineCount; ++n) {
    const TicketLine& line = t.Lines[size_t(n)];
    t.Subtotal = AddText(t.Subtotal, line.LineTotal);
    if (line.LineTaxFlag == "Y") {
      double amount = NumValue(line.LineTotal);
      std::string line_tax = NumText(amount * double(t.SalesTaxRate));
      t.SalesTax = AddText(t.SalesTax, line_tax);
      std::string line_gst = NumText(amount * double(cmp.GstRate));
      t.Gst = AddText(t.Gst, line_gst);
    }
  }
  // The total is rounded from the unrounded sum, so it can be a cent more than the written
  // subtotal plus the written tax.
  t.Total = RoundCents(NumValue(t.Subtotal) + NumValue(t.SalesTax));
  if (NumValue(cmp.GstPercent) > 0) t.Total = RoundCents(NumValue(t.Total) + NumValue(t.Gst));
}

Step ShowTotals(TicketProgram& p) {
  SetStep(1200);
  Session& s = p.s;
  Ticket& t = p.t;
  CalculateTotals(t, s.cmp);
  auto money = [](const std::string& value) { return Using("###,###.##", NumValue(value)); };
  auto line = [&](const std::string& text) { ScrollAreaLine(s, {{1, text}}); };
  line("          ----------");
  line("SUBTOTAL  " + money(t.Subtotal));
  line("SALESTAX  " + money(t.SalesTax));
  if (NumValue(s.cmp.GstPercent) > 0) line("GST       " + money(t.Gst));
  line("   TOTAL  " + money(t.Total));
  // Every later pass works the figures out again for itself.
  t.Subtotal.clear();
  t.SalesTax.clear();
  t.Gst.clear();
  t.Total.clear();
  s.scr.ResetWindow();
  s.scr.PrintAt(25, 1, kBlankRow);
  return Step::OutputQuestion;
}

}  // namespace vrn::ticket
