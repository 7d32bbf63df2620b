// The printed lists of the commands: the bytes sent to the printer, line by line, for a
// delivery, a stock take and a price change over the fixture shop.
#include "maint_fixture.h"
#include "tests/support/text_lines.h"

namespace vrn::maint::testing {
namespace {

struct ListCase {
  const char* name;
  std::vector<std::string> args;
  std::string csv;                  // in.csv, when the command reads one
  std::vector<std::string> lines;   // the lines after the title, blank line and headings
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

const ListCase kLists[] = {
    // Quantity, cost after the delivery, value at cost; the total of the values.
    {"receiving", {"receive", "in.csv"}, "stock_no,qty,cost\n100,5,\n200,2,21.5\n",
     {"100                  HAMMER                                5.00        6.10          30.50",
      "200                  SAW                                   2.00       21.50          43.00",
      std::string(90, '='),
      "TOTAL                                                                                73.50"}},
    // Counted items only, with the difference and its value at cost (a shortage is negative).
    {"stock_take", {"stock-take", "in.csv"}, "stock_no,counted\n100,10\n050,100\n",
     {"100                  HAMMER                               12.00       10.00       -2.00        6.10         -12.20",
      "050                  WASHER                              100.00      100.00        0.00        0.05           0.00",
      std::string(114, '='),
      "TOTAL" + std::string(103, ' ') + "-12.20"}},
    // Old and new prices of each item in scope, the item count at the end.
    {"price_change", {"price-change", "--dept", "A", "--percent", "10", "--yes"}, "",
     {"100                  HAMMER                         OLD       12.99       12.99        0.00        0.00",
      "                                                    NEW       14.29       14.29        0.00        0.00",
      "200                  SAW                            OLD       34.50       34.50        0.00        0.00",
      "                                                    NEW       37.95       37.95        0.00        0.00",
      std::string(103, '='),
      "ITEMS                                                       2"}},
};

class Lists : public MaintTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(Lists, GoToThePrinterAsAWideListing) {
  const ListCase& c = GetParam();
  if (!c.csv.empty()) dir.Write("in.csv", c.csv);
  CommandRun r = Run(c.args);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string& b = dev.printer.bytes;
  ASSERT_EQ(b.substr(0, 1), "\x0f");  // condensed print first
  EXPECT_EQ(b.substr(b.size() - 4), "\x12\x0c\r\n");  // condensed off, form feed
  std::vector<std::string> lines = vrn::testing::Lines(b.substr(1, b.size() - 5));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 15), "CORNER HARDWARE");
  EXPECT_NE(lines[0].find("03-15-2024  14:30:05"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "");
  std::vector<std::string> body(lines.begin() + 4, lines.end());
  EXPECT_EQ(body, c.lines);
  EXPECT_EQ(dev.printer.jobs_, 1);
}

INSTANTIATE_TEST_SUITE_P(Maint, Lists, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn::maint::testing
