// The VRN menu: an 80 x 25 screen in the style of the programs, one key per program.
#include "vrn/menu.h"


#include "platform/files.h"
#include "toolkit/screens.h"
#include "vrn/maint/screens.h"
#include "vrninc/colors.h"

namespace vrn::menu {

namespace {

constexpr int kOptionCol = 27;   // column of the option letters
constexpr int kMessageRow = 22;  // row of the message after a program could not be started

// Text cut to what fits between the frame-less margins of a row (columns 2 to 79).
std::string Fit(std::string text) {
  if (text.size() > 78) text = text.substr(0, 75) + "...";
  return text;
}

std::string DataDirectory() {
  std::string dir = CurrentDirectory();
  return dir.empty() ? std::string("?") : dir;
}

}  // namespace

void DrawMenu(Session& s, const std::string& message) {
  Screen& scr = s.scr;
  s.Normal();
  scr.ResetWindow();
  scr.Clear();
  scr.ClearRow(25);
  DrawBox(s, 1, 1, 3, 80, 1);
  CenterText(s, 2, "POINT-OF-SALE/INVENTORY MAIN SYSTEM");
  CenterText(s, 6, "SELECT A PROGRAM");
  scr.PrintAt(8, kOptionCol, "T   TICKET PROGRAM");
  scr.PrintAt(10, kOptionCol, "R   REPORT PROGRAM");
  scr.PrintAt(12, kOptionCol, "L   LAYAWAY PROGRAM");
  scr.PrintAt(14, kOptionCol, "M  MAINTAIN INVENTORY AND CLIENTS");
  scr.PrintAt(16, kOptionCol, "Q   QUIT TO THE SHELL");
  scr.PrintAt(18, 2, Fit("DATA DIRECTORY: " + DataDirectory()));
  if (!FileExists("VRN.CLR") || !FileExists("VRN.CMP"))
    scr.PrintAt(20, 2, "NO SHOP IS SET UP IN THIS DIRECTORY: VRN.CLR OR VRN.CMP IS MISSING.");
  if (!message.empty()) {
    s.Field();
    scr.PrintAt(kMessageRow, 2, Fit(message));
    s.Normal();
  }
  DrawBox(s, 23, 1, 25, 80, 2);
  CenterText(s, 24, "PRESS T, R, L, M OR Q");
  scr.Locate(24, 60);
}

namespace {

// "M": the maintenance screens under the lock, or why they cannot open.
std::string Maintain(Session& s, const LockTaker& lock) {
  if (!FileExists("VRN.CMP")) return "NO SHOP IS SET UP HERE: RUN VRN init FIRST.";
  std::shared_ptr<void> held = lock ? lock() : std::make_shared<int>(0);
  if (!held) return "ANOTHER PROGRAM OF THE SYSTEM IS RUNNING IN THIS DIRECTORY; LEAVE IT FIRST.";
  maint::RunMaintenance(s);
  ReadColorFile(s);  // the settings screen may have changed the colour answer
  return "";
}

}  // namespace

int RunMenu(Session& s, const LockTaker& lock) {
  ReadColorFile(s);  // the shop's colours; monochrome when it has none
  std::string message;
  while (true) {
    DrawMenu(s, message);
    char k = GetKey(s);
    const char* program = k == 'T' ? kTicketProgram
                        : k == 'R' ? kReportProgram
                        : k == 'L' ? kLayawayProgram
                                   : nullptr;
    if (program) {
      try {
        s.dev.programs->ExecSibling(program);
        return 0;  // a starter that returns has handed over without replacing the menu
      } catch (const Failure& f) {
        s.scr.Bell();
        message = std::string("CANNOT START ") + program + ": " + f.what();
      }
      continue;
    }
    if (k == 'M') {
      message = Maintain(s, lock);
      if (!message.empty()) s.scr.Bell();
      continue;
    }
    if (k == 'Q') {
      s.Normal();
      s.scr.ResetWindow();
      s.scr.Clear();
      s.scr.ClearRow(25);
      s.con.Refresh();
      return 0;
    }
    s.scr.Bell();
  }
}

}  // namespace vrn::menu
