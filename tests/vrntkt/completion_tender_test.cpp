// The tender screen of a cash ticket: amount due, amount tendered and change, the ways out of it,
// and the cash drawer's opening bytes on its serial port.
#include <gtest/gtest.h>

#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

// Calls to Tender are made directly on the ticket state, so the company totals are read here first
// and no keys are spent on start-up or item entry.
struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set = {}) : TicketShop(set) { ReadCompanyTotals(s.cmp); }
  // A cash ticket totalling 7.25 for a client.
  void CashTicket(const std::string& total = " 7.25") {
    // Type "1" is the cash payment that makes Tender show its screen. The client fields are filled
    // so a test can tell whether Tender emptied them.
    p.sale.PaymentType = "1";
    p.sale.Total = total;
    p.t.ClientName = "JONES HARDWARE";
    p.t.ClientAddress = "12 MAIN ST";
    p.t.ClientCityStZip = "SPRINGFIELD IL 62701";
    p.t.ClientPhone = "(217)555-0100";
  }
};

// The port and code stay text, as in the settings, so cases can pass an empty port or a fractional
// code.
ShopSettings Drawer(const std::string& enabled, const std::string& port, const std::string& code) {
  ShopSettings set;
  set.DrawerEnabled = enabled;
  set.DrawerPort = port;
  set.DrawerCode = code;
  return set;
}

TEST(Tender, ChangeIsShownAndTheDrawerOpens) {
  Shop shop(Drawer("Y", "1", "7"));
  shop.CashTicket();
  bool pause_after_change = false;
  // The hook looks at the screen when ENTER meets the pause prompt, which proves the change was
  // already displayed while the clerk was being waited for.
  shop.display.on_key = [&](const Screen& scr, const std::string& k) {
    if (k == kEnter && scr.Text(24, 29, 24) == "Press ENTER to continue.")
      pause_after_change = scr.Text(21, 29, 24) == "AMT RETURNED:       2.75";
  };
  // The first ENTER ends the amount, the second answers the pause: 10.00 - 7.25 gives 2.75 back.
  shop.Type({"10", kEnter, kEnter});
  EXPECT_EQ(Tender(shop.p), Step::NewTicket);
  EXPECT_EQ(shop.Text(17, 29, 24), "  AMOUNT DUE:       7.25");
  EXPECT_EQ(shop.Text(19, 29, 24), "AMT TENDERED:      10.00");
  EXPECT_EQ(shop.Text(21, 29, 24), "AMT RETURNED:       2.75");
  EXPECT_TRUE(pause_after_change);
  ASSERT_EQ(shop.fakes.serial.sent.size(), 1u);
  EXPECT_EQ(shop.fakes.serial.sent[0].first, 1);
  EXPECT_EQ(shop.fakes.serial.sent[0].second, std::string("\x07\r\n"));
  // A finished cash tender empties the client, so the next ticket does not start with this one's
  // name and address.
  EXPECT_EQ(shop.p.t.ClientName, "");
  EXPECT_EQ(shop.p.t.ClientAddress, "");
  EXPECT_EQ(shop.p.t.ClientCityStZip, "");
  EXPECT_EQ(shop.p.t.ClientPhone, "");
  EXPECT_EQ(shop.display.KeysLeft(), 0u);
}

TEST(Tender, LessThanDueShowsANegativeChange) {
  Shop shop;
  shop.CashTicket();
  // A short amount is accepted and not asked for again: 5.00 - 7.25 shows as -2.25.
  shop.Type({"5", kEnter, kEnter});
  Tender(shop.p);
  EXPECT_EQ(shop.Text(19, 29, 24), "AMT TENDERED:       5.00");
  EXPECT_EQ(shop.Text(21, 29, 24), "AMT RETURNED:      -2.25");
}

