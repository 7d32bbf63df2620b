// The inventory list of the stock number prompt: the search by description, pages of 20 with
// "Press C to continue, S to stop", the stop key during the listing and at the pause, F1 at the
// search, and the ticket screen put back character for character.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <vector>

#include "fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

const std::vector<std::string> kToItems = CashHeaderNoClient();
const std::vector<std::string> kWidget = OneWidget();
const std::vector<std::string> kOpenList = kToItems + kWidget + Keys({"I", kEnter});

// Stock numbers A01 to A50 (written in reverse record order; the index gives the order). The
// descriptions hold "WIDG" in capitals, except A05, A15, A25, A35 and A45 in small letters:
// 45 items match "WIDG". Item "100" (first in the index) is the ticket's line.
std::vector<ShopItem> FiftyItems() {
  std::vector<ShopItem> items;
  for (int n = 50; n >= 1; --n) {
    char stock[8], desc[32];
    std::snprintf(stock, sizeof stock, "A%02d", n);
    std::snprintf(desc, sizeof desc, n % 10 == 5 ? "blue widget %02d" : "BLUE WIDGET %02d", n);
    items.push_back({stock, desc, " " + std::to_string(n), " 1", " 1234.5", " 2", " 3", " 4", "EA", "A"});
  }
  items.push_back({"100", "SPROCKET", " 10", " 1.5", " 10", " 8", " 7.5", " 6", "EA", "A"});
  return items;
}

// The stock numbers listed on rows 1 to 23, in order.
std::vector<std::string> Listed(const TicketShop& shop) {
  std::vector<std::string> out;
  for (int row = 1; row <= 23; ++row) {
    std::string stock = Trimmed(shop.Text(row, 1, 20));
    if (!stock.empty()) out.push_back(stock);
  }
  return out;
}

std::vector<std::string> Stocks(std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) {
    char stock[8];
    std::snprintf(stock, sizeof stock, "A%02d", n);
    out.push_back(stock);
  }
  return out;
}

