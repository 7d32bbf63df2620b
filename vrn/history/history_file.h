// The history search: which entries of "VRN.HST" a search keeps, and the message for the lines
// of the file that are no whole entry. The file's entries and their reader are the history
// record's (vrninc/history_record.h).
#pragma once

#include <optional>
#include <string>

#include "vrninc/history_record.h"

namespace vrn::history {

// What a search keeps: every condition given must hold. Comment entries have no ticket number
// and no client, so a search by either finds none of them; a date condition finds them by their
// date.
struct HistoryFilter {
  std::optional<double> ticket;       // ticket number
  int from_key = 0, to_key = 0;       // YYYYMMDD bounds, 0 when open
  std::string client;                 // part of the client name (code page 437, capitals); "" any
  bool Matches(const HistoryEntry& e) const;
};

// The message for a damaged run, naming its lines: "VRN.HST lines 12 to 20: ...".
std::string DamageMessage(const DamagedRun& run);

}  // namespace vrn::history
