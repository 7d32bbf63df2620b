// Start-up, restart point and leaving of the ticket, report and layaway programs. The programs
// are meant to be started by the main system program: the colour file it writes is the sign of
// that, and each program hands control back to it by starting it in place of itself.
#include "platform/devices.h"
#include "toolkit/startup.h"

#include "platform/files.h"
#include "platform/journal.h"
#include "platform/keyboard.h"
#include "toolkit/colors.h"
#include "vrninc/file_names.h"
#include "vrninc/pending_layaway.h"
#include "toolkit/screens.h"

namespace vrn {

namespace {

constexpr int kRefusedExit = 1;  // exit code of a program that refused to run
constexpr int kChosenExit = 0;   // exit code of a program the user ended

// Start-up refusals hand back to the main system program. If even that cannot be started the
// error screen tells so and the program ends: going on to the restart point would let it run
// with nothing it needs read (for the ticket program a sale would then rewrite the company
// totals from empty values).
int HandBackAfterRefusal(Session& s) {
  try {
    s.CloseAllFiles();
    s.con.Refresh();
    s.dev.programs->StartMainSystem();
  } catch (const Failure& f) {
    ErrorScreen(s, f);
    s.files.CloseAll();
  }
  return kRefusedExit;
}

}  // namespace

void ShowLines(Session& s, const std::vector<std::string>& lines) {
  s.scr.Clear();
  int row = 10;
  for (const std::string& l : lines)
    for (const std::string& r : WrapRows(l, 80))
      if (row < 24) s.scr.PrintAt(row++, 1, r);
  PressEnter(s);
  s.scr.Clear();
}

namespace {

// The repair at start, before any other file is read: a step a stopped program left unfinished
// is completed or thrown away (RecoverJournal), and the ticket and layaway programs, which write
// the layaway files, keep aside any part record at the end of one. Each thing repaired is told on
// the screen with a pause, and so is every charge ticket whose layaway registration was never
// made. False when the repair failed (the screen has told why): the program must not run on
// files in an unknown state.
bool RepairAtStart(Session& s, ProgramKind kind) {
  std::vector<std::string> lines;
  try {
    StepLock lock;  // no other program writes while the files are looked over
    std::string journal = RecoverJournal();
    if (!journal.empty()) lines.push_back(journal);
    if (kind != ProgramKind::kReport)
      for (std::string& l : SetAsidePartialRecords()) lines.push_back(std::move(l));
    for (std::string& l : PendingLayawayLines()) lines.push_back(std::move(l));
  } catch (const JournalStuck& f) {
    s.files.CloseAll();
    s.scr.Bell();
    ShowLines(s, {f.line});
    return false;
  } catch (const Failure& f) {
    s.files.CloseAll();
    ErrorScreen(s, f);
    return false;
  }
  if (!lines.empty()) ShowLines(s, lines);
  return true;
}

// A "VRN.CMP" that is missing or short is never written back by the ticket or layaway program:
// it would lose the settings it did not read. The program tells so and hands back to the main
// system program. The layaway program keeps its own message for a missing file.
std::optional<int> RefuseDamagedCompanyFile(Session& s) {
  int lines = 0;
  std::string why;
  try {
    if (CompanyFileWhole(lines)) return std::nullopt;
    why = lines == 0 ? std::string(kCompanyFile) + " NOT FOUND: 0 OF ITS 456 LINES WERE READ."
                     : std::string(kCompanyFile) + " IS SHORT: " + std::to_string(lines) + " OF ITS 456 LINES WERE READ.";
  } catch (const Failure& f) {
    why = std::string(kCompanyFile) + " CANNOT BE READ: " + FailureWords(f.kind) + ".";
  }
  s.CloseAllFiles();
  s.scr.Bell();
  s.scr.Clear();
  s.scr.PrintAt(1, 1, "NEED TO CHECK YOUR COMPANY INFO IN MAIN VRN PROGRAM.");
  s.scr.PrintAt(2, 1, why);
  PressEnter(s);
  return HandBackAfterRefusal(s);
}

bool CompanyFileOpens() { return FileOpensForReading(kCompanyFile); }

// Layaway: asks whether the screen is a colour or a monochrome one. Returns false for "Q".
bool AskMonitorType(Session& s) {
  Screen& scr = s.scr;
  scr.SetColor(7, 0);
  scr.Clear();
  DrawBox(s, 1, 1, 24, 80, 1);
  scr.SetColor(23, 0);  // blinking white on black
  scr.PrintAt(24, 1, "---->");
  scr.PrintAt(24, 76, "<----");
  scr.SetColor(7, 0);
  CenterText(s, 24, "Enter monitor type:  C-color  M-mono   Q-quit");
  while (true) {
    std::string k = s.con.WaitKey();
    if (k == "C" || k == "c") {
      s.colors.SetColour();
      return true;
    }
    if (k == "M" || k == "m") {
      s.colors.SetMono();
      return true;
    }
    if (k == "Q" || k == "q") return false;
    scr.Bell();
  }
}

}  // namespace

std::optional<int> StartProgram(Session& s, ProgramKind kind, const ProgramHooks& hooks) {
  Screen& scr = s.scr;
  SetStep(kStepStartValues);
  s.colors.SetMono();
  scr.ResetWindow();
  scr.Locate(1, 1);
  scr.SetColor(s.colors.NormalFg, s.colors.NormalBg);

  SetStep(kStepRepair);
  if (!RepairAtStart(s, kind)) return HandBackAfterRefusal(s);
  scr.Locate(1, 1);

  if (kind == ProgramKind::kLayaway) {
    SetStep(kStepCompanyCheck);
    if (!CompanyFileOpens()) {
      s.CloseAllFiles();
      scr.Bell();
      scr.Clear();
      scr.Print("NEED TO CHECK YOUR COMPANY INFO IN MAIN VRN PROGRAM.");
      PressEnter(s);
      return HandBackAfterRefusal(s);
    }
    if (std::optional<int> refused = RefuseDamagedCompanyFile(s)) return refused;
    SetStep(kStepBeforeColors);
    if (hooks.before_colors) hooks.before_colors(s);
    SetStep(kStepColorCheck);
    if (ReadColorFile(s).empty()) {
      SetStep(kStepMonitorQuestion);
      if (!AskMonitorType(s)) return LeaveProgram(s, kind);
    }
  } else {
    SetStep(kStepColorCheck);
    if (ReadColorFile(s).empty()) {
      if (kind == ProgramKind::kTicket) {
        scr.Bell();
        scr.Print("TICKET PROGRAM MUST BE ENTERED THROUGH MAIN SYSTEM.");
        scr.PrintAt(23, 29, "PRESS ENTER TO CONTINUE.");
        s.con.WaitKey();
        return HandBackAfterRefusal(s);
      }
      scr.Clear();
      scr.PrintLine("REPORT PROGRAM  MUST BE ENTERED VIA MAIN VRN SYSTEM.");
      scr.Print("PRESS ANY KEY TO EXIT.");
      s.con.WaitKey();
      s.CloseAllFiles();
      return kRefusedExit;
    }
    if (kind == ProgramKind::kTicket) {
      SetStep(kStepCompanyCheck);
      if (std::optional<int> refused = RefuseDamagedCompanyFile(s)) return refused;
    }
    scr.SetColor(7, 0);
    scr.Clear();
  }

  SetStep(kStepPrepare);
  if (hooks.prepare) hooks.prepare(s);
  return std::nullopt;
}

namespace {

// What waits for the step, in the program's words.
const char* WhatWaits(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::kTicket: return "NO NEW TICKET STARTS UNTIL IT IS STORED.";
    case ProgramKind::kReport: return "NO REPORT RUNS UNTIL IT IS STORED.";
    case ProgramKind::kLayaway: return "NO LAYAWAY CHANGE STARTS UNTIL IT IS STORED.";
  }
  return "";
}

// The screen of a step whose journal is complete and that still cannot be finished once the
// restart point has tried it again after the error screen: the one line of what is not stored
// and what to do, no error screen again. True when the clerk asks to try again (ENTER), false
// when the program is to be left (F1) with the journal kept for the next start.
bool WaitOnPendingStep(Session& s, ProgramKind kind, const std::string& line) {
  s.scr.ResetWindow();
  s.Normal();
  s.scr.Clear();
  s.scr.Bell();
  int row = 8;
  for (const std::string& r : WrapRows(line, 80)) s.scr.PrintAt(row++, 1, r);
  s.scr.PrintAt(row + 1, 1, WhatWaits(kind));
  s.Field();
  s.scr.PrintAt(23, 1, "ENTER: TRY AGAIN     F1: LEAVE THE PROGRAM (ITS NEXT START STORES IT FIRST)");
  s.Normal();
  while (true) {
    const std::string k = s.con.WaitKey();
    if (k == "\r") return true;
    if (k == key::F(1)) return false;
    s.scr.Bell();
  }
}

}  // namespace

