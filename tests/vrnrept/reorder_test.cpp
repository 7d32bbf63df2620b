// The reorder report: items at, below and above their reorder point, empty reorder fields, the
// type selection, the printed and screen forms column by column and the stop key.
#include "tests/vrnrept/fixture.h"

namespace vrn::report::testing {
namespace {

const std::string kTitle = "\x0f" "ACME HARDWARE   REORDER REPORT    03-15-2024   14:30:05";
const std::string kRule = std::string(115, '=');

std::string Heading() {
  return Cols().At(1, "STOCK #").At(23, "DESCRIPTION").At(62, "QTY").At(73, "COST").At(84, "REORD")
      .At(94, "TL COST").At(103, "VENDOR");
}

// A printed line: quantity, cost, reorder quantity and order cost end in 64, 76, 88 and 100.
std::string Printed(const std::string& stock, const std::string& desc, const std::string& qty,
                    const std::string& cost, const std::string& reord, const std::string& total,
                    const std::string& vendor) {
  return Cols().At(1, Stock(stock)).At(23, FieldText(desc, 30)).EndAt(64, qty).EndAt(76, cost)
      .EndAt(88, reord).EndAt(100, total).At(103, FieldText(vendor, 10));
}

const std::string k100 = Printed("100", "NAILS 1LB", "-3.00", "0.40", "0.00", "0.00", "FASTEN");
const std::string kB200 = Printed("B200", "PAINT BRUSH", "5.00", "2.25", "12.00", "27.00", "BRUSHCO");
const std::string kC300 = Printed("C300", "GLUE", "0.00", "7.00", "4.00", "28.00", "STIX");

TEST(Reorder, PrintedListsItemsDueInStockOrder) {
  ReportShop shop;
  shop.Type({"R", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  // "100": empty reorder point and quantity below it, empty reorder quantity costs nothing;
  // "B200" at its point; "C300" empty point with 0 on hand. A050, A100 and the blank one are above.
  std::vector<std::string> expected = {kTitle, "", Heading(), kRule, k100, kB200, kC300, kRule,
                                       "TOTAL COST OF ORDERS:      55.00", "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(kB200.size(), 112u);
}

// One item at a time: whether it is due, from its quantity on hand and reorder point.
struct DueCase {
  const char* qty;
  const char* point;
  bool listed;
};

TEST(Reorder, DueWhenQuantityAtOrBelowThePoint) {
  const DueCase cases[] = {
      {" 5", " 5", true},    // at the point
      {" 6", " 5", false},   // above it
      {" 4", " 5", true},    // below it
      {" 0", "", true},      // empty point counts as 0
      {"-1", "", true},
      {" 1", "", false},     // positive quantity over an empty point
      {"", "", true},        // both empty: 0 <= 0
  };
  for (const auto& c : cases) {
    ReportShop shop;
    ShopItem it = StandardItems()[0];
    it.QtyOnHand = c.qty;
    it.ReorderPoint = c.point;
    shop.WriteItems({it});
    shop.Type({"R", "D", F(4), kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu());
    EXPECT_EQ(shop.PrintedLines().size(), c.listed ? 8u : 7u) << "qty '" << c.qty << "' point '" << c.point << "'";
  }
}

TEST(Reorder, TypeSelectionAndTotalOfTheListedOnly) {
  ReportShop shop;
  shop.Type({"R", "S", F(4), "C1", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", Heading(), kRule, k100, kC300, kRule,
                                       "TOTAL COST OF ORDERS:      28.00", "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);  // the summary form is the same as the detailed one
}

TEST(Reorder, PrintedProgressShowsEveryRecordWalked) {
  ReportShop shop;
  std::vector<std::string> shown;
  Screen during;
  shop.display.on_poll = [&](int n, const Screen& scr) {
    shown.push_back(Trimmed(scr.Text(10, 53, 20)));
    if (n == 2) during = scr;
  };
  shop.Type({"R", "D", F(4), "B", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  // The stock number is shown before the look at the keyboard.
  std::vector<std::string> expected = {"", "100", "A050", "A100", "B200", "C300"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(during.Text(10, 27, 26), "NOW PRINTING INVENTORY #: ");
  EXPECT_EQ(during.Text(25, 33, 15), "Press S to stop");
}

TEST(Reorder, PrintedStopKeepsTheRecordInHand) {
  ReportShop shop;
  shop.display.poll_keys[5] = "S";  // B200 in hand
  shop.Type({"R", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", Heading(), kRule, k100, kB200, kRule,
                                       "TOTAL COST OF ORDERS:      27.00", "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(shop.display.polls, 5);
}

TEST(Reorder, ScreenShowsTwoRowsAnItem) {
  ReportShop shop;
  shop.Type({"R", "D", F(3), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(1), Cols().At(1, "STOCK #").At(23, "DESCRIPTION").At(62, "QTY").At(73, "COST").str());
  EXPECT_EQ(row(2), "     REORD     TL COST  VENDOR");
  EXPECT_EQ(row(3), std::string(79, '='));
  EXPECT_EQ(row(4), Cols().At(1, Stock("100")).At(23, FieldText("NAILS 1LB", 30)).EndAt(64, "-3.00").EndAt(76, "0.40").str());
  EXPECT_EQ(row(5), Cols().EndAt(10, "0.00").EndAt(22, "0.00").At(25, "FASTEN").str());
  EXPECT_EQ(row(6), Cols().At(1, Stock("B200")).At(23, FieldText("PAINT BRUSH", 30)).EndAt(64, "5.00").EndAt(76, "2.25").str());
  EXPECT_EQ(row(7), Cols().EndAt(10, "12.00").EndAt(22, "27.00").At(25, "BRUSHCO").str());
  EXPECT_EQ(row(9), Cols().EndAt(10, "4.00").EndAt(22, "28.00").At(25, "STIX").str());
  EXPECT_EQ(row(10), std::string(79, '='));
  EXPECT_EQ(row(11), "TOTAL COST OF ORDERS:      55.00");
  EXPECT_EQ(scr.Text(25, 24, 34), "Press P to pause/resume, S to stop");
}

TEST(Reorder, ScreenStopEndsAfterTheRecordInHand) {
  ReportShop shop;
  shop.display.poll_keys[2] = "S";  // "100" in hand; "q" resumes
  shop.Type({"R", "D", kEnter, kEnter, "q", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  EXPECT_EQ(scr.Text(4, 1, 3), "100");
  EXPECT_EQ(Trimmed(scr.RowText(7)), "TOTAL COST OF ORDERS:       0.00");
}

TEST(Reorder, NothingDueGivesTheFrameAndZero) {
  ReportShop shop;
  shop.Type({"R", "D", F(4), "Z", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", Heading(), kRule, kRule,
                                       "TOTAL COST OF ORDERS:       0.00", "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
}

}  // namespace
}  // namespace vrn::report::testing
