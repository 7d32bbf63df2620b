// Small pieces of the real devices that other parts and tests use directly: the fixed-clock
// setting, the directory of the running program and a secret read from the terminal.
#pragma once

#include <optional>
#include <string>

namespace vrn {

// Reads a VRN_CLOCK value "MM-DD-YYYY HH:MM:SS" into its date and time texts; false (and both
// left alone) when it is not of that form or a field is out of range.
bool ParseFixedClock(const std::string& text, std::string& date, std::string& time);

// The directory that holds the running program (from /proc/self/exe), where the main system
// program and the other programs of the system are found. Throws Failure kProgramNotStarted
// when it cannot be told.
std::string ProgramDirectory();

// Writes prompt on the terminal (/dev/tty) and reads one line there with the echo off, so what
// is typed is never shown; none when there is no terminal or it was closed before the line ended.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

}  // namespace vrn
