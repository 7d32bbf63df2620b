// The ticket history of the VRN menu on a real terminal (tmux): the menu's H, a search by client,
// the list, the ticket chosen shown as it stands in VRN.HST, F4 printing its copy into the
// printer file, F1 back to the menu, and the same record found by the command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/vrn/history_fixture.h"

namespace vrn::e2e {
namespace {

TEST(HistoryOnTerminal, FindShowPrintAndBack) {
  VRN_NEED("VRN");
  Shop shop;
  shop.ColourFile();
  shop.CompanyFile();
  using history::testing::RecordOf;
  const std::string jones = RecordOf({"03-01-2024", "10:15:00", 1001, "JONES HARDWARE", "7",
                                      {{"100", "2", "10", "Y"}, {"S", "1", "1.5", "N"}}});
  const std::string smith = RecordOf({"03-02-2024", "11:00:00", 1002, "SMITH", "3", {{"200", "1", "5", "Y"}}});
  shop.dir.Write("VRN.HST", jones + smith);

  TmuxRun run(shop.path(), Program("VRN"), ShopEnv(shop, "03-15-2024 14:30:05", {{"VRN_PRINTER", "PRINTER.OUT"}}));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("H  TICKET HISTORY")) << run.Screen();
  run.Keys({"H"});
  ASSERT_TRUE(run.WaitFor("CLIENT NAME OR PART OF IT:")) << run.Screen();
  run.Keys({"Enter", "Enter", "Enter", "J", "O", "N", "E", "S", "Enter"});
  ASSERT_TRUE(run.WaitFor("PAGE 1 OF 1, 1 FOUND, THE NEWEST FIRST")) << run.Screen();
  EXPECT_NE(run.Screen().find(" 1  03-01-2024  10:15:00      1001  JONES HARDWARE"), std::string::npos)
      << run.Screen();
  run.Keys({"1", "Enter"});
  ASSERT_TRUE(run.WaitFor("F4 PRINT A COPY")) << run.Screen();
  EXPECT_NE(run.Screen().find("03-01-2024   10:15:00   TICKET #:  1001"), std::string::npos) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("PRINTED, MARKED COPY.")) << run.Screen();
  EXPECT_EQ(shop.dir.Read("PRINTER.OUT"), std::string(37, ' ') + "COPY\r\n\r\n" + jones + "\x0c");
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("PRESS T, R, L, H, B, M OR Q")) << run.Screen();
  run.Keys({"q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();

  // The command line finds the same record, byte for byte.
  std::string cmd = "'" + Program("VRN") + "' history --ticket 1002 > out.txt 2>err.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << shop.dir.Read("err.txt");
  EXPECT_EQ(shop.dir.Read("out.txt"), smith);
}

}  // namespace
}  // namespace vrn::e2e
