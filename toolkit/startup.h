// Start-up and leaving of the three interactive programs, and the loop that sends every
// unexpected failure to the error screen and back to the program's restart point.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/session.h"

namespace vrn {

enum class ProgramKind { kTicket, kReport, kLayaway };

// Location numbers of the start-up and leaving steps, shown in the error line. A program numbers
// the steps of its own screens from 100 up, so a number always tells where a failure arose.
enum StartupStep : int {
  kStepStartValues = 1,      // the program-wide values are set
  kStepColorCheck = 2,       // "VRN.CLR" read and the refusal without it
  kStepCompanyCheck = 3,     // layaway: the "VRN.CMP" check and its refusal
  kStepBeforeColors = 4,     // layaway: merging pending entries (the hook may set finer steps)
  kStepMonitorQuestion = 5,  // layaway: the monitor-type question
  kStepPrepare = 6,          // the program's own preparation (the hook may set finer steps)
  kStepRestart = 7,          // the restart point
  kStepMainScreen = 8,       // set before the main screen runs (it sets its own steps)
  kStepLeave = 9,            // leaving: starting the main system program
  kStepRepair = 10,          // the repair at start: the crash journal, part layaway records
};

// Program-wide values of the programs: field masks.
inline constexpr std::string_view kNumberMask = "9999999999";
inline constexpr std::string_view kText30 = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";

struct ProgramHooks {
  // Layaway only: runs after the "VRN.CMP" check and before the colour file is read (the merge
  // of pending layaway entries).
  std::function<void(Session&)> before_colors;
  // The program's own preparation after start-up (reading the company totals).
  std::function<void(Session&)> prepare;
  // The main screen and its functions; runs after each restart point and returns when the user
  // leaves the program. Failures thrown out of it show the error screen, then the restart point
  // runs and main_screen is called again.
  std::function<void(Session&)> main_screen;
};

// Runs a program from its start-up to its end. Returns the exit code when the program ends back
// to the operating system (0 after the user's own choice, 1 after a refusal to run); leaving
// through the main system program does not return (the real program is replaced; in tests the
// fake throws).
int RunProgram(Session& s, ProgramKind kind, const ProgramHooks& hooks);

// The start-up steps up to the restart point: program-wide values, the colour file and, for the
// layaway program, the company file check, the merge hook and the monitor question, then the
// preparation hook. Returns an exit code when the program ends during start-up, nothing when it
// goes on to its restart point. A failure of a step that is not allowed to fail is thrown.
std::optional<int> StartProgram(Session& s, ProgramKind kind, const ProgramHooks& hooks);

// The restart point: files closed, a step left in the journal by a failure finished, whole-width
// window rows 1 to 24, normal colours, screen clear. A step that cannot be finished is tried once;
// failing again, a screen says in one line that it is not stored yet and what to do, ENTER tries
// again and F1 gives false: the program is to be left, the journal kept for its next start (which
// repairs first). No main screen runs while the step waits.
bool RestartPoint(Session& s, ProgramKind kind);

// Lines told at a start (what the repair did, the tickets waiting for their layaway registration),
// from row 10 down, each broken at 80 columns, with a pause for ENTER; the screen is left clear.
void ShowLines(Session& s, const std::vector<std::string>& lines);

// Leaving steps of each program (clear, "EXITING..." where the program writes it, start the main
// system program). Returns the exit code when the program ends back to the operating system (the
// layaway program without a colour answer); otherwise it does not return, and a main system
// program that cannot be started throws its Failure.
int LeaveProgram(Session& s, ProgramKind kind);

}  // namespace vrn
