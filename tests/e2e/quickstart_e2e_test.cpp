// The quick start on a real terminal (tmux): scripts/demo.sh DIR makes the demonstration shop and
// opens the menu; a cash sale is made in the ticket program and the inventory master report is
// printed from the report program, the menu coming back after each; the sale is then found in
// the shop's files and both print jobs in the printer stream.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/fakes.h"
#include "tests/e2e/counter_keys.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/text_lines.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

const char* const kMenuTitle = "POINT-OF-SALE/INVENTORY MAIN SYSTEM";
const char* const kStockNo = "A0101";  // the demonstration shop's first item

using testing::ReadPath;

TEST(QuickStartOnTerminal, DemoShopSaleAndInventoryReport) {
  VRN_NEED("VRN", "VRNTKT", "VRNREPT");

  testing::TempShopDir dir;
  const std::string shop = dir.path() + "/shop";
  const std::string printer = dir.path() + "/PRINTER.OUT";
  // The session runs the README's quick start, scripts/demo.sh DIR, over the programs built here.
  dir.Write("quickstart.sh", "VRN_BUILD_DIR=" + ShellQuote(std::string(VRN_BIN_DIR) + "/..") + " exec " +
                                 ShellQuote(std::string(VRN_SOURCE_DIR) + "/scripts/demo.sh") + " " +
                                 ShellQuote(shop) + "\n");
  std::filesystem::permissions(dir.path() + "/quickstart.sh", std::filesystem::perms::owner_all);
  TmuxRun run(dir.path(), dir.path() + "/quickstart.sh",
              {{"VRN_MAIN", ""},  // each program starts the VRN beside it: the menu again
               {"VRN_PRINTER", printer},
               {"VRN_LEDGER", dir.path() + "/LEDGER"},
               {"VRN_CLOCK", "03-15-2024 14:30:05"}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(kMenuTitle)) << run.Screen();
  EXPECT_NE(run.Screen().find("DATA DIRECTORY: " + shop), std::string::npos) << run.Screen();

  // What the sale should come to, from the shop just made: one of the first item at price 1,
  // with the shop's default sales tax (no state is chosen).
  std::filesystem::current_path(shop);
  CompanyTotals before;
  ReadCompanyTotals(before);
  DataFiles files;
  OpenFiles inventory = files.OpenInventoryFiles();
  StockSearch found;
  FindStockNo(files, kStockNo, found);
  ASSERT_TRUE(found.StockFound);
  const InventoryRecord item = files.ReadInventory(found.StockRecNo);
  files.CloseAll();
  const double price = NumValue(item.Price1);
  const double total = RoundCentsValue(price + RoundCentsValue(price * before.SalesTaxRate));

  // A cash sale in the ticket program: one item, tendered 100.
  ASSERT_NO_FATAL_FAILURE(SellFromMenu(run, {kStockNo, Trimmed(item.Description), "1", "100", total}));
  EXPECT_EQ(run.Screen().find("EXIT="), std::string::npos) << run.Screen();

  // The sale is in the shop's files.
  CompanyTotals after;
  ReadCompanyTotals(after);
  EXPECT_EQ(NumValue(after.LastTicketNo), 1);
  EXPECT_DOUBLE_EQ(NumValue(after.CashDaily), total);
  inventory = files.OpenInventoryFiles();
  InventoryRecord sold = files.ReadInventory(found.StockRecNo);
  files.CloseAll();
  EXPECT_EQ(NumValue(sold.QtyOnHand), NumValue(item.QtyOnHand) - 1);
  EXPECT_EQ(NumValue(sold.SoldDTD), 1);
  std::string printed = ReadPath(printer);
  EXPECT_NE(printed.find("DEMO HARDWARE & GIFTS"), std::string::npos);
  EXPECT_NE(printed.find("TICKET #:  1 "), std::string::npos) << printed;
  EXPECT_NE(printed.find("THANK YOU FOR SHOPPING"), std::string::npos);  // the footer
  const size_t ticket_end = printed.size();

  // The inventory master report on the printer: FULL, detailed, F4, all departments.
  ASSERT_NO_FATAL_FAILURE(PrintMasterReportFromMenu(run));
  // The report runs to its end and the report menu is drawn again.
  Eventually([&] { return ReadPath(printer).find("TOTAL COST OF INVENTORY:", ticket_end) != std::string::npos; });
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor(kMenuTitle)) << run.Screen();

  std::string report = ReadPath(printer).substr(ticket_end);
  EXPECT_EQ(report.rfind("\x0f" "DEMO HARDWARE & GIFTS  INVENTORY MASTER REPORT  03-15-2024  14:30:05\r\n", 0), 0u)
      << report.substr(0, 200);
  EXPECT_NE(report.find("TOTAL COST OF INVENTORY:"), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 4), "\x12\x0c\r\n");
  // Every item of the shop is listed.
  inventory = files.OpenInventoryFiles();
  for (int64_t n = 1; n <= files.IndexCount; ++n) {
    std::string key = files.ReadIndex(n).IndexKey;
    EXPECT_NE(report.find("\r\n" + key), std::string::npos) << key;
  }
  files.CloseAll();

  // Q leaves the menu, and the session's command ends normally.
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace vrn::e2e
