// The company information report with GST charged and not, detailed and summary, on paper and on
// the screen; the salesman report of 25 lines of four; the three departmental reports each on its
// own page; the answers of the two questions and the form feeds they give.
#include "tests/vrnrept/fixture.h"

namespace vrn::report::testing {
namespace {

std::string At40(const std::string& label, const std::string& value) { return Cols().At(1, label).At(40, value); }

std::vector<std::string> IdentityLines() {
  return {At40("COMPANY NAME: ", "ACME HARDWARE"), At40("ADDRESS: ", "1 MARKET SQUARE"),
          At40("CITY, ST ZIP:", "SPRINGFIELD IL 62701"), At40("PHONE:", "(217)555-0000"),
          At40("SALES TAX PERCENT: ", "6.5")};
}

std::vector<std::string> TaxableLines() {
  return {Cols().At(15, "TAXABLE SALES").At(40, "NON-TAXABLE SALES"),
          Cols().At(1, "DAILY").At(15, "    200.00").At(40, "     81.74"),
          Cols().At(1, "WTD").At(15, "  1,500.00").At(40, "    377.50"),
          Cols().At(1, "MTD").At(15, "  6,000.00").At(40, "  1,512.00"),
          Cols().At(1, "YTD").At(15, "100,000.00").At(40, " 15,000.00")};
}

// The printed company information page up to the salesman question.
std::vector<std::string> PrintedPage(bool detailed, bool gst) {
  std::vector<std::string> p = {"COMPANY INFORMATION REPORT     03-15-2024   14:30:05", ""};
  if (detailed) for (auto& l : IdentityLines()) p.push_back(l);
  if (gst) p.push_back(At40("GST PERCENT: ", "7"));
  p.push_back(At40("COST OF GOODS SOLD: ", " 12,345.67"));
  p.push_back(At40("SALES TAX YTD: ", "    802.50"));
  if (gst) p.push_back(At40("GST YTD:", "     45.60"));
  for (auto& l : {At40("DAILY SALES (incl tax): ", "    300.05"),
                  At40("WEEK TO DATE SALES (incl tax): ", "  2,000.00"),
                  At40("MONTH TO DATE SALES (incl tax): ", "  8,000.10"),
                  At40("YEAR TO DATE SALES (incl tax): ", "123,456.78"),
                  At40("DAILY CASH SALES (incl tax): ", "    100.00"),
                  At40("DAILY CHARGE SALES (incl tax): ", "    150.05"),
                  At40("DAILY CARD SALES (incl tax): ", "     50.00")})
    p.push_back(l);
  for (auto& l : TaxableLines()) p.push_back(l);
  p.insert(p.end(), {"", "", ""});
  return p;
}

struct PrintedCase {
  const char* gst;  // GstPercent of "VRN.CMP"
  const char* level;
  bool detailed, gst_lines;
};

TEST(CompanyInfo, PrintedFormsWithAndWithoutGst) {
  const PrintedCase cases[] = {
      {"7", "D", true, true},
      {"7", "S", false, true},  // summary on paper still shows the GST percent
      {"0", "D", true, false},
      {"", "S", false, false},  // empty counts as none
  };
  for (const auto& c : cases) {
    ReportShop shop(c.gst);
    shop.Type({"I", c.level, F(4), "N", "N", F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    std::vector<std::string> expected = PrintedPage(c.detailed, c.gst_lines);
    expected.push_back("\x0c");  // "N" to the salesman question ejects the page at once
    EXPECT_EQ(shop.PrintedLines(), expected) << "GST '" << c.gst << "' level " << c.level;
    // Normal print: no condensed byte.
    EXPECT_EQ(shop.fakes.printer.bytes.find('\x0f'), std::string::npos);
  }
}

std::vector<std::string> SalesmanLines() {
  std::vector<std::string> lines = {"SALES BY SALESMAN (sales tax not included)   03-15-2024   14:30:05", ""};
  for (int line = 0; line < 25; ++line) {
    std::string text;
    for (int i = 1; i <= 4; ++i) {
      int n = line * 4 + i;
      std::string amount = n == 1 ? "  1,234.50" : n == 4 ? "     10.00" : n == 5 ? "      0.25"
                         : n == 100 ? "     99.99" : "      0.00";
      std::string number = std::to_string(n);
      text += std::string(3 - number.size(), ' ') + number + " " + amount + "    ";
    }
    lines.push_back(text);
  }
  return lines;
}

TEST(CompanyInfo, SalesmanReportFollowsOnTheSamePage) {
  ReportShop shop;
  Screen question;
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    if (shown.RowText(10).find("salesman") != std::string::npos) question = shown;
  };
  shop.Type({"I", "S", F(4), "Y", "N", F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  std::vector<std::string> expected = PrintedPage(false, false);
  for (auto& l : SalesmanLines()) expected.push_back(l);
  expected.push_back("\x0c");
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(SalesmanLines()[2].size(), 72u);
  EXPECT_EQ(SalesmanLines().size(), 27u);  // title, empty line and 25 lines of four
  EXPECT_EQ(question.Text(10, 17, 46), "Do you wish to print a salesman report? (Y/N) ");
  EXPECT_EQ(question.CharAt(10, 70), 176);  // the one-letter field
}

// The pages of the printer stream, split at the form-feed lines.
std::vector<std::vector<std::string>> Pages(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> pages(1);
  for (const auto& l : lines) {
    if (l == "\x0c") {
      pages.emplace_back();
    } else {
      pages.back().push_back(l);
    }
  }
  return pages;
}

std::string DeptLine(char code, const std::string& d, const std::string& w, const std::string& m,
                     const std::string& y) {
  return Cols().At(1, std::string(1, code)).At(5, d).At(20, w).At(35, m).At(50, y);
}

TEST(CompanyInfo, DepartmentalReportsEachOnItsOwnPage) {
  ReportShop shop;
  shop.Type({"I", "S", F(4), "N", "Y", F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  auto pages = Pages(shop.PrintedLines());
  ASSERT_EQ(pages.size(), 5u);  // company page, sales, cost, net, nothing after the last feed
  EXPECT_EQ(pages[0], PrintedPage(false, false));
  EXPECT_TRUE(pages[4].empty());
  const std::string heading = Cols().At(10, "DAILY").At(25, "WTD").At(40, "MTD").At(55, "YTD");
  const char* titles[] = {"Departmental SALES report (sales tax not included)    ",
                          "Departmental COGS report (sales tax not included)    ",
                          "Departmental NET report (sales tax not included)    "};
  for (int r = 0; r < 3; ++r) {
    const auto& p = pages[size_t(r + 1)];
    ASSERT_EQ(p.size(), r == 0 ? 41u : 40u) << titles[r];  // the sales page ends with one more empty line
    EXPECT_EQ(p[0], std::string(titles[r]) + "03-15-2024   14:30:05");
    EXPECT_EQ(p[1], "");
    EXPECT_EQ(p[2], heading);
    EXPECT_EQ(p[3], "");
    if (r == 0) {
      EXPECT_EQ(p[40], "");
    }
  }
  const auto& sales = pages[1];
  EXPECT_EQ(sales[4], DeptLine('A', "      1.00", "     10.00", "    100.00", "  1,000.00"));
  EXPECT_EQ(sales[29], DeptLine('Z', "     26.00", "    260.00", "  2,600.00", " 26,000.00"));
  EXPECT_EQ(sales[30], DeptLine('0', "     27.00", "    270.00", "  2,700.00", " 27,000.00"));
  EXPECT_EQ(sales[39], DeptLine('9', "     36.00", "    360.00", "  3,600.00", " 36,000.00"));
  const auto& cogs = pages[2];
  EXPECT_EQ(cogs[4], DeptLine('A', "      0.50", "      4.00", "     40.00", "    400.00"));
  EXPECT_EQ(cogs[5], DeptLine('B', "      1.00", "      8.00", "     80.00", "  2,500.50"));
  const auto& net = pages[3];
  EXPECT_EQ(net[4], DeptLine('A', "      0.50", "      6.00", "     60.00", "    600.00"));
  // Cost above sales: a negative net figure, the sign before its first digit.
  EXPECT_EQ(net[5], DeptLine('B', "      1.00", "     12.00", "    120.00", "   -500.50"));
}

TEST(CompanyInfo, QuestionAnswersAndTheirFormFeeds) {
  struct AnswerCase {
    std::vector<std::string> keys;  // after "I", "D", F4
    int feeds;                      // form-feed lines printed
    int bells;
  };
  const AnswerCase cases[] = {
      {Keys({F(1)}), 0, 0},                           // F1 at the salesman question: no feed
      {Keys({"Y", F(1)}), 1, 0},                      // salesmen printed and ejected; F1 then
      {Keys({"N", "N"}), 1, 0},                       // "N" to the departmental: no further feed
      {Keys({kEnter, F(3), "X", "N", kEnter, F(2), "Q", "N"}), 1, 6},  // wrong answers beep
  };
  for (const auto& c : cases) {
    ReportShop shop;
    shop.Type({"I", "D", F(4)});
    shop.display.Add(c.keys);
    shop.Type({F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    auto lines = shop.PrintedLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\x0c"), c.feeds);
    EXPECT_EQ(shop.Bells(), c.bells);
  }
}

TEST(CompanyInfo, ScreenForms) {
  struct ScreenCase {
    const char* gst;
    const char* level;
    bool detailed, gst_lines;
  };
  const ScreenCase cases[] = {
      {"7", "D", true, true}, {"7", "S", false, false}, {"0", "D", true, false}};
  for (const auto& c : cases) {
    ReportShop shop(c.gst);
    shop.Type({"I", c.level, F(3), kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    Screen scr = shop.AtPressEnter();
    std::vector<std::string> expected = {"COMPANY INFORMATION REPORT     03-15-2024   14:30:05", ""};
    if (c.detailed) for (auto& l : IdentityLines()) expected.push_back(l);
    if (c.detailed && c.gst_lines) expected.push_back(At40("GST PERCENT: ", "7"));
    expected.push_back(At40("COST OF GOODS SOLD: ", " 12,345.67"));
    expected.push_back(At40("SALES TAX YTD: ", "    802.50"));
    // GST YTD is shown in the summary form too, as long as GST is charged.
    if (std::string(c.gst) == "7") expected.push_back(At40("GST YTD:", "     45.60"));
    for (auto& l : {At40("DAILY SALES (incl tax): ", "    300.05"), At40("WEEK TO DATE SALES: ", "  2,000.00"),
                    At40("MONTH TO DATE SALES: ", "  8,000.10"), At40("YEAR TO DATE SALES: ", "123,456.78")})
      expected.push_back(l);
    for (auto& l : TaxableLines()) expected.push_back(l);
    std::vector<std::string> rows;
    for (int r = 1; r <= int(expected.size()); ++r) rows.push_back(Trimmed(scr.RowText(r)));
    EXPECT_EQ(rows, expected) << "GST '" << c.gst << "' level " << c.level;
    EXPECT_EQ(Trimmed(scr.RowText(int(expected.size()) + 1)), "");
    EXPECT_EQ(shop.fakes.printer.bytes, "");
  }
}

// "VRN.CMP" written line by line as the main system program lays it out, independently of the
// program's own writer: line k of lines 6 to 311 holds the value k, salesman n (line 311 + n)
// holds n + 0.5, so every figure printed tells the line it was read from.
std::string CompanyFileByLines() {
  std::vector<std::string> lines = {"LINE ONE SHOP", "LINE TWO ROAD", "LINE THREE CITY", "LINE FOUR PHONE", "8.25"};
  for (int k = 6; k <= 311; ++k) lines.push_back(" " + std::to_string(k));
  for (int n = 1; n <= 100; ++n) lines.push_back(" " + std::to_string(n) + ".5 ");
  for (int st = 1; st <= 12; ++st) lines.insert(lines.end(), {"", " 0", " 0"});
  lines.insert(lines.end(), {"N", "1", "7", "N", "Y", " 1 ", "7", "R1", " 456"});
  EXPECT_EQ(lines.size(), 456u);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string Figure(int value) { return Using("###,###.##", value); }

TEST(CompanyInfo, EveryFigureComesFromItsLineOfTheFile) {
  ReportShop shop;
  shop.dir.Write("VRN.CMP", CompanyFileByLines());
  shop.Type({"I", "D", F(4), "Y", "Y", F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  auto pages = Pages(shop.PrintedLines());
  ASSERT_EQ(pages.size(), 5u);
  const std::vector<std::string> company = {
      "COMPANY INFORMATION REPORT     03-15-2024   14:30:05", "",
      At40("COMPANY NAME: ", "LINE ONE SHOP"), At40("ADDRESS: ", "LINE TWO ROAD"),
      At40("CITY, ST ZIP:", "LINE THREE CITY"), At40("PHONE:", "LINE FOUR PHONE"),
      At40("SALES TAX PERCENT: ", "8.25"), At40("GST PERCENT: ", "7"),
      At40("COST OF GOODS SOLD: ", Figure(6)), At40("SALES TAX YTD: ", Figure(8)),
      At40("GST YTD:", Figure(456)), At40("DAILY SALES (incl tax): ", Figure(12)),
      At40("WEEK TO DATE SALES (incl tax): ", Figure(9)), At40("MONTH TO DATE SALES (incl tax): ", Figure(10)),
      At40("YEAR TO DATE SALES (incl tax): ", Figure(11)), At40("DAILY CASH SALES (incl tax): ", Figure(13)),
      At40("DAILY CHARGE SALES (incl tax): ", Figure(14)), At40("DAILY CARD SALES (incl tax): ", Figure(15)),
      Cols().At(15, "TAXABLE SALES").At(40, "NON-TAXABLE SALES"),
      Cols().At(1, "DAILY").At(15, Figure(16)).At(40, Figure(17)),
      Cols().At(1, "WTD").At(15, Figure(18)).At(40, Figure(19)),
      Cols().At(1, "MTD").At(15, Figure(20)).At(40, Figure(21)),
      Cols().At(1, "YTD").At(15, Figure(22)).At(40, Figure(23)), "", "", ""};
  std::vector<std::string> page1(pages[0].begin(), pages[0].begin() + long(company.size()));
  EXPECT_EQ(page1, company);
  // Salesmen 1 to 4 on the first line of four, salesman 100 last.
  EXPECT_EQ(pages[0][company.size() + 2],
            "  1       1.50      2       2.50      3       3.50      4       4.50    ");
  EXPECT_EQ(pages[0].back().substr(54), "100     100.50    ");
  // Department n: sales of the day on line 24 + 8(n - 1), its cost of goods on the next line,
  // then the week, month and year in the same pairs.
  auto dept = [](char code, int n, int offset) {
    const int first = 24 + 8 * (n - 1) + offset;
    return DeptLine(code, Figure(first), Figure(first + 2), Figure(first + 4), Figure(first + 6));
  };
  EXPECT_EQ(pages[1][4], dept('A', 1, 0));
  EXPECT_EQ(pages[1][29], dept('Z', 26, 0));
  EXPECT_EQ(pages[1][30], dept('0', 27, 0));
  EXPECT_EQ(pages[2][39], dept('9', 36, 1));
  EXPECT_EQ(pages[3][5], DeptLine('B', Figure(-1), Figure(-1), Figure(-1), Figure(-1)));
}

TEST(CompanyInfo, TotalsAreReadAfreshAtEachRun) {
  ReportShop shop;
  CompanyTotals later = ShopCompany("0");
  later.CogsTotal = " 1";
  bool rewritten = false;
  // The totals file changes after the program read it at start (at the first key of the menu).
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    if (!rewritten) shop.WriteCompany(later);
    rewritten = true;
    shop.waits.push_back(shown);
  };
  shop.Type({"I", "S", F(3), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(Trimmed(shop.AtPressEnter().RowText(3)), At40("COST OF GOODS SOLD: ", "      1.00"));
}

}  // namespace
}  // namespace vrn::report::testing
