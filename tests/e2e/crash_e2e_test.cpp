// The real programs killed (SIGKILL, as a power cut) in the middle of a step, on a real terminal
// (tmux): the file layer's test hook VRN_TEST_KILL_AT_WRITE kills the program at a chosen write,
// a layaway payment in the layaway program and a cash sale in the ticket program.
// The program started again shows the repair line and the books are whole: the step stored in
// full when its journal was complete, not at all when the kill tore the journal itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/company_file.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/e2e/widget_sale.h"
#include "tests/support/shop_files.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

std::string Ledger(const std::string& tag, const std::string& amount) {
  return FieldText(tag, 10) + FieldText(amount, 10);
}

const std::string kMenu = "ZOVARIC LAYAWAY SYSTEM vH.3";

// A shop with layaway 1001 (106.50 due) in "LAYAWAY.DAT" and a ledger link.
void LayawayShop(Shop& shop) {
  const std::string dir = shop.path();
  shop.ColourFile("N");
  CompanyTotals c = LetterheadCompany();
  c.CashDaily = " 20";
  WriteCompanyTotals(c);
  std::filesystem::copy_file(std::string(LAYAWAY_FIXTURES) + "/registered/LAYAWAY.CLI",
                             dir + "/LAYAWAY.CLI");
  shop.dir.Write("LAYAWAY.DAT", FieldText(" 1001", 10) + FieldText(" 106.5", 10) + "03-15-2024");
  std::filesystem::create_directory(dir + "/LEDGER");
  shop.dir.Write("LEDGER/VRNLED.DAT", Ledger("TAX", " 6.5") + Ledger("SALES", " 100") +
                                          Ledger("CHARGE", " 106.5") + Ledger("CASH", " 20"));
}

// The program's environment in the shop at the clock; with kill_path, the program kills itself at
// its first write to a file whose path holds that text.
Env KillEnv(const Shop& shop, const std::string& clock, const std::string& kill_path) {
  Env env = ShopEnv(shop, clock, {{"VRN_PRINTER", "PRINTER.OUT"}, {"VRN_LEDGER", "LEDGER"}});
  if (!kill_path.empty()) {
    env.emplace_back("VRN_TEST_KILL_AT_WRITE", "1");
    env.emplace_back("VRN_TEST_KILL_PATH", kill_path);
  }
  return env;
}
Env LayawayEnv(const Shop& shop, const std::string& kill_path) {
  return KillEnv(shop, "03-20-2024 10:00:00", kill_path);
}

// Pays 50 on layaway 1001 from the menu.
void PayFifty(TmuxRun& run) {
  run.Keys({"E"});
  ASSERT_TRUE(run.WaitFor("TICKET #:")) << run.Screen();
  run.Keys({"-l", "1001"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("AMOUNT DUE:     106.50")) << run.Screen();
  run.Keys({"-l", "50"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter next due date (MM-DD-YYYY)")) << run.Screen();
  run.Keys({"-l", "04202024"});
}

struct KillCase {
  const char* name;
  const char* kill_path;  // the first write to a file whose path holds this kills the program
  const char* repair;     // the line shown at the next start
  bool stored;            // the payment is in the books after the repair
};

TEST(CrashOnTerminal, LayawayPaymentKilledAtAWriteIsRepairedAtTheNextStart) {
  VRN_NEED("LAYAWAY");
  const KillCase cases[] = {
      // Killed while putting the payment into "LAYAWAY.DAT": the journal was complete.
      {"after the journal", "LAYAWAY.DAT",
       "REPAIRED: INTERRUPTED PAYMENT OF 50.00 ON LAYAWAY 1001 NOW STORED IN FULL.", true},
      // Killed while writing the journal itself: half a journal, the payment never happened.
      {"in the journal", "VRN.JNL", "REPAIRED: INTERRUPTED PAYMENT OF 50.00 ON LAYAWAY 1001 NOT STORED AT ALL.",
       false},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    LayawayShop(shop);
    const std::string dat = shop.dir.Read("LAYAWAY.DAT"), cli = shop.dir.Read("LAYAWAY.CLI");
    const std::string cmp = shop.dir.Read("VRN.CMP"), ledger = shop.dir.Read("LEDGER/VRNLED.DAT");
    {
      TmuxRun run(shop.path(), Program("LAYAWAY"), LayawayEnv(shop, c.kill_path));
      ASSERT_TRUE(run.Started());
      ASSERT_TRUE(run.WaitFor(kMenu)) << run.Screen();
      PayFifty(run);
      ASSERT_TRUE(run.WaitFor("EXIT=137")) << run.Screen();  // killed by SIGKILL
    }
    EXPECT_TRUE(std::filesystem::exists(shop.path() + "/VRN.JNL"));
    EXPECT_FALSE(shop.MainRan());

    TmuxRun again(shop.path(), Program("LAYAWAY"), LayawayEnv(shop, ""));
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitFor(c.repair)) << again.Screen();
    again.Keys({"Enter"});
    ASSERT_TRUE(again.WaitFor(kMenu)) << again.Screen();
    again.Keys({"Q"});
    ASSERT_TRUE(again.WaitFor("EXIT=0")) << again.Screen();
    EXPECT_FALSE(std::filesystem::exists(shop.path() + "/VRN.JNL"));

    CompanyTotals after;
    ReadCompanyTotals(after);
    if (c.stored) {
      EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"),
                dat + FieldText("1001", 10) + FieldText("-50", 10) + "03-20-2024");
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI").substr(133, 20), "04-20-202403-20-2024");
      EXPECT_EQ(after.CashDaily, " 70");
      EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT"), Ledger("TAX", " 6.5") + Ledger("SALES", " 100") +
                                                         Ledger("CHARGE", " 56.5") + Ledger("CASH", " 70"));
    } else {
      EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), dat);
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), cli);
      EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp);
      EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT"), ledger);
    }
  }
}

