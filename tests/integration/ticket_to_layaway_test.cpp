// A charge ticket registered as a layaway by the ticket program, then merged, paid and paid off
// by the layaway program in the same shop: the two programs agree on every byte between them.
#include <gtest/gtest.h>

#include "layaway/layaway.h"
#include "layaway/layaway_files.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

// Runs the layaway program over the shop in the current directory with the given keys, until it
// leaves through the main system program.
void RunLayaway(std::initializer_list<std::string> keys, vrn::testing::FakeDevices& fakes) {
  vrn::testing::ScriptedDisplay display(Keys(keys));
  Console con(display);
  Session s(con, fakes.devices());
  EXPECT_THROW(layaway::RunLayawayProgram(s), vrn::testing::MainSystemStarted);
  EXPECT_EQ(display.KeysLeft(), 0u);
}

TEST(TicketToLayaway, RegisteredChargeIsMergedPaidAndPaidOff) {
  TicketShop shop;
  shop.dir.Write("LAYAWAY.EXE", "");
  // A charge ticket for a new client, one line of item 1 at price level 1, registered with its
  // first payment due on 04-15-2024.
  shop.Type(Keys({"2", "7", kEnter, "ANN LEE", kEnter, "9 PINE ST", kEnter, "DECATUR IL 62521", kEnter,
                  "2175550123"}) +
            Keys({"100", kEnter, kEnter, "2", kEnter, "1", kEnter, kEnter, kEnter}) +
            Keys({F(4), kEnter, "N", "Y", "04152024", kEnter, "Q"}));
  bool left = false;
  try {
    RunTicketProgram(shop.s);
  } catch (const vrn::testing::MainSystemStarted&) {
    left = true;
  }
  ASSERT_TRUE(left) << shop.Question() << "\n" << shop.Dump();
  const std::string total = CompanyOnDisk().ChargeDaily;
  const double owed = NumValue(total);
  ASSERT_GT(owed, 10);
  ASSERT_TRUE(FileExists("LAYAWAY.TMP"));

  // First start of the layaway program: the pending entry is taken in; a payment of 10.
  vrn::testing::FakeDevices fakes;
  RunLayaway({"E", "1001", kEnter, "10", kEnter, "05152024", "Q"}, fakes);
  std::string dat = shop.dir.Read("LAYAWAY.DAT");
  ASSERT_EQ(dat.size(), 60u);
  EXPECT_EQ(dat.substr(0, 30), FieldText(" 1001", 10) + FieldText(total, 10) + "03-15-2024");
  EXPECT_EQ(NumValue(dat.substr(30, 10)), 1001);
  EXPECT_EQ(NumValue(dat.substr(40, 10)), -10);
  EXPECT_FALSE(FileExists("LAYAWAY.TMP") && !shop.dir.Read("LAYAWAY.TMP").empty());
  std::string cli = shop.dir.Read("LAYAWAY.CLI");
  EXPECT_EQ(cli.substr(30, 7), "ANN LEE");
  EXPECT_EQ(cli.substr(133, 10), "05-15-2024");  // next due date
  EXPECT_EQ(cli.substr(143, 10), "03-15-2024");  // last payment
  // The payment reached the printer with the ticket's client on it.
  EXPECT_NE(fakes.printer.bytes.find("ANN LEE"), std::string::npos);

  // Second start: nothing pending is taken in twice; the rest is paid off, no date is asked.
  vrn::testing::FakeDevices fakes2;
  const std::string rest = NumText(RoundCentsValue(owed - 10));
  RunLayaway({"E", "1001", kEnter, rest.substr(1), kEnter, "Q"}, fakes2);
  dat = shop.dir.Read("LAYAWAY.DAT");
  ASSERT_EQ(dat.size(), 90u) << "the opening entry was merged once only";
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI").substr(133, 10), "XX-XX-XXXX");
  // The daily cash total holds both payments on top of the ticket's own figures.
  EXPECT_EQ(NumValue(CompanyOnDisk().CashDaily), NumValue(RoundCents(owed)));
}

}  // namespace
}  // namespace vrn::ticket::testing
