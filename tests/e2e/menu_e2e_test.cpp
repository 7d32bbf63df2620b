// The VRN menu on a real terminal (tmux) in a fixture shop: into the ticket program and back to
// the menu, leaving once with the terminal's own F1 key sequence and once with Escape followed by
// 1; then "Q" ends the menu and leaves the terminal clean.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"

namespace vrn::e2e {
namespace {

const char* const kMenuTitle = "POINT-OF-SALE/INVENTORY MAIN SYSTEM";
const char* const kTicketTitle = "POINT-OF-SALE/INVENTORY TICKET SYSTEM";

TEST(MenuOnTerminal, IntoTicketProgramAndBack) {
  VRN_NEED("VRN", "VRNTKT");
  Shop shop;
  shop.ColourFile();
  shop.CompanyFile();
  // VRN_MAIN unset: each program starts the VRN beside it, which is the menu again.
  TmuxRun run(shop.path(), Program("VRN"), {{"VRN_MAIN", ""}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(kMenuTitle)) << run.Screen();

  struct Leave {
    const char* how;
    std::vector<std::string> keys;
  };
  const Leave leaves[] = {
      {"the terminal's F1 key", {"F1"}},
      {"Escape followed by 1", {"Escape", "1"}},
  };
  for (const Leave& leave : leaves) {
    SCOPED_TRACE(leave.how);
    run.Keys({"T"});
    ASSERT_TRUE(run.WaitFor(kTicketTitle)) << run.Screen();
    ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
    run.Keys(leave.keys);
    ASSERT_TRUE(run.WaitFor(kMenuTitle)) << run.Screen();
    std::string menu = run.Screen();
    EXPECT_EQ(menu.find(kTicketTitle), std::string::npos) << menu;
    EXPECT_NE(menu.find("DATA DIRECTORY: " + shop.path()), std::string::npos) << menu;
    // The programs replaced one another in the same process: the session's command goes on.
    EXPECT_EQ(menu.find("EXIT="), std::string::npos) << menu;
  }

  run.Keys({"q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  // Nothing of the menu stays on the terminal once it has ended.
  std::string after = run.Screen();
  while (!after.empty() && (after.back() == '\n' || after.back() == ' ')) after.pop_back();
  EXPECT_EQ(after, "EXIT=0");
}

}  // namespace
}  // namespace vrn::e2e
