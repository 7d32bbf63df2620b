// The frame of every interactive program's main(): the single-program lock, the terminal, the
// real devices, and the terminal given back however the program ends. A program's main() is
//
//   int main() {
//     return vrn::RunInteractive("LAYAWAY", [](vrn::Console& console, vrn::Devices& devices) {
//       vrn::Session s(console, devices);
//       return vrn::layaway::RunLayawayProgram(s);  // the program's own library
//     });
//   }
//
// and everything below the body is the same for a test, which passes a ScriptedDisplay's console
// and FakeDevices instead.
#pragma once

#include <functional>

#include "platform/console.h"
#include "platform/devices.h"

namespace vrn {

// Runs body with a Console on the terminal (TerminalDisplay) and the real devices (RealDevices,
// configured from the environment), and returns body's result as the exit status.
//
// Before anything else it takes the run lock of the current directory shared (ProgramLock), as
// the kind of program its name says (VRNTKT, VRNREPT, LAYAWAY), so any number of programs run side
// by side. When a command that needs the shop to itself (init --force, restore, settings --repair)
// holds it, it writes "A command that needs the shop to itself is running here. Press a key."
// on one line of the standard error stream, waits for a key (when standard input is
// a terminal), touches no other file and returns 1. A lock file that cannot be made (the
// directory may not be written) is told the same way with its reason, also returning 1.
//
// It returns 1 with a one-line message when there is no usable terminal or when an environment
// setting is malformed (VRN_CLOCK), and 2 with a message when body lets an exception escape (a
// fault of the program: its own failures are handled by its error screen). In every case the
// terminal is given back before the message is written. The lock is held until this returns; a
// body that starts the main system program never returns (the lock goes with the exec).
int RunInteractive(const char* name, std::function<int(Console&, Devices&)> body);

// Whether standard input and output are both a terminal, as RunOnTerminal needs them.
bool OnTerminal();

// The same without the run lock (the menu takes it itself, as a program of VRN).
int RunOnTerminal(const char* name, std::function<int(Console&, Devices&)> body);

}  // namespace vrn