// A shop with one widget "100" at 10.00, ten on hand, and a ledger folder.
void SaleShop(Shop& shop) {
  shop.ColourFile("N");
  CompanyTotals c = LetterheadCompany();
  c.SalesTaxPercent = "6.5";
  c.LastTicketNo = " 1000";
  c.HistoryMode = "Y";
  c.TicketFormat = 1;
  WriteCompanyTotals(c);
  testing::WriteItems(shop.dir, {{"100", "WIDGET BLUE", " 10", " 1.5", " 10", "", "", "", "", "A"}});
  testing::WriteClients(shop.dir);
  shop.dir.Write("VRN.TKT", "THANK YOU\r\n");
  std::filesystem::create_directory(shop.path() + "/LEDGER");
}

Env SaleEnv(const Shop& shop, const std::string& kill_path) {
  return KillEnv(shop, "03-15-2024 14:30:05", kill_path);
}

// A cash sale of one widget, printed; the recording follows the second-copy question.
void SellOneWidget(TmuxRun& run) {
  ASSERT_NO_FATAL_FAILURE(TypeOneWidgetSale(run));
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("SECOND COPY (Y/N)?")) << run.Screen();
  run.Keys({"N"});
}

TEST(CrashOnTerminal, SaleKilledAtAWriteIsRecordedInFullOrNotAtAll) {
  VRN_NEED("VRNTKT");
  const KillCase cases[] = {
      // Killed while the sale's items go into "VRN.DAT": the journal was complete.
      {"after the journal", "VRN.DAT", "REPAIRED: INTERRUPTED SALE OF TICKET 1001 NOW STORED IN FULL.", true},
      // Killed while the journal was written: a sale that failed at the printer.
      {"in the journal", "VRN.JNL", "REPAIRED: INTERRUPTED SALE OF TICKET 1001 NOT STORED AT ALL.", false},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    SaleShop(shop);
    const std::string cmp = shop.dir.Read("VRN.CMP"), dat = shop.dir.Read("VRN.DAT");
    {
      TmuxRun run(shop.path(), Program("VRNTKT"), SaleEnv(shop, c.kill_path));
      ASSERT_NO_FATAL_FAILURE(SellOneWidget(run));
      ASSERT_TRUE(run.WaitFor("EXIT=137")) << run.Screen();
    }
    // Printed first, recorded after: the ticket is on the printer either way.
    EXPECT_NE(shop.dir.Read("PRINTER.OUT").find("TICKET #:  1001"), std::string::npos);

    TmuxRun again(shop.path(), Program("VRNTKT"), SaleEnv(shop, ""));
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitFor(c.repair)) << again.Screen();
    again.Keys({"Enter"});
    ASSERT_TRUE(again.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << again.Screen();
    again.Keys({"Q"});
    ASSERT_TRUE(again.WaitFor("EXIT=0")) << again.Screen();
    EXPECT_FALSE(std::filesystem::exists(shop.path() + "/VRN.JNL"));

    CompanyTotals after;
    ReadCompanyTotals(after);
    const bool history = std::filesystem::exists(shop.path() + "/VRN.HST");
    if (c.stored) {
      EXPECT_EQ(after.LastTicketNo, " 1001");
      EXPECT_EQ(after.CashDaily, " 10.65");
      EXPECT_EQ(InventoryRecord::Decode(shop.dir.Read("VRN.DAT")).QtyOnHand, FieldText(" 9", 10));
      ASSERT_TRUE(history);
      EXPECT_NE(shop.dir.Read("VRN.HST").find("TICKET #:  1001"), std::string::npos);
      EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT").substr(3 * 20 + 10, 10), FieldText(" 10.65", 10));
    } else {
      // Nothing of the sale: the next ticket takes the number 1001 again.
      EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp);
      EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat);
      EXPECT_TRUE(!history || shop.dir.Read("VRN.HST").empty());
      EXPECT_FALSE(std::filesystem::exists(shop.path() + "/LEDGER/VRNLED.DAT") &&
                   !shop.dir.Read("LEDGER/VRNLED.DAT").empty());
    }
  }
}

}  // namespace
}  // namespace vrn::e2e