// Leaving the tendered amount with a key ends the ticket at once: no change, drawer or pause.
TEST(Tender, FunctionKeyOrNothingTypedEndsAtOnce) {
  // F1 on an empty field, ENTER on an empty field, and F2 after a digit, where the typed 3 is
  // dropped. The drawer is enabled in each, so an empty serial list means the early exit skipped
  // it.
  for (const auto& keys : {vrn::testing::Keys({F(1)}), vrn::testing::Keys({kEnter}),
                           vrn::testing::Keys({"3", F(2)})}) {
    Shop shop(Drawer("Y", "1", "7"));
    shop.CashTicket();
    shop.Type(keys);
    EXPECT_EQ(Tender(shop.p), Step::NewTicket);
    EXPECT_EQ(shop.display.KeysLeft(), 0u);  // no ENTER pause was waited for
    EXPECT_TRUE(shop.fakes.serial.sent.empty());
    EXPECT_EQ(Trimmed(shop.Row(21)), "");
    EXPECT_EQ(shop.Text(24, 29, 24), std::string(24, ' '));
  }
}

TEST(Tender, OnlyCashTicketsSeeTheScreen) {
  for (const char* payment : {"2", "3"}) {
    Shop shop(Drawer("Y", "1", "7"));
    shop.CashTicket();
    shop.p.sale.PaymentType = payment;
    // This text would be lost if Tender cleared the screen for a charge or card ticket. The client
    // must also survive here, unlike after a cash tender.
    shop.s.scr.PrintAt(5, 1, "EARLIER SCREEN");
    EXPECT_EQ(Tender(shop.p), Step::NewTicket);
    EXPECT_EQ(shop.Text(5, 1, 14), "EARLIER SCREEN");
    EXPECT_TRUE(shop.fakes.serial.sent.empty());
    EXPECT_EQ(shop.p.t.ClientName, "JONES HARDWARE");
  }
}

// The drawer settings: which port is opened, with which bytes, or none.
struct DrawerCase {
  const char* name;
  ShopSettings set;
  int port;           // 0: no port opened
  std::string bytes;  // sent when a port is opened
};

TEST(Tender, DrawerSettings) {
  // The code becomes one byte followed by CR LF: "26.6" rounds to 27, which is 0x1b. The zero byte
  // needs the explicit length 3, since a plain literal would end at it and give an empty string.
  const DrawerCase cases[] = {
      {"drawer on COM2", Drawer("Y", "2", "7"), 2, "\x07\r\n"},
      {"code rounded to a whole number", Drawer("Y", "1", "26.6"), 1, "\x1b\r\n"},
      {"code 0 sends a zero byte", Drawer("Y", "1", "0"), 1, std::string("\0\r\n", 3)},
      {"no drawer", Drawer("N", "1", "7"), 0, ""},
      {"drawer without a port", Drawer("Y", "", "7"), 0, ""},
      {"drawer on an unknown port", Drawer("Y", "3", "7"), 0, ""},
  };
  for (const DrawerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop(c.set);
    shop.CashTicket();
    shop.Type({"10", kEnter, kEnter});
    Tender(shop.p);
    if (c.port == 0) {
      EXPECT_TRUE(shop.fakes.serial.sent.empty());
    } else {
      // ASSERT leaves the test here, so sent[0] is not read from an empty list.
      ASSERT_EQ(shop.fakes.serial.sent.size(), 1u);
      EXPECT_EQ(shop.fakes.serial.sent[0].first, c.port);
      EXPECT_EQ(shop.fakes.serial.sent[0].second, c.bytes);
    }
  }
}

TEST(Tender, PortThatCannotBeOpenedOrACodeOutOfRangeFails) {
  {
    Shop shop(Drawer("Y", "1", "7"));
    shop.CashTicket();
    shop.fakes.serial.fail = true;
    shop.Type({"10", kEnter, kEnter});
    EXPECT_THROW(Tender(shop.p), Failure);
  }
  {
    // 256 is one more than a byte can hold, and the failure must come before anything is sent.
    Shop shop(Drawer("Y", "1", "256"));
    shop.CashTicket();
    shop.Type({"10", kEnter, kEnter});
    EXPECT_THROW(Tender(shop.p), Failure);
    EXPECT_TRUE(shop.fakes.serial.sent.empty());
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
