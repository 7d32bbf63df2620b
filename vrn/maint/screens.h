// The maintenance screens of the menu's choice "M": items (find, change, add, delete), receiving,
// stock taking, price changes, clients (find, change, add, delete), the ticket footer and the
// settings. They are screens in the style of the programs (frame, field editor with its key bar,
// the bell on a wrong answer, F1 leaves, F2 goes back, F6 saves) over the operations of maint.h,
// so a screen and a command change the files the same way.
#pragma once

#include "toolkit/session.h"

namespace vrn::maint {

// The maintenance menu and its functions, until F1 or "Q" returns to the main menu. The caller
// holds the run lock shared, beside the counters and other screens: every save is one step under
// the step lock, worked out from the files as they are then. Printed lists go to s.printer.
void RunMaintenance(Session& s);

}  // namespace vrn::maint
