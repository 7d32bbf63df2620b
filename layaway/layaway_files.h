// The layaway files as the functions of the program use them: finding a layaway by its number,
// adding up what is still owed, the start-up merge of pending opening entries and the compaction
// that removes a layaway. Ticket numbers are always compared by their value as numbers, so " 77",
// "77" and "0077" name the same layaway.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/session.h"

namespace vrn::layaway {

// Names of the files the merge and the deletion put beside the real ones.
inline constexpr const char* kEntriesFile = "LAYAWAY.DAT";
inline constexpr const char* kPendingFile = "LAYAWAY.TMP";
inline constexpr const char* kClientsFile = "LAYAWAY.CLI";
// The new "LAYAWAY.DAT" while the merge builds it.
inline constexpr const char* kMergedFile = "LAYAWAY.NEW";
// "LAYAWAY.TMP" renamed once its entries are in the finished "LAYAWAY.NEW": while this file
// exists, its entries are taken in but "LAYAWAY.DAT" may not hold them yet.
inline constexpr const char* kTakenFile = "LAYAWAY.MRG";

// A ticket number field or typed text as the number it names.
double TicketValue(std::string_view text);

// Opens "LAYAWAY.CLI" (file 1, left open) and returns the position of the first record whose
// number equals `number`, or 0 when there is none. A number that reads as 0 names a free slot,
// never a layaway, so it is never found.
int64_t FindLayaway(Session& s, double number);

// Opens "LAYAWAY.DAT" (file 2, left open) and adds up the amounts of the entries of `number` in
// double precision: what the layaway still owes.
double AmountDue(Session& s, double number);

// Removes the "LAYAWAY.CLI" record at `position`, every entry of `number` and every entry whose
// number reads as 0. Both compacted files replace the old ones in one step of the crash journal:
// an interruption leaves the layaway whole or removed from both files.
void RemoveLayaway(Session& s, int64_t position, double number);

}  // namespace vrn::layaway
