// The colour file "VRN.CLR" and the error screen shown for every unexpected failure.
#pragma once

#include "platform/failure.h"
#include "vrninc/session.h"

namespace vrn {

// Reads the first value of "VRN.CLR" (leading blanks skipped, up to a comma or the line end) into
// s.ColorAnswer and sets the colours: "Y" colour, "N" monochrome, anything else leaves them. A
// missing, unreadable or empty file gives an empty answer. Returns the answer.
std::string ReadColorFile(Session& s);

// The error line: "Dangerous error" + the error number + " in" + the location number + ".",
// each number with a leading and a trailing blank.
std::string ErrorLine(int error_number, int location);

// Shows the error screen for a failure: whole screen as window, three bells, the error line and
// the four lines of advice, then the wait for ENTER. Returns when ENTER was pressed; the caller
// then goes to its restart point.
void ErrorScreen(Session& s, const Failure& f);

}  // namespace vrn
