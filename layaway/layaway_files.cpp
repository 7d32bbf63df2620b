// Finding layaways, adding up their entries, the start-up merge and the compaction of deletion.
#include "layaway/layaway_files.h"

#include "layaway/layaway.h"
#include "platform/files.h"
#include "numtext/numtext.h"

namespace vrn::layaway {

namespace {

// Writes the records one after another into a new file at `path` (any old content is dropped)
// and flushes it to the disk. On a failure the half-written file is removed and the failure
// travels on.
template <typename Each>
void WriteRecordsTo(const std::string& path, int length, Each&& each) {
  try {
    DiskFile out = DiskFile::Open(path, DiskFile::Mode::kCreateTruncate);
    int64_t written = 0;  // records in the new file so far
    each([&](std::string_view record) {
      out.WriteAt(written * length, record);
      ++written;
    });
    out.Sync();
    out.Close();
  } catch (...) {
    try {
      RemoveFile(path);
    } catch (const Failure&) {
      // The half-written file is harmless: the next merge or deletion starts it afresh.
    }
    throw;
  }
}

// Builds "LAYAWAY.NEW": every record of "LAYAWAY.DAT", then every record of `pending`.
void BuildMerged(Session& s, const char* pending) {
  OpenFiles entries = s.files.OpenLayawayEntries();
  OpenFiles more = s.files.OpenLayawayTemp(pending);
  const int64_t more_count = s.files.LayawayTempCount;
  WriteRecordsTo(kMergedFile, LayawayEntry::kLength, [&](auto put) {
    for (int64_t n = 1; n <= s.files.LayawayEntryCount; ++n)
      put(s.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n).Encode());
    for (int64_t n = 1; n <= more_count; ++n)
      put(s.files.ReadLayawayEntry(DataFiles::kLayawayTemp, n).Encode());
  });
}

}  // namespace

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

// The merge in steps, each of which leaves the files in a state the next start understands:
//   1. "LAYAWAY.NEW" is built from "LAYAWAY.DAT" and "LAYAWAY.TMP" and flushed;
//   2. "LAYAWAY.TMP" is renamed "LAYAWAY.MRG": its entries now count as taken in;
//   3. "LAYAWAY.NEW" is renamed over "LAYAWAY.DAT";
//   4. "LAYAWAY.MRG" is removed.
// At the next start "LAYAWAY.MRG" beside "LAYAWAY.NEW" means step 3 did not happen, so its entries
// are added to "LAYAWAY.DAT" as it is now (which keeps anything stored since); "LAYAWAY.MRG" alone
// means step 3 did happen; "LAYAWAY.NEW" alone is a file half built before step 2.
void MergePendingEntries(Session& s) {
  SetStep(kStepMerge);
  if (FileExists(kTakenFile)) {
    SetStep(kStepMergeTaken);
    if (FileExists(kMergedFile)) {
      BuildMerged(s, kTakenFile);
      RenameFile(kMergedFile, kEntriesFile);
    }
    RemoveFile(kTakenFile);
  } else if (FileExists(kMergedFile)) {
    RemoveFile(kMergedFile);
  }

  SetStep(kStepMergeCount);
  int64_t pending = 0;
  {
    OpenFiles temp = s.files.OpenLayawayTemp();
    OpenFiles entries = s.files.OpenLayawayEntries();
    pending = s.files.LayawayTempCount;
  }
  if (pending == 0) return;  // the empty "LAYAWAY.TMP" made by opening it stays

  SetStep(kStepMergeBuild);
  BuildMerged(s, kPendingFile);
  SetStep(kStepMergeRename);
  RenameFile(kPendingFile, kTakenFile);
  RenameFile(kMergedFile, kEntriesFile);
  RemoveFile(kTakenFile);
}

// Both files are compacted in memory and replaced in one step of the journal, so an interruption
// leaves the layaway whole or gone, never its record without its entries or the other way round.
void RemoveLayaway(Session& s, int64_t position, double number) {
  SetStep(kStepDeleteClients);
  std::string kept_clients;
  {
    OpenFiles held = s.files.OpenLayawayClients();
    const RecordFile& clients = s.files.File(DataFiles::kLayawayClients);
    for (int64_t n = 1; n <= s.files.LayawayClientCount; ++n) {
      std::string record = clients.Read(n);  // whole 160-byte records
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
