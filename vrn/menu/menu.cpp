// The VRN menu: an 80 x 25 screen in the style of the programs, one key per program.
#include "vrn/menu/menu.h"

#include <iterator>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"
#include "vrn/history/history_screen.h"
#include "vrn/maint/screens.h"
#include "vrn/shop/manager_code.h"
#include "vrn/shop/shop_text.h"
#include "toolkit/colors.h"
#include "vrninc/file_names.h"
#include "vrninc/pending_layaway.h"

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

struct MenuState {
  std::string message;  // why the last program or screen could not be started, or ""
  LockTaker lock;       // the run lock, for each check of the manager code and while M is open
  CommandRunner run;    // the commands of VRN, for the back office
};

// "M": the maintenance screens, which change the shop's files, under the run lock; or why they
// cannot open.

std::string Maintain(Session& s, const MenuState& m) {
  const LockTaker& lock = m.lock;
  if (!FileExists(kCompanyFile)) return "NO SHOP IS SET UP HERE: RUN VRN init FIRST.";
  // The code is asked before the lock is taken: no wait for a key holds the shop.
  if (shop::Gate gate = shop::AskManagerCode(s, lock, "INVENTORY AND CLIENT MAINTENANCE"); !gate.open)
    return gate.message;
  // The screens run beside the counters, holding the run lock shared as they do: each save is a
  // step of its own, worked out under the step lock from the files as they are then.
  std::shared_ptr<void> held = lock ? lock() : std::make_shared<int>(0);
  if (!held) return "ANOTHER PROGRAM OF THE SYSTEM IS RUNNING IN THIS DIRECTORY; LEAVE IT FIRST.";
  maint::RunMaintenance(s);
  ReadColorFile(s);  // the settings screen may have changed the colour answer
  // A step the screens could not finish after a failure stays in the journal; the menu says so
  // rather than leave the user to think it stored. Asked under the step lock: the journal of
  // another program's step being stored at this moment is no step left behind.
  bool left = false;
  {
    StepLock step;
    left = FileExists(kJournalFile);
  }
  if (left) return "THE LAST CHANGE IS NOT STORED YET; M OR ANY PROGRAM FINISHES IT FIRST.";
  return "";
}

// "B": the back office.
std::string Office(Session& s, const MenuState& m) {
  std::string said = BackOffice(s, m.lock, m.run);
  ReadColorFile(s);  // a restore may have brought other colours
  return said;
}

// "H": the history, whose print asks for the manager code when one is set.
std::string History(Session& s, const MenuState& m) {
  history::TicketHistory(s, [&m](Session& x) -> std::optional<std::string> {
    shop::Gate gate = shop::AskManagerCode(x, m.lock, "TICKET HISTORY: PRINT A COPY");
    if (gate.open) return std::nullopt;
    return gate.message;
  });
  return "";
}

// One choice of the menu. A new choice is a new row of kChoices: its key, where it stands, and
// either the program it starts in place of the menu or the screen it runs before the menu
// comes back.
struct Choice {
  char key;
  int row;                   // row of the choice's line, from kOptionCol
  const char* text;          // the line: the key, three blanks, what it does
  const char* program;       // the program started beside VRN, or nullptr
  // The screen run inside the menu when there is no program; returns why it could not run (or
  // what it has to say), or "".
  std::string (*screen)(Session&, const MenuState&);
};

const Choice kChoices[] = {
    {'T', 8, "T  TICKET PROGRAM", kTicketProgram, nullptr},
    {'R', 10, "R  REPORT PROGRAM", kReportProgram, nullptr},
    {'L', 12, "L  LAYAWAY PROGRAM", kLayawayProgram, nullptr},
    {'H', 14, "H  TICKET HISTORY", nullptr, History},
    {'B', 15, "B  BACK OFFICE", nullptr, Office},
    {'M', 16, "M  MAINTAIN INVENTORY AND CLIENTS", nullptr, Maintain},
    {'Q', 18, "Q  QUIT TO THE SHELL", nullptr, nullptr},  // leaves the menu
};

// "PRESS T, R, L OR Q": the keys of the choices.
std::string KeysHint() {
  std::string hint = "PRESS ";
  const size_t n = std::size(kChoices);
  for (size_t i = 0; i < n; ++i) {
    hint += kChoices[i].key;
    if (i + 2 < n) hint += ", ";
    if (i + 2 == n) hint += " OR ";
  }
  return hint;
}

// The steps of the menu, each returning the next.
enum class Step { kDraw, kChoose, kLeave };

Step Draw(Session& s, MenuState& m) {
  DrawMenu(s, m.message);
  return Step::kChoose;
}

// Waits for a key; a key that is no choice sounds the bell and the menu is drawn again.
Step Choose(Session& s, MenuState& m) {
  const char k = GetKey(s);
  for (const Choice& c : kChoices) {
    if (c.key != k) continue;
    if (c.program) {
      try {
        s.dev.programs->ExecSibling(c.program);
        return Step::kLeave;  // a starter that returns has handed over without replacing the menu
      } catch (const Failure& f) {
        s.scr.Bell();
        m.message = std::string("CANNOT START ") + c.program + ": " + f.what();
        return Step::kDraw;
      }
    }
    if (c.screen) {
      m.message = c.screen(s, m);
      if (!m.message.empty()) s.scr.Bell();
      return Step::kDraw;
    }
    // Quit: the screen is left clear.
    s.Normal();
    s.scr.ResetWindow();
    s.scr.Clear();
    s.scr.ClearRow(25);
    s.con.Refresh();
    return Step::kLeave;
  }
  s.scr.Bell();
  return Step::kDraw;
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
  for (const Choice& c : kChoices) scr.PrintAt(c.row, kOptionCol, c.text);
  scr.PrintAt(20, 2, Fit("DATA DIRECTORY: " + DataDirectory()));
  if (!FileExists(kColorFile) || !FileExists(kCompanyFile))
    scr.PrintAt(21, 2, "NO SHOP IS SET UP IN THIS DIRECTORY: " + std::string(kColorFile) + " OR " + kCompanyFile +
                             " IS MISSING.");
  if (!message.empty()) {
    s.Field();
    scr.PrintAt(kMessageRow, 2, Fit(message));
    s.Normal();
  }
  DrawBox(s, 23, 1, 25, 80, 2);
  CenterText(s, 24, KeysHint());
  scr.Locate(24, 60);
}

int RunMenu(Session& s, const LockTaker& lock, const CommandRunner& run) {
  ReadColorFile(s);  // the shop's colours; monochrome when it has none
  // The charge tickets whose layaway registration never completed are named at the start, with a
  // pause, as every program names them at its own.
  if (std::vector<std::string> waiting = PendingLayawayLines(); !waiting.empty()) {
    s.Normal();
    s.scr.ResetWindow();
    ShowLines(s, waiting);
  }
  MenuState m;
  m.lock = lock;
  m.run = run;
  Step at = Step::kDraw;
  while (at != Step::kLeave) at = at == Step::kDraw ? Draw(s, m) : Choose(s, m);
  return 0;
}

}  // namespace vrn::menu
