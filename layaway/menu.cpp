// The layaway menu, the instructions item, the start-up hooks and the program as a whole.
#include <cstring>

#include "layaway/layaway.h"
#include "layaway/layaway_files.h"
#include "platform/files.h"
#include "platform/failure.h"
#include "toolkit/screens.h"
#include "toolkit/colors.h"
#include "vrninc/company.h"

namespace vrn::layaway {

namespace {

struct MenuItem {
  char key;                // the key that starts the item
  int box_row;             // top row of the small frame around the key letter
  int box_col;             // left column of that frame
  const char* text;        // the menu text, written in the field colours
  void (*run)(Session&);   // the item, back to the menu when it ends; nullptr leaves the program
};

// In the order the frames are drawn.
const MenuItem kMenu[] = {
    {'M', 5, 3, " MANUAL LAYAWAY ENTRY ", ManualEntry},
    {'E', 8, 3, " ENTER LAYAWAY INFO (TICKET)", PaymentEntry},
    {'D', 11, 3, " DELETE LAYAWAY ", DeleteLayaway},
    {'V', 14, 3, " VIEW LAYAWAYS ", ViewLayaways},
    {'P', 5, 40, " PRINT LAYAWAY STATUS ", StatusReport},
    {'!', 14, 40, " INSTRUCTIONS", Instructions},
    {'Q', 18, 40, " Quit ", nullptr},
};

// The steps of the menu, each returning the next.
enum class MenuStep { Draw, Choose, Leave };

MenuStep DrawMenu(Session& s) {
  SetStep(kStepMenu);
  s.CloseAllFiles();
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  DrawBox(s, 1, 1, 3, 80, 1);
  DrawBox(s, 4, 1, 22, 80, 2);
  DrawBox(s, 22, 1, 24, 80, 3);
  for (const MenuItem& m : kMenu) DrawBox(s, m.box_row, m.box_col, m.box_row + 2, m.box_col + 4, 1);
  CenterText(s, 2, "ZOVARIC LAYAWAY SYSTEM vH.3");
  for (const MenuItem& m : kMenu) s.scr.PrintAt(m.box_row + 1, m.box_col + 1, std::string{' ', m.key, ' '});
  s.Field();
  for (const MenuItem& m : kMenu) s.scr.PrintAt(m.box_row + 1, m.box_col + 6, m.text);
  s.Normal();
  return MenuStep::Choose;
}

// Takes in the entries a counter registered into "LAYAWAY.TMP"; a failure is shown and the
// files are left for the next merge.
void TakeInPendingEntries(Session& s) {
  try {
    MergePendingEntries(s);
  } catch (const Failure& f) {
    ErrorScreen(s, f);
  }
}

// Waits for one of the menu keys (any other key sounds the bell) and runs its item. A counter
// may have registered a layaway while the menu stood, so what it left pending is taken in first,
// as a start of the program would.
MenuStep Choose(Session& s) {
  while (true) {
    char k = GetKey(s);
    for (const MenuItem& m : kMenu) {
      if (m.key != k) continue;
      if (!m.run) return MenuStep::Leave;
      if (FileExists(kPendingFile)) TakeInPendingEntries(s);
      m.run(s);
      return MenuStep::Draw;
    }
    s.scr.Bell();
  }
}

}  // namespace

void LayawayMenu(Session& s) {
  MenuStep at = MenuStep::Draw;
  while (at != MenuStep::Leave) at = at == MenuStep::Draw ? DrawMenu(s) : Choose(s);
  s.CloseAllFiles();
  s.Normal();
  s.scr.Clear();
}

void Instructions(Session& s) {
  SetStep(kStepInstructions);
  s.scr.SetColor(7, 0);
  s.scr.Clear();
  std::string missing;  // instruction files not in the shop's directory
  bool shown = true;
  for (const char* file : kInstructionFiles) {
    // A file that is not there is named, not handed to the pager, which would only fail on it.
    if (!FileExists(file)) {
      missing += std::string(missing.empty() ? "" : " AND ") + file;
    } else if (!s.dev.programs->RunPager(file)) {
      shown = false;
    }
  }
  if (!missing.empty() || !shown) {
    // Say what went wrong instead of returning to the menu without a word.
    s.scr.Clear();
    if (!missing.empty()) s.scr.PrintAt(11, 1, "NOT IN THIS DIRECTORY: " + missing + ".");
    if (!shown) s.scr.PrintAt(12, 1, "THE INSTRUCTIONS COULD NOT BE SHOWN: THE PAGER PROGRAM DID NOT START.");
    PressEnter(s);
  }
}

void ReadCompanyAtStart(Session& s) {
  SetStep(kStepReadCompany);
  try {
    ReadCompanyTotals(s.cmp);
  } catch (const Failure&) {
    // The file was found at start-up; a short one still gives the lines before its end.
  }
}

ProgramHooks LayawayHooks() {
  ProgramHooks h;
  // The files are left so that the next start finishes a failed merge; this run goes on.
  h.before_colors = TakeInPendingEntries;
  h.prepare = ReadCompanyAtStart;
  h.main_screen = LayawayMenu;
  return h;
}

int RunLayawayProgram(Session& s) { return RunProgram(s, ProgramKind::kLayaway, LayawayHooks()); }

}  // namespace vrn::layaway
