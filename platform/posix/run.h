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
// Before anything else it takes the lock "VRN.LCK" of the current directory. When another
// program of the system holds it, it writes "Another program of the system is running in this
// directory. Press a key." on one line of the standard error stream, waits for a key (when
// standard input is a terminal), touches no other file and returns 1. A lock file that cannot be made (the directory
// may not be written) is told the same way with its reason, also returning 1.
//
// It returns 1 with a one-line message when there is no usable terminal or when an environment
// setting is malformed (VRN_CLOCK), and 2 with a message when body lets an exception escape (a
// fault of the program: its own failures are handled by its error screen). In every case the
// terminal is given back before the message is written. The lock is held until this returns; a
// body that starts the main system program never returns (the lock goes with the exec).
int RunInteractive(const char* name, std::function<int(Console&, Devices&)> body);

// Whether standard input and output are both a terminal, as RunOnTerminal needs them.
bool OnTerminal();

// The same without the lock, for the menu, which changes no file: a second terminal may show the
// menu of the same shop.
int RunOnTerminal(const char* name, std::function<int(Console&, Devices&)> body);

}  // namespace vrn
