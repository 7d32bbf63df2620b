// Line item entry: stocked and special items, price levels against amounts, the last price text
// as the next default, quick entry, the department question, the "QTY < 0" warning, return
// lines, dropped lines, the blinking captions and the scrolling item area.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "fixture.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

const std::vector<std::string> kToItems = CashHeaderNoClient();
// Stocked "100" (WIDGET BLUE, prices 10 / 8 / 7.5 / 6, cost 1.5), quantity 1, level 1, taxable.
const std::vector<std::string> kWidget = OneWidget();
// A special item in department B priced 3 (no cost typed).
const std::vector<std::string> kSpecialAt3 =
    Keys({"S", kEnter, "B", "BOLT", kEnter, "1", kEnter, "3", kEnter, kEnter, "Y"});

// The line a ticket ends up with.
struct LineCase {
  const char* name;
  bool quick;
  std::vector<std::string> keys;  // typed at the stock number prompt and after
  int lines;                      // LineCount afterwards
  // The last line's fields (trailing blanks removed from the stock number and description).
  const char* stock_no;
  const char* description;
  const char* qty;
  const char* unit_price;  // trailing blanks of a price field removed
  const char* tax;
  const char* total;
  const char* cogs;
  const char* dept;
  int bells;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

const LineCase kLineCases[] = {
    // "2" is price level 2 of a stocked item; the cost is 1.5 times the quantity, in cents.
    {"stocked_level_2", false, Keys({"100", kEnter, kEnter, "2", kEnter, "2", kEnter, "Y"}), 1,
     "100", "WIDGET BLUE", "2", " 8", "Y", " 16", " 3", "A", 0},
    // "2.00" and "02" are amounts, not levels.
    {"stocked_amount_2_00", false, Keys({"100", kEnter, kEnter, "1", kEnter, "2.00", kEnter, "N"}),
     1, "100", "WIDGET BLUE", "1", "2.00", "N", " 2", " 1.5", "A", 0},
    {"stocked_amount_02", false, Keys({"100", kEnter, kEnter, "3", kEnter, "02", kEnter, "N"}), 1,
     "100", "WIDGET BLUE", "3", "02", "N", " 6", " 4.5", "A", 0},
    // A special item: "2" is an amount; the cost is the text typed.
    {"special_priced_2", false,
     Keys({"S", kEnter, "B", "BOLT", kEnter, "3", kEnter, "2", kEnter, "1.1", kEnter, "Y"}), 1, "S",
     "BOLT", "3", "2", "Y", " 6", "1.1", "B", 0},
    {"special_without_cost", false, kSpecialAt3, 1, "S", "BOLT", "1", "3", "Y", " 3", "", "B", 0},
    // Enter alone at a stocked price after a special priced 3: level 3 of the new item.
    {"special_3_then_stocked_enter", false,
     kSpecialAt3 + Keys({"100", kEnter, kEnter, "1", kEnter, kEnter, "Y"}), 2, "100", "WIDGET BLUE",
     "1", " 7.5", "Y", " 7.5", " 1.5", "A", 0},
    // Enter alone after a stocked line: its unit price text again (10 is no level).
    {"stocked_then_stocked_enter", false,
     kWidget + Keys({"200", kEnter, kEnter, "1", kEnter, kEnter, "N"}), 2, "200", "GADGET", "1",
     " 10", "N", " 10", " 2.25", "B", 0},
    // A return line: negative quantity, negative total and cost.
    {"return_line", false, Keys({"100", kEnter, kEnter, "-1", kEnter, "1", kEnter, "Y"}), 1, "100",
     "WIDGET BLUE", "-1", " 10", "Y", "-10", "-1.5", "A", 0},
    // A typed description replaces the item's.
    {"description_typed", false,
     Keys({"100", kEnter, "RED WIDGET", kEnter, "1", kEnter, "1", kEnter, "Y"}), 1, "100",
     "RED WIDGET", "1", " 10", "Y", " 10", " 1.5", "A", 0},
    // Quick entry: the stock number and Enter at the tax flag ("Y").
    {"quick_entry", true, Keys({"100", kEnter, kEnter}), 1, "100", "WIDGET BLUE", "1", " 10", "Y",
     " 10", " 1.5", "A", 0},
    // Quick entry, F2 at the tax flag: the price is asked (level 3), the cost still is not.
    {"quick_entry_f2_at_tax", true, Keys({"100", kEnter, F(2), "3", kEnter, "N"}), 1, "100",
     "WIDGET BLUE", "1", " 7.5", "N", " 7.5", " 1.5", "A", 0},
    // Quick entry keeps an item's own department unasked, valid or not.
    {"quick_entry_bad_department", true, Keys({"300", kEnter, kEnter}), 1, "300", "NAILS 1LB",
     "1", " 1.25", "Y", " 1.25", " .4", " ", 0},
    // Without quick entry a department outside the 36 is asked; "?" and Enter are refused.
    {"department_asked", false,
     Keys({"300", kEnter, "?", kEnter, "Z", kEnter, "4", kEnter, "1", kEnter, "N"}), 1, "300",
     "NAILS 1LB", "4", " 1.25", "N", " 5", " 1.6", "Z", 2},
    // F2 at the description goes back to the department, which is then asked.
    {"description_f2_department", false,
     Keys({"100", kEnter, F(2), "C", kEnter, "1", kEnter, "1", kEnter, "Y"}), 1, "100",
     "WIDGET BLUE", "1", " 10", "Y", " 10", " 1.5", "C", 0},
    // Enter with nothing typed: refused at an empty description, the quantity, a special price
    // and a tax flag other than Y or N.
    {"refusals", false,
     Keys({"S", kEnter, "B", kEnter, "BOLT", kEnter, kEnter, "1", kEnter, kEnter, "3", kEnter,
           kEnter, "X", "N"}),
     1, "S", "BOLT", "1", "3", "N", " 3", "", "B", 4},
    // F1 at any item question drops only the line being entered.
    {"f1_drops_only_that_line", false, kWidget + Keys({"200", kEnter, kEnter, "1", kEnter, F(1)}), 1,
     "100", "WIDGET BLUE", "1", " 10", "Y", " 10", " 1.5", "A", 0},
};

class ItemLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ItemLines, AppendsTheLine) {
  const LineCase& c = GetParam();
  ShopSettings settings;
  settings.QuickEntry = c.quick ? "Y" : "N";
  TicketShop shop(settings);
  shop.Type(kToItems + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "stock number") << shop.Dump();
  const Ticket& t = shop.p.t;
  ASSERT_EQ(t.LineCount, c.lines);
  const TicketLine& l = t.Lines[size_t(c.lines)];
  EXPECT_EQ(Trimmed(l.LineStockNo), c.stock_no);
  EXPECT_EQ(l.LineStockNo.size(), std::string(c.stock_no) == "S" ? 1u : 20u);
  EXPECT_EQ(Trimmed(l.LineDescription), c.description);
  EXPECT_EQ(l.LineQty, c.qty);
  EXPECT_EQ(Trimmed(l.LineUnitPrice), c.unit_price);  // a level gives the price field's text
  EXPECT_EQ(l.LineTaxFlag, c.tax);
  EXPECT_EQ(l.LineTotal, c.total);
  EXPECT_EQ(l.LineCogs, c.cogs);
  EXPECT_EQ(l.LineDept, c.dept);
  EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  EXPECT_TRUE(t.Lines[size_t(c.lines + 1)].LineStockNo.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ItemLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The caption of the question being asked blinks on row 11 (row 10 for the cost); the others
// are in the normal colours.
struct CaptionCase {
  const char* name;
  std::vector<std::string> keys;
  const char* question;
  int row, col;
  const char* blinking;                          // the caption at row, col
  std::vector<std::pair<int, int>> not_blinking;  // caption cells in the normal colours
};
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

const CaptionCase kCaptionCases[] = {
    {"stock_number", {}, "stock number", 11, 1, "STOCK #", {{11, 26}, {11, 36}, {11, 50}}},
    {"department", Keys({"S", kEnter}), "department", 11, 1, "DEPARTMENT      ", {{11, 26}}},
    {"description", Keys({"100", kEnter}), "description", 11, 1, "DESCRIPTION     ", {{11, 26}}},
    {"quantity", Keys({"100", kEnter, kEnter}), "quantity", 11, 26, "QTY", {{11, 36}}},
    {"price", Keys({"100", kEnter, kEnter, "1", kEnter}), "price", 11, 36, "PRLVL(OR $)",
     {{11, 26}, {11, 28}}},
    {"cogs", Keys({"S", kEnter, "B", "BOLT", kEnter, "1", kEnter, "3", kEnter}), "cogs", 10, 29,
     "ENTER COGS (IF ANY)   ", {{11, 36}, {11, 46}}},
    {"tax_flag", Keys({"100", kEnter, kEnter, "1", kEnter, "2", kEnter}), "tax flag", 11, 50,
     "TAX?(Y/N)", {{11, 36}, {11, 46}}},
    {"next_line", kWidget, "stock number", 11, 1, "STOCK #", {{11, 50}, {11, 58}}},
};

class Captions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Captions, BlinkWhileTheirQuestionIsAsked) {
  const CaptionCase& c = GetParam();
  TicketShop shop;
  shop.Type(kToItems + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  ASSERT_EQ(shop.Question(), c.question) << shop.Dump();
  std::string text = c.blinking;
  EXPECT_EQ(shop.Text(c.row, c.col, int(text.size())), text);
  for (int i = 0; i < int(text.size()); ++i) {
    const Cell& cell = shop.At(c.row, c.col + i);
    EXPECT_TRUE(cell.blink) << "column " << c.col + i;
    EXPECT_EQ(cell.fg, shop.s.colors.NormalFg);
    EXPECT_EQ(cell.bg, shop.s.colors.NormalBg);
  }
  for (auto [row, col] : c.not_blinking) EXPECT_FALSE(shop.At(row, col).blink) << row << "," << col;
}

INSTANTIATE_TEST_SUITE_P(Cases, Captions, ::testing::ValuesIn(kCaptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A quantity, price, cost or tax flag that would make a figure of the line, of the ticket or of
// a file the sale changes overflow its field is refused with the bell at its question; what the
// clerk types next is taken. Each row sets one field of the shop near its end.
struct OverflowCase {
  const char* name;
  std::function<void(TicketShop&)> shop;  // the shop before the ticket
  std::vector<std::string> header;        // keys up to the stock number prompt
  std::vector<std::string> keys;          // the line, its refused answer included
  const char* qty;
  const char* unit_price;
  const char* tax;
  const char* cogs;
  int lines;
};
void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

void Nothing(TicketShop&) {}
// An item "800" whose sold counters are full: one more sold would need an eleventh character.
void FullSoldCounters(TicketShop& shop) {
  std::vector<ShopItem> items = StandardItems();
  items.push_back({"800", "BIG SELLER", " 5000", " 1", " 2", " 2", " 2", " 2", "EA", "D", " 999999999"});
  shop.WriteItems(items);
}
// The same under quick entry, where neither quantity nor price is asked.
void FullSoldCountersQuick(TicketShop& shop) {
  FullSoldCounters(shop);
  ShopSettings quick;
  quick.QuickEntry = "Y";
  shop.WriteCompany(ShopCompany(quick));
}
// A sixth client whose purchases fill their field.
void FullClientPurchases(TicketShop& shop) {
  std::vector<ClientRecord> clients = StandardClients();
  clients.push_back(clients[0]);
  clients.back().ClientName = "BIG SPENDER";
  clients.back().ClientPurchasesYTD = " 999999999";
  shop.WriteClients(clients);
}
// Department B's cost of goods today at the most a line of "VRN.CMP" holds to the cent.
void FullDepartmentCost(TicketShop& shop) {
  CompanyTotals c = ShopCompany({});
  c.DeptTotals[1].CogsDaily = " 9999999999999.99";
  shop.WriteCompany(c);
}

const std::vector<std::string> kSpecialB = Keys({"S", kEnter, "B", "BOLT", kEnter});

const OverflowCase kOverflowCases[] = {
    // A 10-digit barcode scanned into the quantity fills the field: 10 on hand less 9999999999
    // was stored cut as "-999999998" and the sold counters as " 999999999".
    {"barcode_in_quantity", Nothing, kToItems,
     Keys({"100", kEnter, kEnter, "9999999999", "2", kEnter, "1", kEnter, "Y"}), "2", " 10", "Y", " 3", 1},
    // A quantity that fits the line but not the item's sold counters.
    {"sold_counter_full", FullSoldCounters, kToItems,
     Keys({"800", kEnter, kEnter, "1", kEnter, "-1", kEnter, "1", kEnter, "Y"}), "-1", " 2", "Y", "-1", 1},
    // Quick entry takes quantity 1 unasked: the line is refused with the bell and dropped.
    {"quick_entry_line_dropped", FullSoldCountersQuick, kToItems, Keys({"800", kEnter}), "", "", "", "", 0},
    // 2 at 500000 is a line of 1,000,000.00: the screen showed "%1,000,000.00".
    {"line_total_too_wide", Nothing, kToItems,
     Keys({"100", kEnter, kEnter, "2", kEnter, "500000", kEnter, "1", kEnter, "Y"}), "2", " 10", "Y", " 3", 1},
    // Two lines of 600000: the second would make the subtotal and total 1,200,000.00.
    {"ticket_total_too_wide", Nothing, kToItems,
     kSpecialB + Keys({"1", kEnter, "600000", kEnter, kEnter, "N"}) +
         Keys({"S", kEnter, "B", kEnter, "1", kEnter, "600000", kEnter, "1", kEnter, kEnter, "N"}),
     "1", "1", "N", "", 2},
    // 990000 fits as a line, but taxed at 6.5 % the total would be 1,054,350.00: the tax flag "Y"
    // is refused, "N" taken.
    {"tax_makes_the_total_too_wide", Nothing, kToItems,
     kSpecialB + Keys({"1", kEnter, "990000", kEnter, kEnter, "Y", "N"}), "1", "990000", "N", "", 1},
    // The client's purchases would grow past their 10 characters.
    {"client_purchases_full", FullClientPurchases, Keys({"1", "1", kEnter, "6", kEnter}),
     Keys({"100", kEnter, kEnter, "1", kEnter, "1", kEnter, "0", kEnter, "N"}), "1", "0", "N", " 1.5", 1},
    // A cost of goods the department's cost line cannot hold to the cent.
    {"department_cost_full", FullDepartmentCost, kToItems,
     kSpecialB + Keys({"1", kEnter, "3", kEnter, "1", kEnter, kEnter, "N"}), "1", "3", "N", "", 1},
};

class FieldOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(FieldOverflow, IsRefusedAtItsQuestion) {
  const OverflowCase& c = GetParam();
  TicketShop shop;
  c.shop(shop);
  shop.Type(c.header + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "stock number") << shop.Dump();
  const Ticket& t = shop.p.t;
  ASSERT_EQ(t.LineCount, c.lines);
  const TicketLine& l = t.Lines[size_t(c.lines)];
  EXPECT_EQ(l.LineQty, c.qty);
  EXPECT_EQ(Trimmed(l.LineUnitPrice), c.unit_price);
  EXPECT_EQ(l.LineTaxFlag, c.tax);
  EXPECT_EQ(l.LineCogs, c.cogs);
  EXPECT_EQ(shop.s.scr.Bells(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldOverflow, ::testing::ValuesIn(kOverflowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ledger amount at the end of its field: the taxable sales record takes no more, so a taxable
// line is refused at the tax flag; the same line not taxable goes to record 6 and is taken.
TEST(FieldOverflow, LedgerAmountFull) {
  TicketShop shop;
  LedgerDir ledger(shop.dir, true);
  std::string records(6 * 20, ' ');
  records.replace(20 + 10, 10, " 999999999");  // record 2, taxable sales
  ledger.Write(records);
  shop.Type(kToItems + Keys({"100", kEnter, kEnter, "1", kEnter, "1", kEnter, "Y", "N"}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "stock number") << shop.Dump();
  ASSERT_EQ(shop.p.t.LineCount, 1);
  EXPECT_EQ(shop.p.t.Lines[1].LineTaxFlag, "N");
  EXPECT_EQ(shop.s.scr.Bells(), 1);
}

// Items of their own: a tiny unit cost and an item without a description.
TEST(ItemLines, CostRoundingAndABlankDescription) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // after the header
    const char* description;        // LineDescription, full width
    const char* cogs;
    int bells;
  };
  const Case cases[] = {
      // 2.49 times .01 is .0249 in single precision; .49 of a cent rounds up, so .03 (the single
      // itself lies just below .0249 and was cut to .02).
      {"cost_rounded_from_its_single_text", Keys({"600", kEnter, kEnter, ".01", kEnter, "1", kEnter, "Y"}),
       "RIVET                         ", " .03", 0},
      // Enter alone keeps a description that is there, even one of blanks (it was refused).
      {"blank_description_kept", Keys({"700", kEnter, kEnter, "2", kEnter, "1", kEnter, "N"}),
       "                              ", " 3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    shop.WriteItems({{"600", "RIVET", " 500", " 2.49", " .05", " .04", " .03", " .02", "EA", "D"},
                     {"700", "", " 5", " 1.5", " 4", " 3", " 2", " 1", "EA", "D"}});
    shop.Type(kToItems + c.keys);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "stock number") << shop.Dump();
    ASSERT_EQ(shop.p.t.LineCount, 1);
    EXPECT_EQ(shop.p.t.Lines[1].LineDescription, c.description);
    EXPECT_EQ(shop.p.t.Lines[1].LineCogs, c.cogs);
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  }
}

// Row 23 shows the line as it is settled: the department and description, then the price.
TEST(LineDisplay, Row23ShowsTheLineBeingEntered) {
  TicketShop shop;
  shop.Type(kToItems + Keys({"100", kEnter, kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Text(23, 1, 2), "A ");
  EXPECT_EQ(shop.Text(11, 1, 16), std::string(16, ' '));  // the caption is blanked for the quantity

  TicketShop at_tax;
  at_tax.Type(kToItems + Keys({"100", kEnter, kEnter, "1", kEnter, "2", kEnter}));
  EXPECT_FALSE(at_tax.RunTickets());
  EXPECT_EQ(at_tax.Text(23, 3, 20), "WIDGET BLUE         ");
  EXPECT_EQ(at_tax.Text(23, 36, 9), "    8.000");  // the level 2 price, "#####.###"
}

// A quantity that takes a stocked item below zero is a bell and "QTY < 0"; entry goes on.
TEST(LineDisplay, QuantityBelowStockIsAWarningOnly) {
  struct Case {
    const char* name;
    bool quick;
    std::vector<std::string> keys;
    bool warned;
  };
  const Case cases[] = {
      {"two_of_one_on_hand", false, Keys({"200", kEnter, kEnter, "2", kEnter}), true},
      {"all_on_hand", false, Keys({"200", kEnter, kEnter, "1", kEnter}), false},
      {"special_item_never", false, Keys({"S", kEnter, "B", "BOLT", kEnter, "9", kEnter}), false},
      // Quick entry asks no quantity and makes no check.
      {"quick_entry", true, Keys({"50", kEnter}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShopSettings settings;
    settings.QuickEntry = c.quick ? "Y" : "N";
    TicketShop shop(settings);
    shop.Type(kToItems + c.keys);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), c.quick ? "tax flag" : "price");
    EXPECT_EQ(shop.Text(23, 23, 7) == "QTY < 0", c.warned);
    EXPECT_EQ(shop.s.scr.Bells(), c.warned ? 1 : 0);
  }
  TicketShop shop;
  shop.Type(kToItems + Keys({"200", kEnter, kEnter, "2", kEnter, "1", kEnter, "Y"}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.p.t.LineCount, 1);
  EXPECT_EQ(shop.p.t.Lines[1].LineQty, "2");
}

// Completed lines scroll up through rows 13 to 21; the captions and rows 22 to 24 stay.
TEST(ScrollingArea, LinesScrollThroughRows13To21) {
  ShopSettings settings;
  settings.QuickEntry = "Y";
  TicketShop shop(settings);
  const char* items[] = {"100", "200", "300", "400", "50", "100", "200", "300", "400", "50"};
  shop.Type(kToItems);
  for (const char* item : items) shop.Type({item, kEnter, kEnter});
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.p.t.LineCount, 10);
  // The newest line stands on row 20, written at its columns.
  std::string newest(80, ' ');
  auto put = [&](int col, const std::string& text) { newest.replace(size_t(col - 1), text.size(), text); };
  put(1, "SCREWS BOX");
  put(29, "1.00");  // "###,###.##" at 23
  put(42, "2.50");  // at 36
  put(55, "Y");
  put(67, "2.50");  // at 61
  EXPECT_EQ(shop.Row(20), newest);
  EXPECT_EQ(Trimmed(shop.Row(21)), "");
  // Eight earlier lines above it; the first two have scrolled out of the area.
  EXPECT_EQ(shop.Text(13, 1, 20), "NAILS 1LB           ");  // line 3 of 10
  EXPECT_EQ(shop.Text(19, 1, 20), "PAINT GALLON        ");  // line 9
  EXPECT_EQ(shop.Row(12), std::string(70, '-') + std::string(10, ' '));
  EXPECT_EQ(shop.Text(11, 26, 3), "QTY");
  EXPECT_EQ(shop.Text(24, 2, 14), "Enter Stock #,");
  EXPECT_EQ(shop.s.scr.WindowTop(), 1);
  EXPECT_EQ(shop.s.scr.WindowBottom(), 24);
}

}  // namespace
}  // namespace vrn::ticket::testing
