// The layaway files as the functions of the program use them: finding a layaway by its number,
// adding up what is still owed, the start-up merge of pending opening entries and the compaction
// that removes a layaway. Ticket numbers are always compared by their value as numbers, so " 77",
// "77" and "0077" name the same layaway.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/session.h"
#include "vrninc/file_names.h"

namespace vrn::layaway {

// Names of the files the merge and the deletion put beside the real ones.
inline constexpr const char* kEntriesFile = kLayawayEntriesFile;
inline constexpr const char* kPendingFile = kLayawayTempFile;
inline constexpr const char* kClientsFile = kLayawayClientsFile;
// Left by the merge of an earlier version of the programs, stopped part way (see
// MergePendingEntries): the new "LAYAWAY.DAT" it was building, and "LAYAWAY.TMP" renamed once its
// entries were in the finished "LAYAWAY.NEW".
inline constexpr const char* kMergedFile = kLayawayMergedFile;
inline constexpr const char* kTakenFile = kLayawayTakenFile;

// A ticket number field or typed text as the number it names.
double TicketValue(std::string_view text);

// Opens "LAYAWAY.CLI" (file 1, held open by `clients`) and returns the position of the first
// record whose number equals `number`, or 0 when there is none. A number that reads as 0 names a
// free slot, never a layaway, so it is never found.
int64_t FindLayaway(Session& s, double number, OpenFiles& clients);

// The amount due of a layaway: the sum of its entries' amounts in file order (the opening amount
// less the payments, stored negative), added up in double precision as stored and then rounded
// to cents by the money rule (RoundCents), once. That one figure is the amount due shown by the
// payment entry and the deletion, the amount remaining of the listings and the amount due of the
// payment record, and the paid-off decision of a payment takes the same sum with the payment
// added: the amount shown due settles the layaway, one cent less leaves that cent due.
class DueSum {
 public:
  // Adds an entry by its stored text; returns its amount as stored.
  double Add(std::string_view entry_amount);
  // Adds an amount (a payment about to be stored).
  void Add(double amount) { sum_ += amount; }
  // What is still owed, rounded to cents: negative after an overpayment.
  double Amount() const;
  // Nothing is left to pay: the amount due is 0.00 or less.
  bool Settled() const { return Amount() < 0.005; }

 private:
  double sum_ = 0;  // the amounts as stored
};

// Opens "LAYAWAY.DAT" (file 2) and adds up the entries of `number`.
DueSum AmountDue(Session& s, double number);

// Removes the "LAYAWAY.CLI" record at `position`, every entry of `number` and every entry whose
// number reads as 0. Both compacted files replace the old ones in one step of the crash journal:
// an interruption leaves the layaway whole or removed from both files.
void RemoveLayaway(Session& s, int64_t position, double number);

}  // namespace vrn::layaway
