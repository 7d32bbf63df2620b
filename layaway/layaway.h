// The layaway program: tickets that customers pay off in instalments. It takes the layaways the
// ticket program registered into its entry file at start, and runs its menu of seven items:
// manual entry, payments with the printed payment record, deletion, the listings, the payments-due
// report, the instructions and quit. main.cpp and the tests enter the program here.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/startup.h"
#include "toolkit/session.h"
#include "vrninc/file_names.h"

namespace vrn::layaway {

// The whole program on a session: start-up, merge, menu, leaving. Returns the exit code when the
// program ends back to the operating system.
int RunLayawayProgram(Session& s);

// The start-up, preparation and main-screen hooks of the program.
ProgramHooks LayawayHooks();

// Start-up merge: moves the opening entries of "LAYAWAY.TMP" to the end of "LAYAWAY.DAT" so that
// an interruption at any moment leaves every pending entry there exactly once after the next
// start. Failures propagate.
void MergePendingEntries(Session& s);

// Reads "VRN.CMP" into s.cmp; a missing or short file leaves what was read and goes on.
void ReadCompanyAtStart(Session& s);

// The menu and its functions until the user quits ("Q"); returns then.
void LayawayMenu(Session& s);

// The menu items; each returns to the menu.
void ManualEntry(Session& s);     // "M"
void PaymentEntry(Session& s);    // "E"
void DeleteLayaway(Session& s);   // "D"
void ViewLayaways(Session& s);    // "V"
void StatusReport(Session& s);    // "P"
void Instructions(Session& s);    // "!"

// The day number of a "MM-DD-YYYY" text, 1 January 1984 being day 1. Years 1901 to 1999, and any
// year written with two digits, are read from the last two characters of the text; a year
// written with four digits from 2000 on counts on from 1999 with the true leap years.
float DayNumber(std::string_view date);

// The instruction files shown by the pager, in order.
inline constexpr const char* kInstructionFiles[] = {kInstructionsFile, kLayawayInstructionsFile};

}  // namespace vrn::layaway
