// The end of the day on a real terminal (tmux): in the demonstration shop one item is sold for
// cash in the ticket program, then the menu's back office shows the day's cash, takes the count
// of the drawer, prints the closing report with the count at its end and clears the day.
#include <gtest/gtest.h>

#include <filesystem>

#include "numtext/numtext.h"
#include "platform/testing/fakes.h"
#include "tests/e2e/counter_keys.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

using testing::ReadPath;

std::string Unblanked(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

std::string CashDaily() {
  CompanyTotals t;
  ReadCompanyTotals(t);
  return t.CashDaily;
}

TEST(BackOfficeOnTerminal, SellThenCountTheDrawerAndCloseTheDay) {
  VRN_NEED("VRN", "VRNTKT");
  testing::TempShopDir dir;
  const std::string shop = dir.path() + "/shop";
  const std::string printer = dir.path() + "/PRINTER.OUT";
  dir.Write("demo.sh", "exec " + ShellQuote(Program("VRN")) + " demo " + ShellQuote(shop) + "\n");
  std::filesystem::permissions(dir.path() + "/demo.sh", std::filesystem::perms::owner_all);
  TmuxRun run(dir.path(), dir.path() + "/demo.sh",
              {{"VRN_MAIN", ""},
               {"VRN_PRINTER", printer},
               {"VRN_LEDGER", dir.path() + "/LEDGER"},
               {"VRN_CLOCK", "03-15-2024 14:30:05"}});  // a Friday: no week close is due
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(kMainMenuTitle)) << run.Screen();
  std::filesystem::current_path(shop);
  const double cash_before = NumValue(CashDaily());

  ASSERT_NO_FATAL_FAILURE(SellFromMenu(run, {"A0101", "", "2", "1000"}));
  const double cash = NumValue(CashDaily());
  ASSERT_GT(cash, cash_before);
  const size_t sale_end = ReadPath(printer).size();

  // B, E: the figures, the count (the day's cash exactly), ENTER keeps the float of 0, Y.
  ASSERT_TRUE(run.WaitFor("PRESS T, R, L, H, B, M OR Q")) << run.Screen();
  run.Keys({"B"});
  ASSERT_TRUE(run.WaitFor("END OF DAY (CASH COUNT, CLOSE)")) << run.Screen();
  run.Keys({"E"});
  ASSERT_TRUE(run.WaitFor("CASH COUNTED IN THE DRAWER:")) << run.Screen();
  EXPECT_NE(run.Screen().find(Unblanked(Using(kMoneyTemplate, cash))), std::string::npos) << run.Screen();
  run.Keys({"-l", Unblanked(RoundCents(cash))});
  run.Keys({"Enter"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("(Y/N)?")) << run.Screen();
  EXPECT_NE(run.Screen().find("EVEN:"), std::string::npos) << run.Screen();
  run.Keys({"Y"});
  ASSERT_TRUE(run.WaitFor(": EVEN;")) << run.Screen();
  Eventually([&] { return ReadPath(printer).find("FLOAT LEFT IN THE DRAWER:", sale_end) != std::string::npos; });
  const std::string report = ReadPath(printer).substr(sale_end);
  EXPECT_NE(report.find("DAY CLOSING REPORT"), std::string::npos) << report;
  EXPECT_NE(report.find("EVEN:"), std::string::npos) << report;
  EXPECT_EQ(NumValue(CashDaily()), 0);
  EXPECT_EQ(vrn::testing::Lines(ReadPath("VRN.CSH")).at(0), "FLOAT 0");

  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor(kMainMenuTitle)) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  std::filesystem::current_path(dir.path());
}

}  // namespace
}  // namespace vrn::e2e