// Pages of the search "WIDG": what each pause shows.
struct PageCase {
  const char* name;
  std::vector<std::string> keys;  // after the search text
  const char* waits_at;
  std::vector<std::string> listed;
  int bells;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

const PageCase kPageCases[] = {
    // The first 20 matches in stock-number order; the pause comes before the 21st is examined.
    {"first_page", {}, "page pause",
     Stocks({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22}), 0},
    // "C" shows the next 20, on a cleared screen.
    {"second_page", Keys({"C"}), "page pause",
     Stocks({23, 24, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43, 44}), 0},
    // After the 45th the final pause; "c" counts as "C".
    {"last_page", Keys({"c", "C"}), "enter pause", Stocks({46, 47, 48, 49, 50}), 0},
    // Another key at the pause: a bell and the pause again.
    {"other_key_at_pause", Keys({"X", kEnter}), "page pause",
     Stocks({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22}), 2},
    // "S" at the pause: the screen is cleared, nothing more is listed, the final pause follows.
    {"stop_at_pause", Keys({"S"}), "enter pause", {}, 0},
    {"lower_s_at_second_pause", Keys({"C", "s"}), "enter pause", {}, 0},
};

class ListPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(ListPages, ShowTwentyMatchesAPage) {
  const PageCase& c = GetParam();
  TicketShop shop;
  shop.WriteItems(FiftyItems());
  shop.Type(kOpenList + Keys({"WIDG", kEnter}) + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), c.waits_at) << shop.Dump();
  EXPECT_EQ(Listed(shop), c.listed) << shop.Dump();
  EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  if (std::string(c.waits_at) == "page pause") {
    EXPECT_EQ(shop.Text(25, 26, 30), "Press C to continue, S to stop");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListPages, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A listed line: stock number, description, quantity on hand, unit and first price; 76 long.
TEST(InventoryList, LineLayout) {
  TicketShop shop;
  shop.WriteItems(FiftyItems());
  shop.Type(kOpenList + Keys({"WIDGET 07", kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "enter pause");
  EXPECT_EQ(shop.Row(1), FieldText("A07", 20) + " " + FieldText("BLUE WIDGET 07", 30) +
                             "     7.00 EA  $  1,234.50" + std::string(4, ' '));
  EXPECT_EQ(Trimmed(shop.Row(2)), "");
}

// Enter alone lists every item, the small-letter descriptions included.
TEST(InventoryList, EnterAloneListsEverything) {
  TicketShop shop;
  shop.WriteItems(FiftyItems());
  shop.Type(kOpenList + Keys({kEnter, "C", "C"}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "enter pause");
  EXPECT_EQ(Listed(shop), Stocks({40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));  // 20, 20, 11
}

// The keyboard is looked at before each item: "S" or "s" ends the list at once (the item in
// hand is not listed); other keys are dropped.
TEST(InventoryList, StopKeyDuringTheListing) {
  struct Case {
    const char* name;
    std::map<int, std::string> poll_keys;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      // One look per index entry; entry 1 is "100", entry n + 1 is A0n.
      {"s_at_a06", {{7, "S"}}, Stocks({1, 2, 3, 4})},
      {"lower_s_at_a03", {{4, "s"}}, Stocks({1, 2})},
      {"other_keys_dropped", {{2, "X"}, {3, "C"}, {13, "S"}}, Stocks({1, 2, 3, 4, 6, 7, 8, 9, 10, 11})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    shop.WriteItems(FiftyItems());
    shop.display.poll_keys = c.poll_keys;
    shop.Type(kOpenList + Keys({"WIDG", kEnter}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "enter pause");
    EXPECT_EQ(Listed(shop), c.listed);
  }
}

// The ticket screen comes back character for character after the list, "WORKING..." gone;
// F1 at the search lists nothing; F2 to F6 there are a bell and the question again.
TEST(InventoryList, PutsTheTicketScreenBack) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // from the search question to the stock number prompt
    int bells;
  };
  const Case cases[] = {
      {"after_a_full_list", Keys({"WIDG", kEnter, "C", "C", kEnter}), 0},
      {"stopped_at_a_pause", Keys({"WIDG", kEnter, "S", kEnter}), 0},
      {"f1_at_the_search", Keys({F(1), kEnter}), 0},
      {"f2_then_f1", Keys({F(2), F(1), kEnter}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    shop.WriteItems(FiftyItems());
    Screen before;  // the ticket screen as "I" was ended with Enter
    int keys_read = 0;
    const int enter_after_i = int(kOpenList.size());
    shop.display.on_key = [&](const Screen& scr, const std::string&) {
      if (++keys_read == enter_after_i) before = scr;
    };
    shop.Type(kOpenList + c.keys);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "stock number");
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    for (int row = 1; row <= 25; ++row) {
      if (row == 23) continue;
      EXPECT_EQ(shop.Row(row), before.RowText(row)) << "row " << row << "\n" << shop.Dump();
    }
    // Row 23: "WORKING..." is gone under the empty field of the prompt asked again.
    EXPECT_EQ(shop.Text(23, 1, 20), std::string(20, char(176)));
    EXPECT_EQ(shop.Text(23, 21, 60), before.Text(23, 21, 60));
    EXPECT_EQ(shop.p.t.LineCount, 1);
    EXPECT_TRUE(shop.s.files.File(DataFiles::kIndex).IsOpen());
  }
}

// The final pause, and what the screen shows behind it.
TEST(InventoryList, FinalPauseAfterF1AndAnEmptyIndex) {
  {
    TicketShop shop;
    shop.Type(kOpenList + Keys({F(1)}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "enter pause");
    // Nothing listed: the search question is still on the screen.
    EXPECT_EQ(shop.Text(1, 15, 10), "Enter DESC");
    for (int row = 3; row <= 23; ++row) EXPECT_EQ(Trimmed(shop.Row(row)), "") << row;
    EXPECT_EQ(Trimmed(shop.Row(25)), "");  // the key bar is blanked for the pause
  }
  {
    TicketShop shop;
    shop.WriteItems({});
    shop.Type(kToItems + Keys({"I", kEnter, "WIDG", kEnter}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "enter pause");
    EXPECT_EQ(Listed(shop), std::vector<std::string>{});
  }
}

// The search prompt is centred on row 1 of a cleared screen.
TEST(InventoryList, SearchQuestion) {
  TicketShop shop;
  shop.Type(kOpenList);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "search");
  EXPECT_EQ(shop.Text(1, 15, 50), "Enter DESCRIPTION search string or ENTER for all: ");
  EXPECT_EQ(Trimmed(shop.Row(23)), "");  // the screen was cleared
}

}  // namespace
}  // namespace vrn::ticket::testing
