// The column builder shared by the ticket, its history record and the reports.
#include "vrninc/columns.h"

#include <gtest/gtest.h>

namespace vrn {
namespace {

TEST(Columns, PiecesStartAtTheirColumns) {
  struct Case {
    const char* name;
    std::string line;
    std::string want;
  };
  const Case cases[] = {
      // The gap before a column is blanks; column 1 is the first character.
      {"gap", Columns().At(1, "QTY").At(14, "STOCK #").Text(), "QTY          STOCK #"},
      // A piece reaching past the next column is followed directly, never cut or overwritten.
      {"overrun", Columns().At(1, "%1,234,567.00").At(12, "A").Text(), "%1,234,567.00A"},
      // A column below 1 (a centred line wider than the page) follows what is there.
      {"below_one", Columns().At(0, "AB").At(-3, "C").Text(), "ABC"},
      {"add_blanks", Columns().Add("A").Blanks(2).Add("B").At(3, "C").Text(), "A  BC"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.want) << c.name;
}

// A line built at the end of a block counts its columns from its own start.
TEST(Columns, ALineBuiltIntoABlockCountsFromItsStart) {
  std::string block = "FIRST\r\n";
  Columns(block).At(3, "X").At(6, "Y");
  EXPECT_EQ(block, "FIRST\r\n  X  Y");
}

}  // namespace
}  // namespace vrn
