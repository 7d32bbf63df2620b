// The report menu: its screen, the report, level and output questions with every outcome of
// their table, the dispatch to the report families, and the program's run through the common
// start-up and exit.
#include <stdexcept>

#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "vrninc/company.h"
#include "vrnrept/conventions.h"
#include "vrnrept/report.h"

namespace vrn::report {

namespace {

// The steps of the menu. Each question returns where its answer leads.
enum class MenuStep { Draw, Report, Level, Output, Run, Leave };

// Entering the menu: files closed, the screen cleared in the normal colours and drawn afresh,
// the three letters back at their defaults.
MenuStep DrawMenu(Session& s, ReportState& st) {
  SetStep(kStepMenu);
  s.CloseAllFiles();
  // A screen report leaves the whole 25-row screen as the window; the menu works in rows 1 to 24.
  s.scr.ResetWindow();
  s.Normal();
  s.scr.Clear();
  st.ReportChoice = "F";
  st.DetailLevel = "D";
  st.OutputTarget = "D";
  DrawBox(s, 1, 1, 3, 80, 1);
  DrawBox(s, 4, 1, 22, 80, 2);
  DrawBox(s, 22, 1, 24, 80, 3);  // last, so its top edge replaces the single line on row 22
  CenterText(s, 2, "POINT-OF-SALE/INVENTORY REPORT SYSTEM");
  s.scr.PrintAt(7, 18, "C CATALOG        F FULL         I COMPANY INFO");
  s.scr.PrintAt(8, 21, "L CLIENT LIST    R  REORDERS     Q  QUIT");
  return MenuStep::Report;
}

MenuStep AskReport(Session& s, ReportState& st) {
  SetStep(kStepReportQuestion);
  s.scr.PrintAt(11, 31, "ENTER YOUR CHOICE: ");
  auto [typed, status] = FieldEditor(s, "X", st.ReportChoice, 11, 50);
  switch (status) {
    case EditExit:
      return MenuStep::Leave;
    case EditSkip:
      return MenuStep::Run;  // the current letters as they stand; the field is ignored
    case EditEmpty:
      return MenuStep::Level;
    case EditEnter:
      if (typed.size() == 1 && std::string_view("FCRLIQ").find(typed[0]) != std::string_view::npos) {
        st.ReportChoice = typed;
        return typed == "Q" ? MenuStep::Leave : MenuStep::Level;
      }
      break;
    default:  // F2, F3, F4, F6
      break;
  }
  s.scr.Bell();
  return MenuStep::Report;
}

MenuStep AskLevel(Session& s, ReportState& st) {
  SetStep(kStepLevelQuestion);
  s.scr.PrintAt(13, 27, "DETAILED OR SUMMARY (D/S): ");
  auto [typed, status] = FieldEditor(s, "X", st.DetailLevel, 13, 54);
  switch (status) {
    case EditExit:
      return MenuStep::Draw;
    case EditBack:
      return MenuStep::Report;
    case EditEmpty:
      return MenuStep::Output;
    case EditEnter:
      if (typed == "D" || typed == "S") {
        st.DetailLevel = typed;
        return MenuStep::Output;
      }
      break;
    default:  // F3 to F6
      break;
  }
  s.scr.Bell();
  return MenuStep::Level;
}

MenuStep AskOutput(Session& s, ReportState& st) {
  SetStep(kStepOutputQuestion);
  s.scr.PrintAt(15, 25, "EXIT, BACK, SCREEN, OR PRINT ");
  const EditStatus status = FieldEditor(s, "X", "", 15, 55).status;
  switch (status) {
    case EditExit:
      return MenuStep::Draw;
    case EditBack:
      return MenuStep::Level;
    case EditScreen:
    case EditEmpty:
      st.OutputTarget = "D";
      return MenuStep::Run;
    case EditPrinter:
      st.OutputTarget = "P";
      return MenuStep::Run;
    default:  // F5, F6 or a typed character: only F3, F4 and ENTER choose an output
      s.scr.Bell();
      return MenuStep::Draw;
  }
}

MenuStep RunChosenReport(Session& s, ReportState& st) {
  SetStep(kStepDispatch);
  s.scr.Clear();
  switch (st.ReportChoice.empty() ? 'F' : st.ReportChoice[0]) {
    case 'C': CatalogReport(s, st); break;
    case 'F': InventoryMasterReport(s, st); break;
    case 'I': CompanyReport(s, st); break;
    case 'L': ClientReport(s, st); break;
    case 'R': ReorderReport(s, st); break;
    default: break;
  }
  return MenuStep::Draw;
}

MenuStep RunMenuStep(Session& s, ReportState& st, MenuStep at) {
  switch (at) {
    case MenuStep::Draw: return DrawMenu(s, st);
    case MenuStep::Report: return AskReport(s, st);    // F1, "Q": Leave; F5: Run
    case MenuStep::Level: return AskLevel(s, st);      // F1: Draw; F2: Report
    case MenuStep::Output: return AskOutput(s, st);    // F1: Draw; F2: Level; F3, F4, ENTER: Run
    case MenuStep::Run: return RunChosenReport(s, st);  // always back to Draw
    case MenuStep::Leave: break;
  }
  throw std::logic_error("report menu: no transition");
}

}  // namespace

void ReadCompanyOnce(Session& s) {
  SetStep(kStepPrepare);
  try {
    ReadCompanyTotals(s.cmp);
  } catch (const Failure&) {
    // Not reported: the program runs with what was read (an empty name without the file).
    s.CloseAllFiles();
  }
}

void ReportMainScreen(Session& s, ReportState& st) {
  MenuStep at = MenuStep::Draw;
  while (at != MenuStep::Leave) at = RunMenuStep(s, st, at);
}

ProgramHooks ReportHooks(ReportState& st) {
  ProgramHooks hooks;
  hooks.prepare = [](Session& s) { ReadCompanyOnce(s); };
  hooks.main_screen = [&st](Session& s) { ReportMainScreen(s, st); };
  return hooks;
}

int RunReportProgram(Session& s, ReportState& st) {
  return RunProgram(s, ProgramKind::kReport, ReportHooks(st));
}

int RunReportProgram(Session& s) {
  ReportState st;
  return RunReportProgram(s, st);
}

}  // namespace vrn::report
