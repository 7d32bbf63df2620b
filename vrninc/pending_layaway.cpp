// The list of charge tickets whose layaway registration was not made, kept in "LAYAWAY.PND".
#include "vrninc/pending_layaway.h"

#include <sys/stat.h>

#include "numtext/numtext.h"
#include "platform/files.h"
#include "vrninc/records.h"

namespace vrn {

namespace {

constexpr size_t kMostNamed = 8;  // lines named one by one; beyond them a count

// Nothing is escaped, so ticket, amount and date must hold no comma: the reader splits at the
// first three and leaves later ones to the name.
std::string Text(const std::vector<PendingLayaway>& list) {
  std::string out;
  for (const PendingLayaway& p : list) out += p.ticket + "," + p.amount + "," + p.date + "," + p.client + "\r\n";
  return out;
}

// Only stages the change; the caller commits step. An empty list removes the file, so no empty
// file is left behind.
void Stage(ChangeSet& step, const std::vector<PendingLayaway>& list) {
  if (list.empty())
    step.Remove(kPendingLayawayFile);
  else
    step.Replace(kPendingLayawayFile, Text(list));
}

bool SameTicket(std::string_view a, std::string_view b) { return NumValue(a) == NumValue(b); }

}  // namespace

std::vector<PendingLayaway> ReadPendingLayaways() {
  std::vector<PendingLayaway> out;
  struct stat st;
  // lstat judges a symbolic link itself, not its target, so a link counts as no list.
  if (::lstat(kPendingLayawayFile, &st) != 0 || !S_ISREG(st.st_mode)) return out;
  for (const std::string& line : ReadTextLines(kPendingLayawayFile)) {
    // Each search passes npos on when the one before failed. Searching from npos + 1 would wrap to
    // 0 and find the first comma again. Testing c alone therefore proves all three commas.
    size_t a = line.find(','), b = a == std::string::npos ? a : line.find(',', a + 1);
    size_t c = b == std::string::npos ? b : line.find(',', b + 1);
    if (c == std::string::npos || a == 0) continue;
    // "1001,21.30,05-01-2024,SMITH, J" has its commas at 4, 10 and 21, and the client becomes
    // "SMITH, J".
    out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1, c - b - 1),
                   line.substr(c + 1)});
  }
  return out;
}

// Starts from the list on disk, not from what step already holds. An older line of the same number
// goes first, so a ticket has one line, at the end.
void StagePendingAdded(ChangeSet& step, const PendingLayaway& p) {
  std::vector<PendingLayaway> list = ReadPendingLayaways();
  std::erase_if(list, [&](const PendingLayaway& q) { return SameTicket(q.ticket, p.ticket); });
  list.push_back(p);
  Stage(step, list);
}

bool StagePendingRemoved(ChangeSet& step, std::string_view ticket) {
  std::vector<PendingLayaway> list = ReadPendingLayaways();
  if (std::erase_if(list, [&](const PendingLayaway& q) { return SameTicket(q.ticket, ticket); }) == 0)
    return false;
  Stage(step, list);
  return true;
}

std::vector<std::string> PendingLayawayLines() {
  const std::vector<PendingLayaway> list = ReadPendingLayaways();
  std::vector<std::string> lines;
  if (list.empty()) return lines;
  for (size_t i = 0; i < list.size() && i < kMostNamed; ++i) {
    const PendingLayaway& p = list[i];
    lines.push_back("LAYAWAY NOT REGISTERED: TICKET " + p.ticket + ", " + Trimmed(p.client) + ", " +
                    p.amount + " (SOLD " + p.date + ").");
  }
  if (list.size() > kMostNamed)
    lines.push_back("AND " + std::to_string(list.size() - kMostNamed) +
                    " MORE: VRN layaway-pending LISTS THEM ALL.");
  lines.push_back("REGISTER IT BY MANUAL ENTRY (M) IN THE LAYAWAY PROGRAM, OR DROP IT WITH VRN "
                  "layaway-pending --drop TICKET.");
  return lines;
}

}  // namespace vrn
