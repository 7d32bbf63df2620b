// Start-up and leaving of the real programs on a real terminal (tmux): VRN_MAIN points at a small
// recorder program, so each way of leaving can be seen to start the main system program in place
// of the program (or not to start it), in the shop's directory.
#include <gtest/gtest.h>

#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"

namespace vrn::e2e {
namespace {

struct LeaveCase {
  const char* name;
  const char* program;
  bool colour_file, company_file;
  const char* first_screen;  // text the program shows before the keys
  std::vector<std::string> keys;
  bool main_started;   // the recorder ran in the shop directory
  const char* exit;    // how the pane's command ended
};

const std::vector<LeaveCase> kCases = {
    // "Q" at the payment-type question leaves the ticket program.
    {"TicketQuits", "VRNTKT", true, true, "1-CASH 2-CHG 3-CARD Q-QUIT", {"Q"}, true, "EXIT=0"},
    // F1 at the payment-type question leaves it too.
    {"TicketF1", "VRNTKT", true, true, "1-CASH 2-CHG 3-CARD Q-QUIT", {"F1"}, true, "EXIT=0"},
    // Without "VRN.CLR": the refusal, any key, then the main system program.
    {"TicketRefuses", "VRNTKT", false, true, "TICKET PROGRAM MUST BE ENTERED THROUGH MAIN SYSTEM.",
     {"x"}, true, "EXIT=0"},
    {"ReportF1", "VRNREPT", true, true, "ENTER YOUR CHOICE:", {"F1"}, true, "EXIT=0"},
    // The report program refuses and ends without starting anything.
    {"ReportRefuses", "VRNREPT", false, true, "REPORT PROGRAM  MUST BE ENTERED VIA MAIN VRN SYSTEM.",
     {"x"}, false, "EXIT=1"},
    {"LayawayQuits", "LAYAWAY", true, true, "Quit", {"Q"}, true, "EXIT=0"},
    // Without "VRN.CMP": the message, ENTER, then the main system program.
    {"LayawayRefuses", "LAYAWAY", true, false, "NEED TO CHECK YOUR COMPANY INFO IN MAIN VRN PROGRAM.",
     {"Enter"}, true, "EXIT=0"},
    // Without "VRN.CLR": the monitor question; "q" ends the program and starts nothing.
    {"LayawayMonitorQuit", "LAYAWAY", false, true, "Enter monitor type:", {"q"}, false, "EXIT=0"},
    // Colour chosen, then leaving the menu: no colour answer, so the program just ends.
    {"LayawayMonitorColourThenQuit", "LAYAWAY", false, true, "Enter monitor type:", {"c", "Q"},
     false, "EXIT=0"},
};

// Test names and failure messages show a case by its name.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingOnTerminal : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingOnTerminal, StartsTheMainSystemProgramOrEnds) {
  const LeaveCase& c = GetParam();
  VRN_NEED(c.program);
  Shop shop;
  if (c.colour_file) shop.ColourFile();
  if (c.company_file) shop.CompanyFile();
  TmuxRun run(shop.path(), Program(c.program), {{"VRN_MAIN", MAIN_RECORDER}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor(c.first_screen)) << run.Screen();
  for (const std::string& k : c.keys) {
    run.Keys({k});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ASSERT_TRUE(run.WaitFor(c.exit)) << run.Screen();
  EXPECT_EQ(shop.MainRan(), c.main_started) << run.Screen();
  if (c.main_started) {
    EXPECT_EQ(shop.dir.Read("MAIN.RAN"), "ran in " + shop.path() + "\n");
    EXPECT_NE(run.Screen().find("MAIN SYSTEM RECORDER RAN"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingOnTerminal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A main system program that cannot be started: the error screen, ENTER, and the ticket program
// is back at its restart point (a new ticket), still running.
TEST(LeavingOnTerminal, MainSystemMissingShowsErrorScreen) {
  VRN_NEED("VRNTKT");
  Shop shop;
  shop.ColourFile();
  shop.CompanyFile();
  TmuxRun run(shop.path(), Program("VRNTKT"), {{"VRN_MAIN", shop.path() + "/NO-SUCH-PROGRAM"}});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("Dangerous error 80  in 9 .")) << run.Screen();
  EXPECT_NE(run.Screen().find("Press ENTER to continue."), std::string::npos);
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  EXPECT_EQ(run.Screen().find("EXIT="), std::string::npos) << run.Screen();
}

}  // namespace
}  // namespace vrn::e2e