bool RestartPoint(Session& s, ProgramKind kind) {
  // The three programs differ only in whether the error screen is installed before or after the
  // files are closed, which makes no difference here: the caller's loop catches either way.
  SetStep(kStepRestart);
  s.CloseAllFiles();
  // A step whose journal was complete when it failed (a full disk while its files were put in
  // place) is finished here, before any screen reads the files again. It is tried once after the
  // error screen; failing again, the waiting screen says in one line what is not stored and what
  // to do, and lets the clerk try again or leave, never the error screen over and over.
  bool waited = false;
  while (true) {
    try {
      const std::string repaired = RecoverJournal();
      // A journal set aside is never passed over in silence; a step finished once the clerk was
      // told it waits is confirmed.
      if (!repaired.empty() && (waited || repaired.compare(0, 9, "SET ASIDE") == 0)) {
        s.scr.ResetWindow();
        s.Normal();
        ShowLines(s, {repaired});
      }
      break;
    } catch (const Failure& f) {
      s.CloseAllFiles();
      if (!WaitOnPendingStep(s, kind, PendingStepLine(f))) return false;
      waited = true;
    }
  }
  // The error screen made rows 1 to 25 the text window. The main screens expect rows 1 to 24 with
  // row 25 left alone (the key bar), and their scrolling lists narrow the window from there, so
  // the window is put back before the screen is cleared.
  s.scr.ResetWindow();
  s.Normal();
  s.scr.Clear();
  return true;
}

