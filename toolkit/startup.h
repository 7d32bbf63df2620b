// Start-up and leaving of the three interactive programs, and the loop that sends every
// unexpected failure to the error screen and back to the program's restart point.
#pragma once

#include <functional>

#include "vrninc/session.h"

namespace vrn {

enum class ProgramKind { kTicket, kReport, kLayaway };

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
// to the operating system; leaving through the main system program does not return (the real
// program is replaced; in tests the fake throws).
int RunProgram(Session& s, ProgramKind kind, const ProgramHooks& hooks);

// Leaving steps of each program (clear, "EXITING...", start the main system program). Used by
// RunProgram; a main screen that leaves by itself simply returns instead.
void LeaveProgram(Session& s, ProgramKind kind);

}  // namespace vrn
