// The totalling rule of a ticket: subtotal, sales tax and GST on the taxable lines, the total
// rounded to cents from the unrounded sums, with single-precision rates; and the totals written
// into the scrolling area when item entry ends.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "fixture.h"
#include "numtext/numtext.h"
#include "vrntkt/totals.h"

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
};
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

const TotalsCase kTotalsCases[] = {
    // One taxable line of 10.00 at 6.5 %: the single-precision rate still gives 0.65.
    {"rate_6_5", {{" 10", "Y"}}, "6.5", "0", "     10.00", "      0.65", "      0.00", " 10.65"},
    // Non-taxable lines carry neither tax whatever the rates.
    {"untaxed", {{" 10", "N"}, {" 5.5", "N"}}, "6.5", "7", "     15.50", "      0.00", "      0.00",
     " 15.5"},
    // An unrounded tax of 0.6549 on a subtotal of 10.00: written 0.65, but the total counts the
    // 0.49 of a cent up to 10.66 (a rounding of the tax before the total would give 10.65).
    {"tax_0_6549", {{" 13.098", "Y"}, {"-3.098", "N"}}, "5", "0", "     10.00", "      0.65",
     "      0.00", " 10.66"},
    // GST on: charged on the same taxable lines and added to the total.
    {"gst_on", {{" 10", "Y"}, {" 4", "N"}}, "6.5", "7", "     14.00", "      0.65", "      0.70",
     " 15.35"},
    // GST percent 0: no GST in the total.
    {"gst_off", {{" 10", "Y"}, {" 4", "N"}}, "6.5", "0", "     14.00", "      0.65", "      0.00",
     " 14.65"},
    // A return line lowers the subtotal and, being taxable, the tax.
    {"return_line", {{" 10", "Y"}, {"-2.5", "Y"}}, "6.5", "0", "      7.50", "      0.49",
     "      0.00", " 7.99"},
    // No lines at all: every value 0.
    {"no_lines", {}, "6.5", "7", "      0.00", "      0.00", "      0.00", " 0"},
    // The subtotal keeps its digits: three lines of 1/3 sum to 1.00 without rounding each.
    {"unrounded_subtotal", {{" .3333333333333333", "N"}, {" .3333333333333333", "N"},
                            {" .3333333333333334", "N"}}, "0", "0", "      1.00", "      0.00",
     "      0.00", " 1"},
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
  t.Subtotal = " 999";  // left over from an earlier pass: worked out afresh
  t.SalesTax = " 999";
  t.Gst = " 999";
  CalculateTotals(t, cmp);
  EXPECT_EQ(Using("###,###.##", NumValue(t.Subtotal)), c.subtotal);
  EXPECT_EQ(Using("###,###.##", NumValue(t.SalesTax)), c.sales_tax);
  EXPECT_EQ(Using("###,###.##", NumValue(t.Gst)), c.gst);
  EXPECT_EQ(t.Total, c.total);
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
  CalculateTotals(t, cmp);
  // 10 times the single-precision 0.065, written with 16 digits.
  EXPECT_EQ(t.SalesTax, NumText(10.0 * double(0.065f)));
  EXPECT_NE(t.SalesTax, " .65");
  EXPECT_EQ(t.Subtotal, " 10");
}

// Whole tickets: the totals written into the scrolling area when item entry ends.
struct ScreenTotalsCase {
  const char* name;
  ShopSettings settings;
  std::vector<const char*> rows;  // rows 16 to 20 from column 1, 20 characters each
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
      "SALESTAX        0.65", "   TOTAL       10.65"}},
    // With GST a GST line comes before the total.
    {"gst_on", WithGst("7"),
     {"          ----------", "SUBTOTAL       10.00", "SALESTAX        0.65",
      "GST             0.70", "   TOTAL       11.35"}},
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
  // The output question follows; the values are left empty for the later passes.
  EXPECT_EQ(shop.Text(24, 26, 29), "EXIT, BACK, SCREEN, or PRINT ");
  EXPECT_TRUE(shop.p.t.Total.empty());
  EXPECT_TRUE(shop.p.t.SalesTax.empty());
  EXPECT_EQ(shop.s.scr.WindowTop(), 1);
  EXPECT_EQ(shop.s.scr.WindowBottom(), 24);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenTotals, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn::ticket::testing