int LeaveProgram(Session& s, ProgramKind kind) {
  SetStep(kStepLeave);
  Screen& scr = s.scr;
  switch (kind) {
    case ProgramKind::kTicket:
      s.Normal();
      scr.Clear();
      scr.Print("EXITING...");
      break;
    case ProgramKind::kReport:
      scr.Clear();
      scr.Print("EXITING...");
      break;
    case ProgramKind::kLayaway:
      s.Normal();
      scr.Clear();
      if (s.ColorAnswer.empty()) {
        s.CloseAllFiles();
        s.con.Refresh();
        return kChosenExit;
      }
      break;
  }
  s.CloseAllFiles();
  s.con.Refresh();
  s.dev.programs->StartMainSystem();
  // A starter that returns has handed over without replacing this process; the program ends.
  return kChosenExit;
}

int RunProgram(Session& s, ProgramKind kind, const ProgramHooks& hooks) {
  try {
    if (std::optional<int> ended = StartProgram(s, kind, hooks)) return *ended;
  } catch (const Failure& f) {
    ErrorScreen(s, f);
  }
  while (true) {
    try {
      if (!RestartPoint(s, kind)) return LeaveProgram(s, kind);
      SetStep(kStepMainScreen);
      if (hooks.main_screen) hooks.main_screen(s);
      return LeaveProgram(s, kind);
    } catch (const Failure& f) {
      ErrorScreen(s, f);
    }
  }
}

}  // namespace vrn
