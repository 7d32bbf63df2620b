// The history search's filter and the message for a damaged run of "VRN.HST".
#include "vrn/history/history_file.h"

#include "numtext/numtext.h"

namespace vrn::history {

bool HistoryFilter::Matches(const HistoryEntry& e) const {
  // Keys in YYYYMMDD form order as dates do, and both bounds are inclusive: from_key 20240105
  // keeps 20240105 and drops 20240104.
  if (from_key != 0 && e.date_key < from_key) return false;
  if (to_key != 0 && e.date_key > to_key) return false;
  if (e.kind == HistoryEntry::Kind::kComment) return !ticket && client.empty();
  // Compared by value, not as text; a ticket of 0 still filters, since only an unset optional
  // means any.
  if (ticket && NumValue(e.ticket) != *ticket) return false;
  // The search is byte for byte, so "smith" misses "SMITH".
  if (!client.empty() && e.client_name.find(client) == std::string::npos) return false;
  return true;
}

std::string DamageMessage(const DamagedRun& run) {
  std::string where = run.first_line == run.last_line
                          ? "line " + std::to_string(run.first_line)
                          : "lines " + std::to_string(run.first_line) + " to " +
                                std::to_string(run.last_line);
  return std::string(kHistoryFile) + " " + where +
         ": not a whole ticket record or comment (damaged or cut off); skipped";
}

}  // namespace vrn::history
