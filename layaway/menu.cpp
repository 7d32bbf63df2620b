// The layaway menu, the instructions item, the start-up hooks and the program as a whole.
#include <cstring>

#include "layaway/layaway.h"
#include "platform/files.h"
#include "platform/failure.h"
#include "toolkit/screens.h"
#include "vrninc/colors.h"
#include "vrninc/company.h"

namespace vrn::layaway {

namespace {

struct MenuItem {
  char key;          // the key that starts the item
  int box_row;       // top row of the small frame around the key letter
  int box_col;       // left column of that frame
  const char* text;  // the menu text, written in the field colours
};

// In the order the frames are drawn.
const MenuItem kMenu[] = {
    {'M', 5, 3, " MANUAL LAYAWAY ENTRY "},
    {'E', 8, 3, " ENTER LAYAWAY INFO (TICKET)"},
    {'D', 11, 3, " DELETE LAYAWAY "},
    {'V', 14, 3, " VIEW LAYAWAYS "},
    {'P', 5, 40, " PRINT LAYAWAY STATUS "},
    {'!', 14, 40, " INSTRUCTIONS"},
    {'Q', 18, 40, " Quit "},
};

void DrawMenu(Session& s) {
  SetStep(3100);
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
}

// Waits for one of the menu keys; any other key sounds the bell.
char MenuKey(Session& s) {
  while (true) {
    char k = GetKey(s);
    for (const MenuItem& m : kMenu)
      if (m.key == k) return k;
    s.scr.Bell();
  }
}

}  // namespace

void LayawayMenu(Session& s) {
  while (true) {
    DrawMenu(s);
    switch (MenuKey(s)) {
      case 'M': ManualEntry(s); break;
      case 'E': PaymentEntry(s); break;
      case 'D': DeleteLayaway(s); break;
      case 'V': ViewLayaways(s); break;
      case 'P': StatusReport(s); break;
      case '!': Instructions(s); break;
      case 'Q':
        s.CloseAllFiles();
        s.Normal();
        s.scr.Clear();
        return;
    }
  }
}

void Instructions(Session& s) {
  SetStep(3700);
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
  SetStep(3020);
  try {
    ReadCompanyTotals(s.cmp);
  } catch (const Failure&) {
    // The file was found at start-up; a short one still gives the lines before its end.
  }
}

ProgramHooks LayawayHooks() {
  ProgramHooks h;
  h.before_colors = [](Session& s) {
    try {
      MergePendingEntries(s);
    } catch (const Failure& f) {
      // The files are left so that the next start finishes the merge; this run goes on.
      s.files.CloseAll();
      ErrorScreen(s, f);
    }
  };
  h.prepare = ReadCompanyAtStart;
  h.main_screen = LayawayMenu;
  return h;
}

int RunLayawayProgram(Session& s) { return RunProgram(s, ProgramKind::kLayaway, LayawayHooks()); }

}  // namespace vrn::layaway
