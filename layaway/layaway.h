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

// Location numbers of the program's steps, shown on the error screen.
enum LayawayStep : int {
  kStepMerge = 3010,                 // the start-up merge of pending entries
  kStepMergeTaken = 3011,            // the merge: a merge stopped half way finished
  kStepMergeCount = 3012,            // the merge: the pending entries counted
  kStepMergeBuild = 3013,            // the merge: "LAYAWAY.NEW" built
  kStepMergeRename = 3014,           // the merge: the renames
  kStepReadCompany = 3020,           // "VRN.CMP" read at start
  kStepMenu = 3100,                  // the menu
  kStepPaymentLookup = 3200,         // payment: the layaway looked up
  kStepPaymentAmount = 3210,         // payment: the amount
  kStepPaymentDueDate = 3220,        // payment: the next due date
  kStepPaymentStore = 3230,          // payment: stored as one step
  kStepPaymentRecord = 3240,         // payment record: the client lines
  kStepPaymentRecordEntries = 3245,  // payment record: the entries
  kStepPaymentCash = 3250,           // payment: the daily cash total
  kStepPaymentLedger = 3260,         // payment: the ledger link
  kStepDeleteLookup = 3300,          // deletion: the layaway looked up
  kStepDeleteConfirm = 3310,         // deletion: the confirmation
  kStepDeleteClients = 3350,         // deletion: the client records kept
  kStepDeleteEntries = 3360,         // deletion: the entries kept
  kStepDeleteStore = 3370,           // deletion: stored as one step
  kStepListingForm = 3400,           // listings: the form
  kStepListingOutput = 3410,         // listings: screen or printer
  kStepListingStart = 3420,          // listings: the count of layaways
  kStepListingClient = 3430,         // listings: a layaway's client line
  kStepListingEntries = 3440,        // listings: its entries
  kStepListingClosing = 3450,        // listings: its closing line
  kStepListingEnd = 3460,            // listings: the end
  kStepStatusDate = 3500,            // payments due: the check date
  kStepStatusPrint = 3510,           // payments due: the printed list
  kStepManualField = 3600,           // manual entry: field 1 to 10 is 3600 plus its index
  kStepManualSave = 3620,            // manual entry: the save question
  kStepManualClients = 3630,         // manual entry: the client record
  kStepManualEntry = 3640,           // manual entry: the opening entry
  kStepInstructions = 3700,          // the instructions
};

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
