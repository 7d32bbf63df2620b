// The menu's maintenance and back office screens beside a running counter. The counter holds the
// run lock as a ticket program does and records its sales through the ticket program's own
// recording code; the screens run from the menu on scripted keys with the real run lock. Each case
// makes one change "meanwhile" (a sale, a deletion, a stock number taken, ...) between the screen
// showing its records and the save (at a key or while the list prints), and states the files the
// save must leave: those the change meanwhile left, with only the user's change put over them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/journal.h"
#include "tests/support/text_lines.h"
#include "tests/vrntkt/completion_fixture.h"
#include "tests/vrntkt/counters_sales.h"
#include "vrn/commands.h"
#include "vrn/maint/maint.h"
#include "vrn/menu/menu.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrntkt/program.h"
#include "vrntkt/recording.h"

namespace vrn::menu::testing {
namespace {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;
using Files = std::map<std::string, std::string>;
using ticket::testing::TicketShop;
using ticket::testing::operator+;  // keys of one run, then another

// ---- What happens meanwhile ------------------------------------------------------------------

// The counter's standard sale (two of item 100, one of item 200 taken back, client 1, cash),
// recorded as the ticket program records it: number taken, then the sale's step.
void Sell(TicketShop& shop) {
  ReadCompanyTotals(shop.s.cmp);
  shop.p.t = ticket::Ticket{};
  ticket::testing::FillStandardTicket(shop.p);
  ticket::TakeTicketNumber(shop.p);
  ticket::RecordSale(shop.p);
}

void Store(const std::function<std::string(maint::PlannedChange&)>& plan) {
  ReadingStep step;
  maint::PlannedChange c;
  ASSERT_EQ(plan(c), "");
  maint::Apply(c);
}
void DeleteItem100() {
  Store([](maint::PlannedChange& c) { return maint::PlanItemDelete("100", c); });
}
void AddItem555() {
  InventoryRecord r = InventoryRecord::Decode("");
  r.StockNo = "555";
  r.Description = "TAKEN MEANWHILE";
  r.Dept = "A";
  Store([&](maint::PlannedChange& c) { return maint::PlanItemAdd(r, c); });
}
void RenumberItem100() {
  Store([](maint::PlannedChange& c) {
    auto item = maint::FindItem("100");
    InventoryRecord r = item->rec;
    r.StockNo = "777";
    return maint::PlanItemChange(*item, r, c);
  });
}
void AddItem100Again() {
  DeleteItem100();
  InventoryRecord r = InventoryRecord::Decode("");
  r.StockNo = "100";
  r.Description = "ADDED AGAIN";
  r.Dept = "A";
  Store([&](maint::PlannedChange& c) { return maint::PlanItemAdd(r, c); });
}
void DeleteClient1() {
  Store([](maint::PlannedChange& c) { return maint::PlanClientDelete(1, c); });
}
void ChangeFooter() { ticket::testing::WritePath(kFooterFile, "ANOTHER FOOTER\r\n"); }

// ---- The files expected ------------------------------------------------------------------------

// Record n (from 1) of a record file's bytes changed by f.
template <typename Rec>
void ChangeRecord(std::string& bytes, int n, const std::function<void(Rec&)>& f) {
  const size_t at = size_t(n - 1) * Rec::kLength;
  Rec r = Rec::Decode(std::string_view(bytes).substr(at, Rec::kLength));
  f(r);
  bytes.replace(at, Rec::kLength, r.Encode());
}
void Item1(Files& files, const std::function<void(InventoryRecord&)>& f) { ChangeRecord(files["VRN.DAT"], 1, f); }
void Client1(Files& files, const std::function<void(ClientRecord&)>& f) { ChangeRecord(files["VRN.CLI"], 1, f); }
// Line n (from 1) of "VRN.CMP".
void CompanyLine(Files& files, size_t n, const std::string& line) {
  std::vector<std::string> lines = vrn::testing::Lines(files["VRN.CMP"]);
  lines.at(n - 1) = line;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  files["VRN.CMP"] = text;
}
std::string OnHand(const Files& files) {
  return InventoryRecord::Decode(std::string_view(files.at("VRN.DAT")).substr(0, InventoryRecord::kLength)).QtyOnHand;
}

struct BesideCase {
  const char* name;
  std::vector<std::string> keys;  // from the main menu, which "Q" then leaves
  std::string at;                 // the key before which the change meanwhile is made; "" while printing
  void (*meanwhile)(TicketShop&);
  // The files the save leaves, from those the change meanwhile left; none: those, as they were
  // (the save refused).
  std::function<void(Files&)> saved;
  const char* shown;    // what a screen said
  const char* on_hand;  // item 100's quantity on hand at the end ("" not looked at)
};
void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

void SellAt(TicketShop& shop) { Sell(shop); }
void DeleteAt(TicketShop&) { DeleteItem100(); }
void AddAt(TicketShop&) { AddItem555(); }
void FooterAt(TicketShop&) { ChangeFooter(); }
void ClientGoneAt(TicketShop&) { DeleteClient1(); }
void RenumberAt(TicketShop&) { RenumberItem100(); }
void AddAgainAt(TicketShop&) { AddItem100Again(); }

const std::vector<std::string> kChangeItem = Keys({"M", "I", "100", kEnter});  // its form, at the stock number
const std::string kQuit = "Q";

const BesideCase kCases[] = {
    // The description changed, a sale meanwhile: the on hand is the shown 10 less the 2 sold, the
    // sold counters those of the sale, the description the user's (the record shown was written
    // back whole, and the sale's on hand with it).
    {"description_over_a_sale", kChangeItem + Keys({kEnter, "BLUE WIDGET", kEnter, F(6), F(1), F(1)}), F(6),
     SellAt, [](Files& f) { Item1(f, [](InventoryRecord& r) { r.Description = "BLUE WIDGET"; }); },
     "SAVED: ITEM 100: DESCRIPTION", " 8"},
    // The on hand itself changed (a count typed): the user's figure, the sale's counters.
    {"on_hand_over_a_sale", kChangeItem + Keys({kEnter, kEnter, "50", kEnter, F(6), F(1), F(1)}), F(6), SellAt,
     [](Files& f) { Item1(f, [](InventoryRecord& r) { r.QtyOnHand = " 50"; }); }, "SAVED: ITEM 100: QTY_ON_HAND",
     " 50"},
    // The item deleted meanwhile: refused, nothing written.
    {"change_of_a_deleted_item", kChangeItem + Keys({kEnter, "BLUE WIDGET", kEnter, F(6), F(1), F(1)}), F(6),
     DeleteAt, nullptr, "ITEM \"100\" WAS DELETED MEANWHILE; NOTHING WAS CHANGED", ""},
    // The item given another stock number, or deleted and added again at another record,
    // meanwhile: refused with what happened, the other record left as it is.
    {"change_of_a_renumbered_item", kChangeItem + Keys({kEnter, "BLUE WIDGET", kEnter, F(6), F(1), F(1)}), F(6),
     RenumberAt, nullptr, "ITEM \"100\" GOT THE STOCK NUMBER \"777\" MEANWHILE; FIND IT AGAIN", ""},
    {"change_of_an_item_added_again", kChangeItem + Keys({kEnter, "BLUE WIDGET", kEnter, F(6), F(1), F(1)}), F(6),
     AddAgainAt, nullptr, "ITEM \"100\" WAS DELETED AND ADDED AGAIN MEANWHILE; FIND IT AGAIN", ""},
    // The new stock number taken meanwhile: refused.
    {"stock_number_taken", kChangeItem + Keys({"555", kEnter, F(6), F(1), F(1)}), F(6), AddAt, nullptr,
     "THE STOCK NUMBER \"555\" IS IN USE ALREADY", ""},
    // A new item whose stock number another program added meanwhile: refused.
    {"add_of_a_taken_stock_number",
     Keys({"M", "A", "555", kEnter, "FILE", kEnter, std::string(8, '\r'), "C", F(6), F(1), F(1)}), F(6), AddAt,
     nullptr, "THE STOCK NUMBER \"555\" IS IN USE ALREADY", ""},
    // Deleting an item deleted meanwhile says so.
    {"delete_of_a_deleted_item", Keys({"M", "D", "100", kEnter, "Y", F(1), F(1)}), "Y", DeleteAt, nullptr,
     "ITEM \"100\" WAS DELETED MEANWHILE", ""},
    // A client's address changed, the client's purchase meanwhile: the purchases stay.
    {"client_over_a_sale", Keys({"M", "C", "1", kEnter, kEnter, "9 OAK ST", kEnter, F(6), F(1), F(1)}), F(6),
     SellAt, [](Files& f) { Client1(f, [](ClientRecord& r) { r.ClientAddress = "9 OAK ST"; }); },
     "SAVED: CLIENT 1: ADDRESS", ""},
    // The client deleted meanwhile: refused, nothing written.
    {"change_of_a_deleted_client", Keys({"M", "C", "1", kEnter, kEnter, "9 OAK ST", kEnter, F(6), F(1), F(1)}), F(6),
     ClientGoneAt, nullptr, "CLIENT 1 WAS DELETED MEANWHILE; NOTHING WAS CHANGED", ""},
    // Receiving: the sale made while the list prints; 5 received onto the 8 left.
    {"receive_while_printing", Keys({"M", "R", "100", kEnter, "5", kEnter, kEnter, F(6), F(1)}), "", SellAt,
     [](Files& f) { Item1(f, [](InventoryRecord& r) { r.QtyOnHand = " 13"; }); }, "RECEIVED 1 LINES", " 13"},
    // The item deleted while its receiving list prints: the printed list is void and the screen
    // says so, rather than only that nothing was saved.
    {"receive_of_an_item_deleted_while_printing",
     Keys({"M", "R", "100", kEnter, "5", kEnter, kEnter, F(6), F(1), F(1)}), "", DeleteAt, nullptr,
     "LIST NOT SAVED (THROW IT AWAY): THE STOCK NUMBER \"100\" IS NOT IN THE INVENTORY", ""},
    // A stock take sets what was counted; the sale's counters stay.
    {"count_while_printing", Keys({"M", "S", "100", kEnter, "7", kEnter, F(6), F(1)}), "", SellAt,
     [](Files& f) { Item1(f, [](InventoryRecord& r) { r.QtyOnHand = " 7"; }); }, "COUNTED 1 LINES", " 7"},
    // A price change answered after a sale: the new prices over the record as the sale left it.
    {"prices_over_a_sale", Keys({"M", "P", "I", "100", kEnter, "10", kEnter, "Y", F(1), F(1)}), "Y", SellAt,
     [](Files& f) {
       Item1(f, [](InventoryRecord& r) {
         r.Price1 = " 11";
         r.Price2 = " 8.8";
         r.Price3 = " 8.25";
         r.Price4 = " 6.6";
       });
     },
     "SAVED THE NEW PRICES OF 1 ITEMS", " 8"},
    // The settings screen: the name changed, the sale's totals in "VRN.CMP" stay.
    {"settings_over_a_sale", Keys({"M", "T", "NEW NAME", kEnter, F(6), F(1)}), F(6), SellAt,
     [](Files& f) { CompanyLine(f, 1, "NEW NAME"); }, "SAVED THE SETTINGS", ""},
    // The footer changed meanwhile by another program: one text, refused rather than merged.
    {"footer_changed", Keys({"M", "F", "HELLO", F(6), F(1), F(1)}), F(6), FooterAt, nullptr,
     "THE FOOTER WAS CHANGED MEANWHILE", ""},
};

// The shop with its counter running, and the menu run beside it.
class BesideTest : public ::testing::Test {
 protected:
  TicketShop shop;  // the counter and the shop's files
  ProgramLock counter;      // the counter's run lock, as a ticket program holds it
  vrn::testing::FakeDevices dev;

