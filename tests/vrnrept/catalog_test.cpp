// The catalog on the printer and on the screen: type selections "A", "1", "A1", ENTER and "ALL"
// typed by hand, both detail levels, the progress line of every record walked, the stop key.
#include "tests/vrnrept/fixture.h"

namespace vrn::report::testing {
namespace {

const std::string kTitle = "\x0f" "ACME HARDWARE  CATALOG REPORT  03-15-2024  14:30:05";

std::string DetailedHeading() {
  return Cols().At(1, "STOCK #").At(23, "DESCRIPTION").At(55, "UNITS").At(69, "PRICE1").At(81, "PRICE2")
      .At(93, "PRICE3").At(105, "PRICE4");
}

// Printed detailed lines: prices end in columns 74, 86, 98 and 110.
std::string Detailed(const std::string& stock, const std::string& desc, const std::string& unit,
                     const std::string& p1, const std::string& p2, const std::string& p3,
                     const std::string& p4) {
  return Cols().At(1, Stock(stock)).At(23, FieldText(desc, 30)).At(56, FieldText(unit, 3))
      .EndAt(74, p1).EndAt(86, p2).EndAt(98, p3).EndAt(110, p4);
}

const std::string kBlankItem = Detailed("", "NO STOCK NUMBER", "EA", "5.00", "5.00", "5.00", "5.00");
const std::string kA050 = Detailed("A050", "TABLE SAW", "EA", "1,234.50", "1,200.00", "1,150.00", "1,100.00");
const std::string kA100 = Detailed("A100", "HAMMER", "EA", "12.95", "11.50", "10.75", "9.99");
const std::string k100 = Detailed("100", "NAILS 1LB", "LB", "1.25", "1.10", "1.00", "0.90");

TEST(Catalog, PrintedDetailedTypeAListsTypeAInStockOrder) {
  ReportShop shop;
  shop.Type({"C", "D", F(4), "A", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  std::vector<std::string> expected = {kTitle, "", DetailedHeading(), std::string(110, '='),
                                       kBlankItem, kA050, kA100, "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
  // Guards a missing line end after the closing bytes.
  EXPECT_EQ(shop.fakes.printer.bytes.substr(shop.fakes.printer.bytes.size() - 4), "\x12\x0c\r\n");
}

TEST(Catalog, PrintedSummaryEndsEachLineAfterPrice1) {
  ReportShop shop;
  shop.Type({"C", "S", F(4), "1", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  std::string line = Cols().At(1, Stock("100")).At(23, FieldText("NAILS 1LB", 30)).At(56, "LB ").EndAt(74, "1.25");
  std::vector<std::string> expected = {
      kTitle, "", Cols().At(1, "STOCK #").At(23, "DESCRIPTION").At(55, "UNITS").At(69, "PRICE1"),
      std::string(110, '='), line, "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(line.size(), 74u);
}

// Selections: which stock numbers are printed, in index order.
struct SelectionCase {
  const char* typed;  // keys at the type question (nullptr: ENTER alone)
  std::vector<std::string> printed;
};

TEST(Catalog, TypeSelectionTestsEveryCharacter) {
  const SelectionCase cases[] = {
      {"A1", {kBlankItem, k100, kA050, kA100}},  // two types, stock-number order kept
      {nullptr, {kBlankItem, k100, kA050, kA100,  // ENTER: every type
                 Detailed("B200", "PAINT BRUSH", "EA", "4.50", "4.25", "4.00", "3.75"),
                 Detailed("C300", "GLUE", "TUB", "9.99", "9.50", "9.00", "8.50")}},
      {"ALL", {kBlankItem, k100, kA050, kA100,  // "ALL" typed by hand: every type, not A and L
               Detailed("B200", "PAINT BRUSH", "EA", "4.50", "4.25", "4.00", "3.75"),
               Detailed("C300", "GLUE", "TUB", "9.99", "9.50", "9.00", "8.50")}},
      {"X Y", {}},  // a blank in the selection lets a blank type through: none here
      {"Z", {}},    // no such type: frame only
  };
  for (const auto& c : cases) {
    ReportShop shop;
    if (c.typed)
      shop.Type({"C", "D", F(4), c.typed, kEnter, F(1)});
    else
      shop.Type({"C", "D", F(4), kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    std::vector<std::string> lines = shop.PrintedLines();
    ASSERT_GE(lines.size(), 5u);
    std::vector<std::string> body(lines.begin() + 4, lines.end() - 1);
    EXPECT_EQ(body, c.printed) << (c.typed ? c.typed : "ENTER");
  }
}

TEST(Catalog, BlankInTheSelectionListsItemsWithoutAType) {
  // An item stored with a blank type: a selection with a blank in it lets it through.
  std::vector<ShopItem> items = StandardItems();
  items[1].Dept = "";  // "B200"
  const std::pair<const char*, size_t> cases[] = {{"X Y", 1u}, {"XY", 0u}, {"B", 0u}};
  for (const auto& [typed, listed] : cases) {
    ReportShop shop;
    shop.WriteItems(items);
    shop.Type({"C", "S", F(4), typed, kEnter, F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    std::vector<std::string> lines = shop.PrintedLines();
    ASSERT_EQ(lines.size(), 5u + listed) << typed;
    if (listed) {
      EXPECT_EQ(lines[4].substr(0, 20), Stock("B200")) << typed;
    }
  }
}

TEST(Catalog, ProgressShowsEveryStockNumberWalked) {
  ReportShop shop;
  std::vector<std::string> shown;  // row 10 from column 41 at each look between records
  shop.display.on_poll = [&](int, const Screen& scr) { shown.push_back(Trimmed(scr.Text(10, 41, 20))); };
  shop.Type({"C", "D", F(4), "1", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  // A look is taken before a record is shown, so each look sees the record before it.
  std::vector<std::string> expected = {"", "", "100", "A050", "A100", "B200"};
  EXPECT_EQ(shown, expected);
}

TEST(Catalog, PrintedFramesTheProgressAndStopHint) {
  ReportShop shop;
  Screen during;
  shop.display.on_poll = [&](int n, const Screen& scr) { if (n == 3) during = scr; };
  shop.Type({"C", "D", F(4), "A", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(during.Text(10, 20, 21), "PRINTING INVENTORY # ");
  EXPECT_EQ(during.Text(10, 41, 20), Stock("100"));
  EXPECT_EQ(during.Text(25, 28, 25), "Press S to stop printing.");
  // The type question stays above the progress line.
  EXPECT_EQ(during.Text(5, 16, 49), "Enter inventory types (A-Z,0-9 or ENTER for all):");
}

TEST(Catalog, StopKeyPrintsTheRecordInHandThenCloses) {
  ReportShop shop;
  shop.display.poll_keys[4] = "s";  // the look before "A100", the fourth record walked
  shop.Type({"C", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", DetailedHeading(), std::string(110, '='),
                                       kBlankItem, k100, kA050, kA100, "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
  EXPECT_EQ(shop.display.polls, 4);  // no record was read after the stop
}

TEST(Catalog, OtherKeysAreIgnoredWhilePrinting) {
  ReportShop shop;
  shop.display.poll_keys[2] = "P";
  shop.display.poll_keys[3] = "x";
  shop.Type({"C", "S", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.PrintedLines().size(), 4u + 6u + 1u);
}

TEST(Catalog, ScreenDetailedShowsThreeRowsAnItem) {
  ReportShop shop;
  shop.Type({"C", "D", kEnter, "A1", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(1), Cols().At(1, "STOCK #").At(23, "DESCRIPTION").At(55, "UNITS").At(69, "PRICE1").str());
  EXPECT_EQ(row(2), Cols().At(7, "PRICE2").At(19, "PRICE3").At(31, "PRICE4").str());
  EXPECT_EQ(row(3), std::string(79, '='));
  // Row 1 of an item: stock, description, unit, price 1 ending in column 74.
  EXPECT_EQ(row(4), Trimmed(Cols().At(1, Stock("")).At(23, "NO STOCK NUMBER").At(56, "EA").EndAt(74, "5.00").str()));
  EXPECT_EQ(row(5), Cols().EndAt(12, "5.00").EndAt(24, "5.00").EndAt(36, "5.00").str());
  EXPECT_EQ(row(6), std::string(79, '-'));
  EXPECT_EQ(row(7), Cols().At(1, Stock("100")).At(23, FieldText("NAILS 1LB", 30)).At(56, "LB ").EndAt(74, "1.25").str());
  EXPECT_EQ(row(8), Cols().EndAt(12, "1.10").EndAt(24, "1.00").EndAt(36, "0.90").str());
  EXPECT_EQ(row(10), Cols().At(1, Stock("A050")).At(23, FieldText("TABLE SAW", 30)).At(56, "EA ").EndAt(74, "1,234.50").str());
  EXPECT_EQ(row(13), Cols().At(1, Stock("A100")).At(23, FieldText("HAMMER", 30)).At(56, "EA ").EndAt(74, "12.95").str());
  EXPECT_EQ(row(15), std::string(79, '-'));
  EXPECT_EQ(row(16), "");
  EXPECT_EQ(scr.Text(25, 27, 28), "P to pause/resume  S to stop");
  EXPECT_EQ(scr.Text(24, 29, 24), "Press ENTER to continue.");
  EXPECT_EQ(shop.fakes.printer.bytes, "");  // the screen form prints nothing
}

TEST(Catalog, ScreenSummaryShowsTwoRowsAnItem) {
  ReportShop shop;
  shop.Type({"C", "S", F(3), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(2), std::string(79, '='));  // no price 2 to 4 heading
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), Trimmed(Cols().At(1, Stock("")).At(23, "NO STOCK NUMBER").At(56, "EA").EndAt(74, "5.00").str()));
  EXPECT_EQ(row(5), std::string(79, '-'));
  EXPECT_EQ(row(6), Cols().At(1, Stock("100")).At(23, FieldText("NAILS 1LB", 30)).At(56, "LB ").EndAt(74, "1.25").str());
  EXPECT_EQ(row(14), Cols().At(1, Stock("C300")).At(23, FieldText("GLUE", 30)).At(56, "TUB").EndAt(74, "9.99").str());
  EXPECT_EQ(row(15), std::string(79, '-'));
}

TEST(Catalog, ScreenListScrollsInsideRows4To22) {
  ReportShop shop;
  std::vector<ShopItem> many;
  for (int i = 1; i <= 12; ++i) {
    ShopItem it = StandardItems()[0];
    it.StockNo = "S" + std::to_string(100 + i);
    many.push_back(it);
  }
  shop.WriteItems(many);
  shop.Type({"C", "D", kEnter, kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  Screen scr = shop.AtPressEnter();
  // 36 rows of list in a 19-row window: headings stay, the last item's rows end above row 22.
  EXPECT_EQ(Trimmed(scr.RowText(1)).substr(0, 7), "STOCK #");
  EXPECT_EQ(Trimmed(scr.RowText(3)), std::string(79, '='));
  EXPECT_EQ(scr.Text(19, 1, 4), "S112");
  EXPECT_EQ(Trimmed(scr.RowText(21)), std::string(79, '-'));
  EXPECT_EQ(Trimmed(scr.RowText(22)), "");
  EXPECT_EQ(scr.Text(25, 27, 28), "P to pause/resume  S to stop");
}

TEST(Catalog, EmptyInventoryPrintsTheFrameOnly) {
  ReportShop shop;
  shop.dir.Write("VRN.DAT", "");
  shop.dir.Write("VRN.ISM", "");
  shop.Type({"C", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  std::vector<std::string> expected = {kTitle, "", DetailedHeading(), std::string(110, '='), "\x12\x0c"};
  EXPECT_EQ(shop.PrintedLines(), expected);
}

TEST(Catalog, TypeQuestionKeys) {
  // F1 leaves for the menu without listing; F2 to F6 beep and ask again without clearing.
  ReportShop shop;
  shop.Type({"C", "D", F(4), F(2), F(5), F(1), F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.fakes.printer.bytes, "");
  EXPECT_EQ(shop.Bells(), 2);
}

}  // namespace
}  // namespace vrn::report::testing

namespace vrn::report::testing {
namespace {

TEST(InventoryWalk, ListsWhatTheIndexPointsAt) {
  // An index out of step with "VRN.DAT": records in the order given, one twice, one past the
  // end of the file (a blank record); records 1, 2, 3 in a row are read as a run.
  ReportShop shop;
  std::string ism;
  for (const char* n : {" 1", " 2", " 3", " 2", " 7"}) {
    InventoryIndexEntry e;
    e.IndexKey = Stock("K");
    e.IndexRecNo = n;
    ism += e.Encode();
  }
  shop.dir.Write("VRN.ISM", ism);
  shop.Type({"C", "S", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  auto line = [](const std::string& stock, const std::string& desc, const std::string& unit,
                 const std::string& p1) {
    return Cols().At(1, Stock(stock)).At(23, FieldText(desc, 30)).At(56, FieldText(unit, 3)).EndAt(74, p1).str();
  };
  std::vector<std::string> lines = shop.PrintedLines();
  std::vector<std::string> body(lines.begin() + 4, lines.end() - 1);
  std::vector<std::string> expected = {line("A100", "HAMMER", "EA", "12.95"), line("B200", "PAINT BRUSH", "EA", "4.50"),
                                       line("100", "NAILS 1LB", "LB", "1.25"), line("B200", "PAINT BRUSH", "EA", "4.50"),
                                       line("", "", "", "0.00")};
  EXPECT_EQ(body, expected);
}

}  // namespace
}  // namespace vrn::report::testing
