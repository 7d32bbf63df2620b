// The menu's "H  TICKET HISTORY": the questions of a search (ticket number, a date range, a piece
// of the client's name), the list of the entries of "VRN.HST" that match, newest first, a page at
// a time, and the entry chosen shown as it stands in the file, with F4 printing it marked COPY.
#pragma once

#include "toolkit/session.h"

namespace vrn::history {

// Runs the history screens until the user leaves with F1; the caller redraws its own screen.
void TicketHistory(Session& s);

}  // namespace vrn::history
