// The menu's "H  TICKET HISTORY": the questions of a search (ticket number, a date range, a piece
// of the client's name), the list of the entries of "VRN.HST" that match, newest first, a page at
// a time, and the entry chosen shown as it stands in the file, with F4 printing it marked COPY.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "toolkit/session.h"

namespace vrn::history {

// Asked before F4 prints a copy: none when it may print, else why not ("" to say nothing).
using PrintGuard = std::function<std::optional<std::string>(Session&)>;

// Runs the history screens until the user leaves with F1; the caller redraws its own screen.
void TicketHistory(Session& s, const PrintGuard& may_print = {});

}  // namespace vrn::history
