// Keeping the shop on a real terminal (tmux): in the demonstration shop, 5 of an item are
// received through the menu's maintenance screens (the receiving list goes to the printer), 2 of
// it are sold in the ticket program, and the report program's printed inventory master report
// shows the quantity on hand that follows: the quantity before, plus 5, less 2.
#include <gtest/gtest.h>

#include <filesystem>

#include "numtext/numtext.h"
#include "platform/testing/fakes.h"
#include "tests/e2e/counter_keys.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/text_lines.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

const char* const kStockNo = "A0101";  // the demonstration shop's first item

using testing::ReadPath;

InventoryRecord ReadItem(const std::string& stock_no) {
  DataFiles files;
  OpenFiles inventory = files.OpenInventoryFiles();
  StockSearch found;
  FindStockNo(files, stock_no, found);
  InventoryRecord r = found.StockFound ? files.ReadInventory(found.StockRecNo) : InventoryRecord{};
  files.CloseAll();
  return r;
}

TEST(MaintenanceOnTerminal, ReceiveThenSellThenReport) {
  VRN_NEED("VRN", "VRNTKT", "VRNREPT");
  testing::TempShopDir dir;
  const std::string shop = dir.path() + "/shop";
  const std::string printer = dir.path() + "/PRINTER.OUT";
  dir.Write("demo.sh", "exec " + ShellQuote(Program("VRN")) + " demo " + ShellQuote(shop) + "\n");
  std::filesystem::permissions(dir.path() + "/demo.sh", std::filesystem::perms::owner_all);
  TmuxRun run(dir.path(), dir.path() + "/demo.sh",
              {{"VRN_MAIN", ""},  // each program starts the VRN beside it: the menu again
               {"VRN_PRINTER", printer},
               {"VRN_LEDGER", dir.path() + "/LEDGER"},
               {"VRN_CLOCK", "03-15-2024 14:30:05"}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(kMainMenuTitle)) << run.Screen();
  std::filesystem::current_path(shop);
  const InventoryRecord before = ReadItem(kStockNo);
  const double on_hand = NumValue(before.QtyOnHand);

  // Receive 5 from the menu: M, R, the stock number, 5, ENTER keeps the cost, F6 saves.
  run.Keys({"M"});
  ASSERT_TRUE(run.WaitFor("INVENTORY AND CLIENT MAINTENANCE")) << run.Screen();
  run.Keys({"R"});
  ASSERT_TRUE(run.WaitFor("STOCK NUMBER:")) << run.Screen();
  run.Keys({"-l", kStockNo});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ON HAND:")) << run.Screen();
  run.Keys({"5", "Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("LINES:    1")) << run.Screen();
  run.Keys({"F6"});
  ASSERT_TRUE(run.WaitFor("RECEIVED 1 LINES")) << run.Screen();
  EXPECT_EQ(NumValue(ReadItem(kStockNo).QtyOnHand), on_hand + 5);
  EXPECT_NE(ReadPath(printer).find("RECEIVING LIST"), std::string::npos);
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("PRESS T, R, L, H, B, M OR Q")) << run.Screen();

  // Sell 2 in the ticket program.
  ASSERT_NO_FATAL_FAILURE(SellFromMenu(run, {kStockNo, Trimmed(before.Description), "2", "1000"}));
  const InventoryRecord sold = ReadItem(kStockNo);
  EXPECT_EQ(NumValue(sold.QtyOnHand), on_hand + 3);
  EXPECT_EQ(sold.SoldDTD.substr(0, 3), " 2 ");
  const size_t sale_end = ReadPath(printer).size();

  // The inventory master report on the printer shows the item with that quantity on hand.
  ASSERT_NO_FATAL_FAILURE(PrintMasterReportFromMenu(run));
  Eventually([&] { return ReadPath(printer).find("TOTAL COST OF INVENTORY:", sale_end) != std::string::npos; });
  std::string report = ReadPath(printer).substr(sale_end);
  std::string line = FieldText(kStockNo, 20) + "  " + before.Description + Using("  ###,###.##", on_hand + 3);
  EXPECT_NE(report.find("\r\n" + line), std::string::npos) << line << "\n" << report.substr(0, 600);
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor(kMainMenuTitle)) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace vrn::e2e
