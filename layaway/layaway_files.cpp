// Finding layaways, adding up their entries, the start-up merge and the compaction of deletion.
#include "platform/devices.h"
#include "platform/journal.h"
#include "layaway/layaway_files.h"

#include "layaway/layaway.h"
#include "platform/files.h"
#include "numtext/numtext.h"

namespace vrn::layaway {

double TicketValue(std::string_view text) { return NumValue(text); }

int64_t FindLayaway(Session& s, double number, OpenFiles& clients) {
  clients = s.files.OpenLayawayClients();
  if (number == 0) return 0;
  for (int64_t n = 1; n <= s.files.LayawayClientCount; ++n)
    if (TicketValue(s.files.ReadLayawayClient(n).LayTicketNo) == number) return n;
  return 0;
}

double DueSum::Add(std::string_view entry_amount) {
  const double amount = NumValue(entry_amount);
  Add(amount);
  return amount;
}

double DueSum::Amount() const { return RoundCentsValue(sum_); }

DueSum AmountDue(Session& s, double number) {
  OpenFiles entries = s.files.OpenLayawayEntries();
  DueSum due;
  for (int64_t n = 1; n <= s.files.LayawayEntryCount; ++n) {
    LayawayEntry e = s.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n);
    if (TicketValue(e.EntryTicketNo) == number) due.Add(e.EntryAmount);
  }
  return due;
}

// The merge is one step of the crash journal: the pending entries of "LAYAWAY.TMP" written after
// the last record of "LAYAWAY.DAT", and "LAYAWAY.TMP" removed. Stopped anywhere, the next start
// finds the journal and stores the merge in full, or finds no complete journal and the files as
// they were, and merges them then. A merge by an earlier version of the programs, stopped part
// way, left "LAYAWAY.MRG" (pending entries already taken in) and perhaps "LAYAWAY.NEW" (the new
// "LAYAWAY.DAT" it was building): with both there, the entries of "LAYAWAY.MRG" are not in
// "LAYAWAY.DAT" yet and go in first; each is removed in the same step.
void MergePendingEntries(Session& s) {
  ReadingStep lock;  // the pending entries and the counts as they are when the step is made
  SetStep(kStepMerge);
  ChangeSet step(std::string("MERGE OF ") + kPendingFile + " INTO " + kEntriesFile);
  int64_t next = 0;  // the record of "LAYAWAY.DAT" the next entry goes to
  // The entries of the file open as number 1 go after the last of "LAYAWAY.DAT" (number 2).
  auto take_in = [&] {
    for (int64_t n = 1; n <= s.files.LayawayTempCount; ++n)
      s.files.WriteLayawayEntry(step, DataFiles::kLayawayEntries, next++,
                                s.files.ReadLayawayEntry(DataFiles::kLayawayTemp, n));
  };
  const bool taken = FileExists(kTakenFile), building = FileExists(kMergedFile);
  if (taken) {
    SetStep(kStepMergeTaken);
    OpenFiles entries = s.files.OpenLayawayEntries();
    next = s.files.LayawayEntryCount + 1;
    if (building) {
      OpenFiles kept = s.files.OpenLayawayTemp(kTakenFile);
      take_in();
    }
    step.Remove(kTakenFile);
  }
  if (building) step.Remove(kMergedFile);

  SetStep(kStepMergeCount);
  {
    OpenFiles temp = s.files.OpenLayawayTemp();
    OpenFiles entries = s.files.OpenLayawayEntries();
    if (next == 0) next = s.files.LayawayEntryCount + 1;
    const int64_t pending = s.files.LayawayTempCount;
    if (pending > 0) {
      // The empty "LAYAWAY.TMP" made by opening it stays when nothing is pending.
      SetStep(kStepMergeBuild);
      take_in();
      step.Remove(kPendingFile);
    }
  }
  if (step.Empty()) return;
  SetStep(kStepMergeRename);
  step.Commit();
}

// Both files are compacted in memory and replaced in one step of the journal, so an interruption
// leaves the layaway whole or gone, never its record without its entries or the other way round.
void RemoveLayaway(Session& s, int64_t position, double number) {
  // Read again under the step lock: another program may have moved the layaway's record since it
  // was shown (a deletion before it compacts the file), so the record is found by its number.
  ReadingStep lock;
  SetStep(kStepDeleteClients);
  std::string kept_clients;
  {
    OpenFiles held = s.files.OpenLayawayClients();
    const RecordFile& clients = s.files.File(DataFiles::kLayawayClients);
    for (int64_t n = 1; n <= s.files.LayawayClientCount; ++n) {
      std::string record = clients.Read(n);  // whole 160-byte records
      if (n == position && TicketValue(LayawayClientRecord::Decode(record).LayTicketNo) != number)
        position = 0;  // moved: the first record of the number goes instead
      if (n != position) kept_clients += record;
    }
  }

  SetStep(kStepDeleteEntries);
  std::string kept_entries;
  {
    OpenFiles entries = s.files.OpenLayawayEntries();
    for (int64_t n = 1; n <= s.files.LayawayEntryCount; ++n) {
      LayawayEntry e = s.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n);
      double value = TicketValue(e.EntryTicketNo);
      if (value == 0 || value == number) continue;
      kept_entries += e.Encode();
    }
  }

  SetStep(kStepDeleteStore);
  ChangeSet step("DELETION OF LAYAWAY " + Trimmed(NumberForm(number).substr(1)));
  step.Replace(kEntriesFile, kept_entries);
  step.Replace(kClientsFile, kept_clients);
  step.Commit();
}

}  // namespace vrn::layaway