  void SetUp() override { ASSERT_TRUE(counter.Acquire(ShopUser::kTicket)); }

  // The menu on keys, meanwhile made once just before the key at is first read ("": at the
  // first write of the printer). No key is waited for and no line printed with the step lock
  // held. What the screens showed.
  std::vector<std::string> RunMenu(const std::vector<std::string>& keys, const std::string& at,
                                   const std::function<void()>& meanwhile) {
    vrn::testing::ScriptedDisplay display(keys);
    display.Add({kQuit});
    std::vector<std::string> shown;
    bool made = false;
    auto make = [&] {
      if (made) return;
      made = true;
      meanwhile();
    };
    display.on_key = [&](const Screen& sc, const std::string& next) {
      EXPECT_FALSE(StepLock::Held()) << "a key waited for under the step lock";
      shown.push_back(sc.Dump());
      if (!at.empty() && next == at) make();
    };
    dev.printer.on_write = [&](std::string_view) {
      EXPECT_FALSE(StepLock::Held()) << "a list printed under the step lock";
      if (at.empty()) make();
    };
    Console con(display);
    Session s(con, dev.devices());
    menu::RunMenu(
        s, [] { return ProgramLock::Hold(false, ShopUser::kCommand); },
        [](const std::vector<std::string>& args, shop::ShopContext& ctx) { return RunCommand(args, ctx).exit_code; });
    EXPECT_TRUE(made) << "the change meanwhile was never made";
    EXPECT_EQ(display.KeysLeft(), 0u);
    return shown;
  }
};

class Beside : public BesideTest, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(Beside, TheSaveTakesTheFilesAsTheyAreThen) {
  const BesideCase& c = GetParam();
  const std::string dir = shop.dir.path();
  Files expected;
  const std::vector<std::string> shown = RunMenu(c.keys, c.at, [&] {
    c.meanwhile(shop);
    expected = ticket::testing::Files(dir);
  });
  bool said = false;
  for (const std::string& d : shown) said = said || d.find(c.shown) != std::string::npos;
  EXPECT_TRUE(said) << c.shown << "\n" << (shown.empty() ? "" : shown.back());
  if (c.saved) c.saved(expected);
  const Files after = ticket::testing::Files(dir);
  for (const auto& [name, bytes] : expected) EXPECT_EQ(after.count(name) ? after.at(name) : "(none)", bytes) << name;
  EXPECT_EQ(after.size(), expected.size());
  if (*c.on_hand) {
    EXPECT_EQ(Trimmed(OnHand(after)), c.on_hand);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Beside, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The end of day from the back office beside the counter: a sale recorded after the day's
// figures were shown and before the close was confirmed is in what the close counted, printed
// and cleared, not lost between the two; the week keeps it.
TEST_F(BesideTest, ACloseTakesTheSaleMadeWhileTheDayWasShown) {
  CompanyTotals before, sold;
  ReadCompanyTotals(before);
  const std::vector<std::string> shown = RunMenu(Keys({"B", "E", "500", kEnter, kEnter, "Y", F(1)}), "Y", [&] {
    Sell(shop);
    ReadCompanyTotals(sold);
  });
  ASSERT_GT(NumValue(sold.CashDaily), NumValue(before.CashDaily));
  char cash[32];
  std::snprintf(cash, sizeof cash, "%.2f", NumValue(sold.CashDaily));
  const std::string& report = dev.printer.bytes;
  const size_t at = report.find("EXPECTED IN THE DRAWER:");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_EQ(shop::Trim(report.substr(at + 23, report.find('\r', at) - at - 23)), cash) << report;
  bool said = false;
  for (const std::string& d : shown) said = said || d.find(std::string("Cash expected ") + cash) != std::string::npos;
  EXPECT_TRUE(said) << (shown.empty() ? "" : shown.back());
  CompanyTotals after;
  ReadCompanyTotals(after);
  EXPECT_EQ(after.CashDaily, " 0");
  EXPECT_EQ(after.SalesDaily, " 0");
  EXPECT_EQ(after.SalesWTD, sold.SalesWTD);
}

}  // namespace
}  // namespace vrn::menu::testing
