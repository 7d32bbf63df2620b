// The colour file "VRN.CLR" and the error screen shown for every unexpected failure.
#pragma once

#include "platform/failure.h"
#include "platform/screen.h"
#include "toolkit/program_values.h"

namespace vrn {

// Reads the first value of "VRN.CLR" (leading blanks skipped, up to a comma or the line end) into
// s.ColorAnswer and sets the colours: "Y" colour, "N" monochrome, anything else leaves them. A
// missing, unreadable or empty file gives an empty answer. Returns the answer.
std::string ReadColorFile(ProgramValues& s);

// The error line: "Dangerous error" + the error number + " in" + the location number + ".",
// each number with a leading and a trailing blank.
std::string ErrorLine(int error_number, int location);

// Draws the error screen for a failure: whole screen as window, three bells, the error line and
// the four lines of advice. The toolkit's ErrorScreen adds the wait for ENTER.
void ShowErrorScreen(Screen& scr, const Failure& f);

}  // namespace vrn
