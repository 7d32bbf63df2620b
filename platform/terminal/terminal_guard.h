// Leaves the terminal usable on every way a program can end. While a program has the terminal in
// its own modes (raw input, the full-screen display), a signal that ends the program (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, and the crash signals), an uncaught exception or a call of exit()
// first puts the terminal back the way it was found, then the program ends as it would have
// without the guard (the signal is raised again with its default action).
#pragma once

#include <string>

namespace vrn::term {

// Remembers the modes of the terminal on standard input and output as they are now, and installs
// the handlers (once per process; a signal the program was started with ignored stays ignored).
void GuardTerminal();

// The bytes that give the screen back on a fatal signal (leave the full-screen mode, show the
// cursor, plain attributes): written with write(2), as nothing else is safe inside a handler.
void SetRestoreSequence(const std::string& bytes);

// What puts the terminal back outside a signal handler (at exit() or an uncaught exception).
// Called at most once per arming; may be null.
void SetOrderlyRestore(void (*restore)());

// Whether the terminal is now in the program's modes and must be restored if the program ends.
void SetTerminalTaken(bool taken);

}  // namespace vrn::term
