// The totalling rule of a ticket, which makes its sale: subtotal, sales tax and GST on the taxable
// lines, the total rounded to cents from the unrounded sums, with single-precision rates, and the
// taxable and non-taxable split; and the totals written into the scrolling area when item entry
// ends.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "fixture.h"
#include "numtext/numtext.h"
#include "vrntkt/sale.h"

namespace vrn::ticket::testing {
namespace {

struct TotalsLine {
  const char* total;  // LineTotal as number text
  const char* tax;    // "Y" or "N"
};

struct TotalsCase {
  const char* name;
  std::vector<TotalsLine> lines;
  const char* tax_percent;  // the rate of the ticket, as the company file holds it
  const char* gst_percent;
  const char* subtotal;     // written with "###,###.##"
  const char* sales_tax;    // written
  const char* gst;          // written
  const char* total;        // the total's number text
  const char* taxable;      // number text of the taxable sales, as filed
  const char* non_taxable;  // number text of the non-taxable sales
};
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

const TotalsCase kTotalsCases[] = {
    // One taxable line of 10.00 at 6.5 %: the single-precision rate still gives 0.65.
    {"rate_6_5", {{" 10", "Y"}}, "6.5", "0", "     10.00", "      0.65", "      0.00", " 10.65", " 10", " 0"},
    // Non-taxable lines carry neither tax whatever the rates.
    {"untaxed", {{" 10", "N"}, {" 5.5", "N"}}, "6.5", "7", "     15.50", "      0.00", "      0.00",
     " 15.5", " 0", " 15.5"},
    // An unrounded tax of 0.6549 on a subtotal of 10.00: written 0.65, but the total counts the
    // 0.49 of a cent up to 10.66 (a rounding of the tax before the total would give 10.65).
    {"tax_0_6549", {{" 13.098", "Y"}, {"-3.098", "N"}}, "5", "0", "     10.00", "      0.65",
     "      0.00", " 10.66", " 13.1", "-3.1"},
    // GST on: charged on the same taxable lines and added to the total.
    {"gst_on", {{" 10", "Y"}, {" 4", "N"}}, "6.5", "7", "     14.00", "      0.65", "      0.70",
     " 15.35", " 10", " 4"},
    // GST percent 0: no GST in the total.
    {"gst_off", {{" 10", "Y"}, {" 4", "N"}}, "6.5", "0", "     14.00", "      0.65", "      0.00",
     " 14.65", " 10", " 4"},
    // A return line lowers the subtotal and, being taxable, the tax.
    {"return_line", {{" 10", "Y"}, {"-2.5", "Y"}}, "6.5", "0", "      7.50", "      0.49",
     "      0.00", " 7.99", " 7.5", " 0"},
    // No lines at all: every value 0.
    {"no_lines", {}, "6.5", "7", "      0.00", "      0.00", "      0.00", " 0", " 0", " 0"},
    // The subtotal keeps its digits: three lines of 1/3 sum to 1.00 without rounding each; the
    // non-taxable sales are the three lines as printed, .33 each.
    {"unrounded_subtotal", {{" .3333333333333333", "N"}, {" .3333333333333333", "N"},
                            {" .3333333333333334", "N"}}, "0", "0", "      1.00", "      0.00",
     "      0.00", " 1", " 0", " .99"},
    // Ten taxable lines of .5 x .25 and one non-taxable: the split is rounded after every line, so
    // it is the sum of the line amounts as printed (each .13), while the subtotal and the total
    // keep the unrounded sum. Rounding the split once per ticket filed 1.25.
    {"split_rounded_per_line",
     {{" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}, {" .125", "N"},
      {" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}, {" .125", "Y"}},
     "0", "0", "      1.38", "      0.00", "      0.00", " 1.38", " 1.3", " .13"},
};

class TotalsRule : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(TotalsRule, SumsTaxesAndRoundsOnlyTheTotal) {
  const TotalsCase& c = GetParam();
  Ticket t;
  CompanyTotals cmp;
  cmp.GstPercent = c.gst_percent;
  float gst = float(NumValue(c.gst_percent));
  if (gst > 0) cmp.GstRate = gst / 100.0f;
  t.SalesTaxRate = float(NumValue(c.tax_percent)) / 100.0f;
  for (const TotalsLine& l : c.lines) {
    TicketLine& line = t.Lines[size_t(++t.LineCount)];
    line.LineTotal = l.total;
    line.LineTaxFlag = l.tax;
  }
  const Sale sale = SaleOfTicket(t, cmp);
  EXPECT_EQ(Using("###,###.##", NumValue(sale.Subtotal)), c.subtotal);
  EXPECT_EQ(Using("###,###.##", NumValue(sale.SalesTax)), c.sales_tax);
  EXPECT_EQ(Using("###,###.##", NumValue(sale.Gst)), c.gst);
  EXPECT_EQ(sale.Total, c.total);
  EXPECT_EQ(sale.TaxableSales, c.taxable);
  EXPECT_EQ(sale.NonTaxableSales, c.non_taxable);
}

INSTANTIATE_TEST_SUITE_P(Cases, TotalsRule, ::testing::ValuesIn(kTotalsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule keeps the unrounded digits of the tax and sums it as number text.
TEST(TotalsRule, SalesTaxKeepsItsUnroundedDigits) {
  Ticket t;
  CompanyTotals cmp;
  t.SalesTaxRate = 6.5f / 100.0f;
  t.LineCount = 1;
  t.Lines[1].LineTotal = " 10";
  t.Lines[1].LineTaxFlag = "Y";
  const Sale sale = SaleOfTicket(t, cmp);
  // 10 times the single-precision 0.065 (a little below it), with all 16 digits: neither rounded
  // to cents nor worked out with a double-precision rate (which would give " .65").
  EXPECT_EQ(sale.SalesTax, " .6499999761581421");
  EXPECT_EQ(sale.Subtotal, " 10");
}

// Whole tickets: the totals written into the scrolling area when item entry ends.
struct ScreenTotalsCase {
  const char* name;
  ShopSettings settings;
  std::vector<const char*> rows;  // rows 16 to 20 from column 1, 20 characters each
  const char* total;              // number text of the total in the ticket's sale
};
void PrintTo(const ScreenTotalsCase& c, std::ostream* os) { *os << c.name; }

ShopSettings WithGst(const char* percent) {
  ShopSettings s;
  s.GstPercent = percent;
  return s;
}

const ScreenTotalsCase kScreenCases[] = {
    // Without GST: rule, subtotal, tax and total, the last one on row 20.
    {"gst_off", WithGst("0"),
     {"WIDGET BLUE         ", "          ----------", "SUBTOTAL       10.00",
      "SALESTAX        0.65", "   TOTAL       10.65"}, " 10.65"},
    // With GST a GST line comes before the total.
    {"gst_on", WithGst("7"),
     {"          ----------", "SUBTOTAL       10.00", "SALESTAX        0.65",
      "GST             0.70", "   TOTAL       11.35"}, " 11.35"},
};

class ScreenTotals : public ::testing::TestWithParam<ScreenTotalsCase> {};

TEST_P(ScreenTotals, WrittenIntoTheScrollingArea) {
  const ScreenTotalsCase& c = GetParam();
  TicketShop shop(c.settings);
  shop.Type(CashHeaderNoClient());
  shop.Type({"100", kEnter, kEnter, "1", kEnter, "1", kEnter, "Y", kEnter});  // a widget, level 1
  EXPECT_FALSE(shop.RunTickets());
  for (size_t i = 0; i < c.rows.size(); ++i)
    EXPECT_EQ(shop.Text(16 + int(i), 1, 20), c.rows[i]) << "row " << 16 + i << "\n" << shop.Dump();
  EXPECT_EQ(shop.Text(21, 1, 20), std::string(20, ' '));
  // The output question follows; the sale every later pass reads holds the figures shown.
  EXPECT_EQ(shop.Text(24, 26, 29), "EXIT, BACK, SCREEN, or PRINT ");
  EXPECT_EQ(shop.p.sale.Total, c.total);
  EXPECT_EQ(Using("###,###.##", NumValue(shop.p.sale.SalesTax)), "      0.65");
  EXPECT_EQ(shop.p.sale.TicketNo, " 1001");
  ASSERT_EQ(shop.p.sale.Lines.size(), 1u);
  EXPECT_EQ(shop.p.sale.Lines[0].LineDept, "A");
  EXPECT_EQ(shop.p.sale.Lines[0].LineCogs, " 1.5");
  EXPECT_EQ(shop.s.scr.WindowTop(), 1);
  EXPECT_EQ(shop.s.scr.WindowBottom(), 24);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenTotals, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn::ticket::testing
