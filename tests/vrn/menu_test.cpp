// The VRN menu over the scripted screen: its screen, the keys that start each program beside it
// (the fake starter records the name), quitting, refused keys, and a program that cannot be
// started.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/journal.h"
#include "tests/toolkit/rig.h"
#include "vrn/menu/menu.h"

namespace vrn::testing {
namespace {

// A starter whose programs are all missing.
class MissingPrograms : public RecordingPrograms {
 public:
  void ExecSibling(const std::string& program) override {
    siblings.push_back(program);
    throw Failure(FailureKind::kProgramNotStarted, "/opt/vrn/" + program + ": No such file");
  }
};

struct MenuCase {
  const char* name;
  std::vector<std::string> keys;
  std::vector<std::string> started;  // programs the menu asked for, in order
  bool quits;                        // RunMenu returned (the user pressed "Q")
  int bells;
};

const std::vector<MenuCase> kCases = {
    {"TicketUpper", Keys({"T"}), {"VRNTKT"}, false, 0},
    {"ReportLower", Keys({"r"}), {"VRNREPT"}, false, 0},
    {"LayawayLower", Keys({"l"}), {"LAYAWAY"}, false, 0},
    {"QuitLower", Keys({"q"}), {}, true, 0},
    // Other keys, ENTER and function keys sound the bell and the menu stays.
    {"RefusedKeys", Keys({"x", kEnter, F(1), "1", "Q"}), {}, true, 4},
};

// Test names and failure messages show a case by its name.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, StartsOrQuits) {
  const MenuCase& c = GetParam();
  TempShopDir shop;
  Rig rig(c.keys);
  bool quit = false;
  try {
    EXPECT_EQ(menu::RunMenu(rig.s), 0);
    quit = true;
  } catch (const MainSystemStarted&) {
  }
  EXPECT_EQ(quit, c.quits);
  EXPECT_EQ(rig.fake.programs.siblings, c.started);
  EXPECT_EQ(rig.scr().Bells(), c.bells);
  EXPECT_EQ(rig.display.KeysLeft(), 0u);
  if (quit) {
    EXPECT_EQ(rig.scr().Dump(), std::string(25, '\n'));  // left on a clear screen
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen: a double frame over rows 1 to 3 with the title centred on row 2, the four keys,
// the data directory; in the shop's colours when it has a colour file.
TEST(MenuScreen, Layout) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  shop.Write("VRN.CMP", "SHOP\r\n");
  Rig rig(Keys({"q"}));
  menu::RunMenu(rig.s);
  const Screen& m = rig.before_key.at(0);
  EXPECT_EQ(Cells(m, 1, 1, 80), Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  EXPECT_EQ(Cells(m, 3, 1, 80), Repeat(1, 200) + Repeat(78, 205) + Repeat(1, 188));
  EXPECT_EQ(Cells(m, 2, 22, 35), "POINT-OF-SALE/INVENTORY MAIN SYSTEM");
  EXPECT_EQ(m.CharAt(2, 1), 186);
  EXPECT_EQ(m.CharAt(2, 80), 186);
  EXPECT_TRUE(Coloured(m, 2, 22, 35, 11, 1));
  std::string all = m.Dump();
  for (const char* option : {"T  TICKET PROGRAM", "R  REPORT PROGRAM", "L  LAYAWAY PROGRAM",
                             "H  TICKET HISTORY", "B  BACK OFFICE", "M  MAINTAIN INVENTORY AND CLIENTS",
                             "Q  QUIT TO THE SHELL", "PRESS T, R, L, H, B, M OR Q"})
    EXPECT_NE(all.find(option), std::string::npos) << option;
  EXPECT_NE(all.find("DATA DIRECTORY: " + shop.path()), std::string::npos) << all;
  EXPECT_EQ(all.find("NO SHOP IS SET UP"), std::string::npos);
}

// Without the shop's files the menu says so, in the monochrome colours.
TEST(MenuScreen, NoShopHere) {
  TempShopDir shop;
  Rig rig(Keys({"q"}));
  menu::RunMenu(rig.s);
  const Screen& m = rig.before_key.at(0);
  EXPECT_NE(m.Dump().find("NO SHOP IS SET UP IN THIS DIRECTORY"), std::string::npos);
  EXPECT_TRUE(Coloured(m, 2, 22, 35, 7, 0));
}

// A program that cannot be started: the bell, the reason on the message line, the menu stays.
TEST(MenuScreen, ProgramNotStarted) {
  TempShopDir shop;
  ScriptedDisplay display(Keys({"t", "q"}));
  Console con(display);
  FakeDevices fake;
  MissingPrograms missing;
  Devices devices = fake.devices();
  devices.programs = &missing;
  Session s(con, devices);
  Screen after_failure;
  display.on_key = [&](const Screen& shown, const std::string& next) {
    if (next == "q") after_failure = shown;
  };
  EXPECT_EQ(menu::RunMenu(s), 0);
  EXPECT_EQ(missing.siblings, std::vector<std::string>{"VRNTKT"});
  EXPECT_EQ(s.scr.Bells(), 1);
  EXPECT_EQ(Cells(after_failure, 22, 2, 51), "CANNOT START VRNTKT: /opt/vrn/VRNTKT: No such file ");
}

// "M" opens the maintenance screens only with the lock and a shop; F1 there comes back.
TEST(MenuScreen, MaintenanceNeedsTheLockAndAShop) {
  struct LockCase {
    bool shop, lock_free;
    const char* message;  // on the message line afterwards; "" when the screens opened
  };
  for (const LockCase& c : {LockCase{true, true, ""},
                            LockCase{true, false, "ANOTHER PROGRAM OF THE SYSTEM IS RUNNING"},
                            LockCase{false, true, "NO SHOP IS SET UP HERE"}}) {
    TempShopDir shop;
    if (c.shop) shop.Write("VRN.CMP", "SHOP\r\n");
    Rig rig(Keys({"m", F(1), "q"}));
    std::vector<std::string> seen;
    rig.display.on_key = [&](const Screen& shown, const std::string&) { seen.push_back(shown.Dump()); };
    int locks = 0;
    menu::LockTaker lock = [&]() -> std::shared_ptr<void> {
      ++locks;
      return c.lock_free ? std::make_shared<int>(0) : nullptr;
    };
    if (std::string(c.message).empty()) {
      EXPECT_EQ(menu::RunMenu(rig.s, lock), 0);
      ASSERT_EQ(seen.size(), 3u);
      EXPECT_NE(seen[1].find("INVENTORY AND CLIENT MAINTENANCE"), std::string::npos) << seen[1];
      EXPECT_EQ(locks, 1);
    } else {
      // F1 on the menu is a bell; "q" then quits.
      EXPECT_EQ(menu::RunMenu(rig.s, lock), 0);
      ASSERT_GE(seen.size(), 2u);
      EXPECT_NE(seen[1].find(c.message), std::string::npos) << seen[1];
      EXPECT_EQ(locks, c.shop ? 1 : 0);
    }
  }
}

// A charge ticket whose layaway registration never completed is named when the menu starts (with
// a pause, as every program names it at its own start) and on the maintenance menu: the bare menu
// said nothing of it.
TEST(MenuScreen, ATicketWaitingForItsLayawayIsNamedAtTheStartAndByM) {
  TempShopDir shop;
  shop.Write("VRN.CMP", "SHOP\r\n");
  shop.Write("LAYAWAY.PND", "1001,21.30,03-15-2024,ANN LEE\r\n");
  Rig rig(Keys({kEnter, "m", F(1), "q"}));
  std::vector<std::string> seen;
  rig.display.on_key = [&](const Screen& shown, const std::string&) { seen.push_back(shown.Dump()); };
  EXPECT_EQ(menu::RunMenu(rig.s), 0);
  ASSERT_EQ(seen.size(), 4u);
  const std::string line = "LAYAWAY NOT REGISTERED: TICKET 1001, ANN LEE, 21.30 (SOLD 03-15-2024).";
  EXPECT_NE(seen[0].find(line), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("Press ENTER to continue."), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("SELECT A PROGRAM"), std::string::npos) << seen[1];
  EXPECT_NE(seen[2].find(line), std::string::npos) << seen[2];
  EXPECT_NE(seen[2].find("INVENTORY AND CLIENT MAINTENANCE"), std::string::npos) << seen[2];
}

// A step left in the journal that the maintenance screens cannot finish (the disk still full):
// their menu says in one line what is not stored and what to do, with no error screen, and F1
// leaves them; the menu says it is not stored; the next "M", with room on the disk, finishes it
// first.
TEST(MenuScreen, AStepMaintenanceCouldNotFinishIsNamed) {
  TempShopDir shop;
  shop.Write("VRN.CMP", "SHOP\r\n");
  shop.Write("VRN.TKT", "OLD FOOTER\r\n");
  ChangeSet left("CHANGE OF THE FOOTER");
  left.Replace("VRN.TKT", "NEW FOOTER\r\n");
  shop.Write(kJournalFile, left.JournalText());
  Rig rig(Keys({"m", F(1), "m", F(1), "q"}));
  std::vector<std::string> seen;
  rig.display.on_key = [&](const Screen& shown, const std::string&) { seen.push_back(shown.Dump()); };
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);
  EXPECT_EQ(menu::RunMenu(rig.s), 0);
  faults::Disarm();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_NE(seen[1].find("THE CHANGE OF THE FOOTER IS NOT STORED YET: THE DISK IS FULL (VRN.TKT)"),
            std::string::npos)
      << seen[1];
  EXPECT_EQ(seen[1].find("Dangerous error"), std::string::npos) << seen[1];
  EXPECT_NE(seen[2].find("THE LAST CHANGE IS NOT STORED YET"), std::string::npos) << seen[2];
  EXPECT_NE(seen[3].find("REPAIRED: INTERRUPTED CHANGE OF THE FOOTER NOW STORED IN FULL."), std::string::npos)
      << seen[3];
  EXPECT_EQ(seen[4].find("NOT STORED YET"), std::string::npos) << seen[4];
  EXPECT_EQ(shop.Read("VRN.TKT"), "NEW FOOTER\r\n");
  EXPECT_FALSE(FileExists(kJournalFile));
}

}  // namespace
}  // namespace vrn::testing
