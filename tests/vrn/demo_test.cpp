// "VRN demo DIR": a shop the programs can work in at once (items in several departments, some
// to reorder, clients, a state table, no GST, a footer, colour), and a second run that only opens
// it again.
#include <set>

#include "platform/testing/fakes.h"
#include "shop_fixture.h"
#include "numtext/numtext.h"
#include "toolkit/colors.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::shop::testing {
namespace {

class DemoTest : public ShopTest {};

TEST_F(DemoTest, MakesAShopTheProgramsRead) {
  CommandRun r = Run({"demo", "shop"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.run_menu);
  // The command left the current directory in the new shop, where the menu opens.
  EXPECT_EQ(std::filesystem::current_path().filename(), "shop");

  CompanyTotals t;
  ReadCompanyTotals(t);
  EXPECT_GT(NumValue(t.TaxStates[0].TaxStatePercent), 0);  // the state table is in use
  EXPECT_EQ(t.GstRate, 0);
  EXPECT_EQ(t.TicketFormat, 1);
  EXPECT_EQ(NumValue(t.LastTicketNo), 0);

  vrn::testing::FakeDevices fake;
  vrn::testing::ScriptedDisplay display;
  Console console(display);
  ProgramValues s(console, fake.devices());
  EXPECT_EQ(ReadColorFile(s), "Y");

  std::string footer = Read("VRN.TKT");
  EXPECT_GE(std::count(footer.begin(), footer.end(), '\n'), 2);
  EXPECT_EQ(footer.substr(footer.size() - 2), "\r\n");

  DataFiles files;
  OpenFiles inventory = files.OpenInventoryFiles();
  EXPECT_GE(files.InventoryCount, 200);
  EXPECT_LE(files.InventoryCount, 500);
  EXPECT_EQ(files.IndexCount, files.InventoryCount);
  std::set<std::string> departments;
  int to_reorder = 0;
  for (int64_t n = 1; n <= files.InventoryCount; ++n) {
    InventoryRecord item = files.ReadInventory(n);
    departments.insert(item.Dept);
    EXPECT_NE(DeptNumber(item.Dept[0]), 0) << n;
    EXPECT_GT(NumValue(item.Price1), NumValue(item.Cost)) << n;
    if (NumValue(item.QtyOnHand) <= NumValue(item.ReorderPoint)) ++to_reorder;
    StockSearch found;
    FindStockNo(files, Trimmed(item.StockNo), found);
    ASSERT_TRUE(found.StockFound) << item.StockNo;
    EXPECT_EQ(found.StockRecNo, n);
  }
  EXPECT_GE(departments.size(), 6u);
  EXPECT_GT(to_reorder, 5);
  EXPECT_LT(to_reorder, files.InventoryCount / 3);
  OpenFiles clients = files.OpenClientFile();
  EXPECT_GE(files.ClientCount, 24);
  for (int64_t n = 1; n <= files.ClientCount; ++n) {
    ClientRecord c = files.ReadClient(n);
    EXPECT_FALSE(Trimmed(c.ClientName).empty()) << n;
    EXPECT_EQ(c.ClientPhone.size(), 13u);
  }
  files.CloseAll();
}

TEST_F(DemoTest, ASecondRunOpensTheShopAsItIs) {
  ASSERT_EQ(Run({"demo", "shop"}).code, 0);
  std::filesystem::current_path("..");
  Write("shop/VRN.DAT", Read("shop/VRN.DAT").substr(0, 240));  // the shop has changed since
  const std::string cmp = Read("shop/VRN.CMP");
  CommandRun again = Run({"demo", "shop"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_TRUE(again.run_menu);
  EXPECT_EQ(Read("VRN.DAT").size(), 240u);  // now inside shop/: nothing was made anew
  EXPECT_EQ(Read("VRN.CMP"), cmp);
}

TEST_F(DemoTest, PartOfAShopIsNotOverwritten) {
  std::filesystem::create_directory("half");
  Write("half/VRN.DAT", "KEEP");
  CommandRun r = Run({"demo", "half"});
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(r.run_menu);
  EXPECT_NE(r.err.find("holds part of a shop"), std::string::npos) << r.err;
  EXPECT_EQ(Read("VRN.DAT"), "KEEP");
}

}  // namespace
}  // namespace vrn::shop::testing
