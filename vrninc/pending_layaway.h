// Charge tickets offered for layaway whose registration has not been made: the shop file
// "LAYAWAY.PND", a text file of one line per ticket, "TICKET,AMOUNT,DATE,CLIENT NAME" CR LF (the
// name last, so it may hold commas). The sale of a charge ticket adds its line in the sale's own
// journal step, when the layaway offer is to follow; the registration, the clerk's "N" at the
// offer, the layaway program's manual entry of the same ticket number and "VRN layaway-pending
// --drop" take it out in theirs. A ticket stopped anywhere in between is therefore named at every
// start until it is registered or dropped, and the file never disagrees with the layaway files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"
#include "vrninc/file_names.h"

namespace vrn {

struct PendingLayaway {
  std::string ticket;  // the ticket number, trimmed ("1001")
  std::string amount;  // the ticket's total as shown ("21.30")
  std::string date;    // the day of the sale, "MM-DD-YYYY"
  std::string client;  // the client's name as on the ticket
};

// The tickets waiting, in the order they were sold. No file (or one that is no plain file) holds
// none; a line not of the form is passed over.
std::vector<PendingLayaway> ReadPendingLayaways();

// Adds p to the tickets waiting, as a change of step (the file replaced whole).
void StagePendingAdded(ChangeSet& step, const PendingLayaway& p);
// Takes the ticket of this number (compared by value: " 1001" is 1001) out, as a change of
// step (the file removed when none is left). False, and nothing staged, when it is not waiting.
bool StagePendingRemoved(ChangeSet& step, std::string_view ticket);

// The lines naming every ticket waiting and what to do about them, for the repair at a
// program's start and the VRN commands; none when nothing waits.
std::vector<std::string> PendingLayawayLines();

}  // namespace vrn
