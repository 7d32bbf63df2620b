// A two-line ticket typed into VRNTKT on a real terminal (tmux): a stocked item at price level 2
// and a special item, the totals with sales tax and GST read off the screen, then the ticket
// dropped with F1 and "Y" and the program left with "Q". Nothing of the ticket is stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/company_file.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/shop_files.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

using testing::Cols;

// Row n (from 1) of what the pane shows, trailing blanks removed.
std::string PaneRow(const std::string& screen, int n) {
  std::istringstream in(screen);
  std::string line;
  for (int row = 1; std::getline(in, line); ++row)
    if (row == n) break;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

void MakeShop(Shop& shop) {
  shop.ColourFile("Y");
  CompanyTotals c;
  c.CompanyName = "E2E HARDWARE";
  c.SalesTaxPercent = "6.5";
  c.LastTicketNo = " 1000";
  c.QuickEntry = "N";
  c.HistoryMode = "Y";
  c.TicketFormat = 1;
  c.GstPercent = "7";
  c.GstRegNo = "R99";
  WriteCompanyTotals(c);

  // The sold counters are left blank.
  testing::WriteItems(shop.dir, {{"100", "WIDGET BLUE", " 10", " 1.5", " 10", " 8", "", "", "", "A", ""},
                                 {"200", "GADGET", " 10", " 1.5", " 10", " 4.5", "", "", "", "A", ""}});
  testing::WriteClients(shop.dir);
}

TEST(TicketOnTerminal, TwoLinesAndTheirTotals) {
  VRN_NEED("VRNTKT");
  Shop shop;
  MakeShop(shop);
  const std::string company = shop.dir.Read("VRN.CMP");
  const std::string inventory = shop.dir.Read("VRN.DAT");
  const std::string dir = shop.path();
  TmuxRun run(dir, Program("VRNTKT"),
              ShopEnv(shop, "03-15-2024 14:30:05", {{"VRN_PRINTER", "PRINTER.OUT"}, {"VRN_LEDGER", "LEDGER"}}));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();

  // Header: card, salesman 12, no client.
  run.Keys({"3", "1", "2", "Enter"});
  ASSERT_TRUE(run.WaitFor("CLIENT NUMBER/NAME/CODES")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter Stock #")) << run.Screen();

  // Line 1: two widgets at price level 2 (8.00), taxable.
  run.Keys({"-l", "100"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("DESCRIPTION")) << run.Screen();
  run.Keys({"Enter", "2", "Enter", "2", "Enter"});
  ASSERT_TRUE(run.WaitFor("    8.000")) << run.Screen();  // the price at the tax flag
  run.Keys({"Y"});
  ASSERT_TRUE(run.WaitFor("WIDGET BLUE")) << run.Screen();

  // Line 2: a special item, department B, three at 1.25, cost 0.50, not taxable.
  run.Keys({"S", "Enter"});
  ASSERT_TRUE(run.WaitFor("DEPARTMENT")) << run.Screen();
  run.Keys({"B"});
  run.Keys({"-l", "BOLT"});
  run.Keys({"Enter", "3", "Enter"});
  run.Keys({"-l", "1.25"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ENTER COGS (IF ANY)")) << run.Screen();
  run.Keys({"-l", ".5"});
  run.Keys({"Enter", "N"});
  ASSERT_TRUE(run.WaitFor("BOLT")) << run.Screen();

  // Enter alone ends the items: the totals scroll in under the lines.
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, or PRINT")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("   TOTAL")) << run.Screen();
  const std::string screen = run.Screen();
  EXPECT_EQ(PaneRow(screen, 14), Cols({{1, "WIDGET BLUE"}, {23, "      2.00"}, {36, "      8.00"},
                                       {55, "Y"}, {61, "     16.00"}}))
      << screen;
  EXPECT_EQ(PaneRow(screen, 15), Cols({{1, "BOLT"}, {23, "      3.00"}, {36, "      1.25"},
                                       {55, "N"}, {61, "      3.75"}}))
      << screen;
  EXPECT_EQ(PaneRow(screen, 16), "          ----------") << screen;
  EXPECT_EQ(PaneRow(screen, 17), "SUBTOTAL       19.75") << screen;
  EXPECT_EQ(PaneRow(screen, 18), "SALESTAX        1.04") << screen;
  EXPECT_EQ(PaneRow(screen, 19), "GST             1.12") << screen;
  EXPECT_EQ(PaneRow(screen, 20), "   TOTAL       21.91") << screen;

  // Back to the items, drop the ticket, leave.
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("Enter Stock #")) << run.Screen();
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("PRESS Y TO CONFIRM")) << run.Screen();
  run.Keys({"Y"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  EXPECT_TRUE(shop.MainRan());

  // A dropped ticket stores nothing.
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), company);
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), inventory);
  EXPECT_FALSE(std::filesystem::exists(dir + "/VRN.HST"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/PRINTER.OUT"));
}

}  // namespace
}  // namespace vrn::e2e
