// The inventory master report: the department question, the printed detailed and summary forms
// with their columns, the blank stock number (left out on paper, listed on the screen), a negative
// quantity, the stop key on paper and on the screen, and F5 at a fresh menu.
#include "tests/vrnrept/fixture.h"

namespace vrn::report::testing {
namespace {

const std::string kTitle = "\x0f" "ACME HARDWARE  INVENTORY MASTER REPORT  03-15-2024  14:30:05";
const std::string kRule = std::string(130, '=');

std::string Heading1() {
  return Cols().At(1, "STOCK#").At(22, "DESCRIPTION").At(62, "QTY").At(73, "COST").At(83, "PRICE1")
      .At(95, "PRICE2").At(107, "PRICE3").At(119, "PRICE4");
}
std::string Heading2() {
  return Cols().At(1, "VENDOR").At(13, "UNT").At(18, "DP").At(22, "LOCATION").At(36, "SOLD DTD")
      .At(48, "SOLD WTD").At(60, "SOLD MTD").At(72, "SOLD YTD").At(84, "REORD PT").At(96, "REORD QTY")
      .At(108, "TL COST");
}

// The three printed lines of an item: figures end in the columns of the layout.
std::vector<std::string> Item(const std::string& stock, const std::string& desc,
                              std::vector<std::string> line1, const std::string& vendor,
                              const std::string& unit, const std::string& dept,
                              const std::string& location, std::vector<std::string> line2) {
  Cols a;
  a.At(1, Stock(stock)).At(23, FieldText(desc, 30));
  int end = 64;
  for (const auto& f : line1) a.EndAt(end, f), end += 12;
  Cols b;
  b.At(1, FieldText(vendor, 10)).At(13, FieldText(unit, 3)).At(18, dept).At(22, FieldText(location, 10));
  end = 43;
  for (const auto& f : line2) b.EndAt(end, f), end += 12;
  return {a, b, ""};
}

const auto k100 = Item("100", "NAILS 1LB", {"-3.00", "0.40", "1.25", "1.10", "1.00", "0.90"}, "FASTEN",
                       "LB", "1", "BIN 7", {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "-1.20"});
const auto kA050 = Item("A050", "TABLE SAW", {"6.00", "1,000.50", "1,234.50", "1,200.00", "1,150.00", "1,100.00"},
                        "ACME", "EA", "A", "BACK", {"0.00", "0.00", "1.00", "2.00", "5.00", "1.00", "6,003.00"});
const auto kA100 = Item("A100", "HAMMER", {"10.00", "5.50", "12.95", "11.50", "10.75", "9.99"}, "ACME", "EA",
                        "A", "AISLE 1", {"1.00", "2.00", "3.00", "40.00", "5.00", "20.00", "55.00"});
const auto kB200 = Item("B200", "PAINT BRUSH", {"5.00", "2.25", "4.50", "4.25", "4.00", "3.75"}, "BRUSHCO",
                        "EA", "B", "AISLE 2", {"0.00", "1.00", "6.00", "18.00", "5.00", "12.00", "11.25"});
const auto kC300 = Item("C300", "GLUE", {"0.00", "7.00", "9.99", "9.50", "9.00", "8.50"}, "STIX", "TUB", "C",
                        "AISLE 3", {"0.00", "0.00", "0.00", "0.00", "0.00", "4.00", "0.00"});

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(InventoryMaster, PrintedDetailedLeavesOutTheBlankStockNumber) {
  ReportShop shop;
  shop.Type({"F", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  // Total: -1.20 + 6003 + 55 + 11.25 + 0; the blank stock number's 6.00 is not in it.
  std::vector<std::string> expected =
      Join({{kTitle, "", Heading1(), Heading2(), kRule}, k100, kA050, kA100, kB200, kC300,
            {kRule, "TOTAL COST OF INVENTORY:   6,068.05", "\x12\x0c"}});
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(Trimmed(expected[9]).size(), 115u);  // line 2 ends with the value in 104-115
}

// Summary forms and department selections: the total line printed.
struct TotalCase {
  const char* departments;  // typed at the department question; nullptr: ENTER alone
  const char* total;        // the figure after "TOTAL COST OF INVENTORY: "
};

TEST(InventoryMaster, PrintedSummaryTotalsTheSelectedDepartments) {
  const TotalCase cases[] = {
      {"A", "  6,058.00"},     // A050 and A100; the blank stock number of department A left out
      {"1", "     -1.20"},     // a negative quantity gives a negative line value
      {"ALL", "  6,058.00"},   // no keyword here: departments A and L
      {"BC", "     11.25"},
      {nullptr, "  6,068.05"},  // ENTER: all departments
      {"Q", "      0.00"},
  };
  for (const auto& c : cases) {
    ReportShop shop;
    if (c.departments)
      shop.Type({"F", "S", F(4), c.departments, kEnter, F(1)});
    else
      shop.Type({"F", "S", F(4), kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    std::vector<std::string> expected = {kTitle, "", kRule, kRule,
                                         std::string("TOTAL COST OF INVENTORY: ") + c.total, "\x12\x0c"};
    EXPECT_EQ(shop.PrintedLines(), expected) << (c.departments ? c.departments : "ENTER");
  }
}

TEST(InventoryMaster, PrintedProgressShowsListedRecordsOnly) {
  ReportShop shop;
  std::vector<std::string> shown;
  Screen during;
  shop.display.on_poll = [&](int n, const Screen& scr) {
    shown.push_back(Trimmed(scr.Text(10, 41, 20)));
    if (n == 2) during = scr;
  };
  shop.Type({"F", "S", F(4), "A", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  // Order walked: blank (left out), 100 (department 1), A050, A100, B200, C300.
  std::vector<std::string> expected = {"", "", "", "A050", "A100", "A100"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(during.Text(10, 20, 21), "PRINTING INVENTORY # ");
  EXPECT_EQ(during.Text(25, 28, 25), "Press S to stop printing.");
  EXPECT_EQ(Trimmed(during.RowText(7)), "");  // the department question was cleared away
}

TEST(InventoryMaster, PrintedStopKeepsTheRecordInHand) {
  struct StopCase {
    int look;                         // the look (record walked) that sees "S"
    std::vector<std::string> body;    // item lines printed
    const char* total;
  };
  const StopCase cases[] = {
      {3, Join({k100, kA050}), "  6,001.80"},  // A050 in hand: printed and totalled
      {1, {}, "      0.00"},                   // the blank stock number in hand: left out, still the last
  };
  for (const auto& c : cases) {
    ReportShop shop;
    shop.display.poll_keys[c.look] = "S";
    shop.Type({"F", "D", F(4), kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu());
    std::vector<std::string> expected = Join(
        {{kTitle, "", Heading1(), Heading2(), kRule}, c.body,
         {kRule, std::string("TOTAL COST OF INVENTORY: ") + c.total, "\x12\x0c"}});
    EXPECT_EQ(shop.PrintedLines(), expected) << "stop at look " << c.look;
    EXPECT_EQ(shop.display.polls, c.look);
  }
}

// Two items, so the whole screen list fits in rows 6 to 22.
void TwoItems(ReportShop& shop) {
  std::vector<ShopItem> items = StandardItems();
  shop.WriteItems({items[3], items[2]});  // blank stock number, then "100"
}

TEST(InventoryMaster, ScreenDetailedListsTheBlankStockNumber) {
  ReportShop shop;
  TwoItems(shop);
  shop.Type({"F", "D", F(3), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(1), "STOCK#                DESCRIPTION                            QTY        COST");
  EXPECT_EQ(row(2), "    PRICE1      PRICE2      PRICE3      PRICE4  VENDOR      UNT  DP  LOCATION");
  EXPECT_EQ(row(3), "  SOLD WTD    SOLD MTD    SOLD YTD    REORD PT   REORD QTY");
  EXPECT_EQ(row(4), "   TL COST");
  EXPECT_EQ(row(5), std::string(79, '='));
  // The blank stock number, department A.
  EXPECT_EQ(row(6), Trimmed(Cols().At(23, "NO STOCK NUMBER").EndAt(64, "2.00").EndAt(76, "3.00").str()));
  EXPECT_EQ(row(7), Trimmed(Cols().EndAt(10, "5.00").EndAt(22, "5.00").EndAt(34, "5.00").EndAt(46, "5.00")
                                .At(61, "EA").At(66, "A").str()));
  EXPECT_EQ(row(8), Cols().EndAt(10, "0.00").EndAt(22, "0.00").EndAt(34, "0.00").EndAt(46, "1.00").EndAt(58, "1.00").str());
  EXPECT_EQ(row(9), Cols().EndAt(10, "6.00").str());
  EXPECT_EQ(row(10), std::string(79, '-'));
  // "100": a negative quantity and its negative value.
  EXPECT_EQ(row(11), Cols().At(1, Stock("100")).At(23, FieldText("NAILS 1LB", 30)).EndAt(64, "-3.00").EndAt(76, "0.40").str());
  EXPECT_EQ(row(12), Cols().EndAt(10, "1.25").EndAt(22, "1.10").EndAt(34, "1.00").EndAt(46, "0.90")
                         .At(49, FieldText("FASTEN", 10)).At(61, "LB ").At(66, "1").At(70, "BIN 7").str());
  EXPECT_EQ(row(14), Cols().EndAt(10, "-1.20").str());
  EXPECT_EQ(row(15), std::string(79, '-'));
  EXPECT_EQ(row(16), std::string(79, '='));
  EXPECT_EQ(row(17), "TOTAL COST OF INVENTORY:       4.80");  // 6.00 - 1.20, the blank one included
  EXPECT_EQ(scr.Text(25, 27, 28), "P to pause/resume  S to stop");
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

TEST(InventoryMaster, ScreenSummaryShowsTheTotalOnly) {
  ReportShop shop;
  shop.Type({"F", "S", kEnter, "A", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(1), "  SOLD WTD    SOLD MTD    SOLD YTD    REORD PT   REORD QTY");
  EXPECT_EQ(row(2), "   TL COST");
  EXPECT_EQ(row(3), std::string(79, '='));
  EXPECT_EQ(row(6), std::string(79, '='));
  EXPECT_EQ(row(7), "TOTAL COST OF INVENTORY:   6,064.00");  // A050, A100 and the blank one
}

TEST(InventoryMaster, ScreenPauseAndStop) {
  // Any key pauses until one more key; "S" also ends the list after the record in hand.
  ReportShop shop;
  TwoItems(shop);
  shop.display.poll_keys[1] = "P";  // pauses before the first item; "x" resumes
  shop.display.poll_keys[2] = "s";  // pauses before "100", "y" resumes, "100" shown, the list ends
  int pauses = 0;
  shop.display.on_key = [&](const Screen& shown, const std::string& next) {
    shop.waits.push_back(shown);
    if (next == "x" || next == "y") ++pauses;
  };
  shop.Type({"F", "D", kEnter, kEnter, "x", "y", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  EXPECT_EQ(pauses, 2);
  Screen scr = shop.AtPressEnter();
  EXPECT_EQ(scr.Text(11, 1, 3), "100");
  EXPECT_EQ(Trimmed(scr.RowText(17)), "TOTAL COST OF INVENTORY:       4.80");
}

TEST(InventoryMaster, ScreenStopEndsAfterTheRecordInHand) {
  ReportShop shop;
  shop.display.poll_keys[3] = "S";  // A050 in hand
  shop.Type({"F", "S", kEnter, kEnter, "z", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  EXPECT_EQ(shop.display.polls, 3);
  // Blank 6.00, "100" -1.20, A050 6003.00.
  EXPECT_EQ(Trimmed(shop.AtPressEnter().RowText(7)), "TOTAL COST OF INVENTORY:   6,007.80");
}

TEST(InventoryMaster, F5AtAFreshMenuRunsTheDetailedScreenReport) {
  ReportShop shop;
  Screen question;
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    shop.waits.push_back(shown);
    if (shown.RowText(7).find("Enter the DEPARTMENTS you wish to print (ENTER FOR ALL)") !=
        std::string::npos)
      question = shown;
  };
  shop.Type({F(5), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  // The department question in its double frame over rows 5 to 11, columns 10 to 70.
  EXPECT_EQ(question.CharAt(5, 10), 201);
  EXPECT_EQ(question.CharAt(11, 70), 188);
  Screen scr = shop.AtPressEnter();
  EXPECT_EQ(scr.Text(1, 1, 6), "STOCK#");  // detailed headings
  // Six items of five rows scroll; the total of all, the blank stock number included.
  EXPECT_EQ(Trimmed(scr.RowText(21)), "TOTAL COST OF INVENTORY:   6,074.05");
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

TEST(InventoryMaster, DepartmentQuestionKeys) {
  // F2 to F6 beep and ask again; F1 returns to the menu without listing.
  ReportShop shop;
  shop.Type({"F", "D", F(4), F(2), F(6), F(1), F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.Bells(), 2);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

TEST(InventoryMaster, EmptyInventoryGivesTheFrameAndAZeroTotal) {
  ReportShop shop;
  shop.dir.Write("VRN.ISM", "");
  shop.Type({"F", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", Heading1(), Heading2(), kRule, kRule,
                                       "TOTAL COST OF INVENTORY:       0.00", "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
}

}  // namespace
}  // namespace vrn::report::testing
