// The crash journal: every step that changes more than one file (a sale, a layaway payment, a
// period close, ...) collects its changes in a ChangeSet and commits them together. Commit writes
// them all into the journal file "VRN.JNL" of the data directory with a checksum and flushes it to
// the disk before the first data file is touched; then it applies them, flushes the files and
// removes the journal (that removal reaches the disk with the next step's journal, see
// RemoveJournal in journal.cpp). A program killed at any point therefore leaves either no journal (the step
// is done, or it never began), a complete journal (applied again at the next start: applying it
// twice gives the same files) or an incomplete one (thrown away: the step never happened).
//
// The journal file, one after the other:
//   "VRN JOURNAL 1" CR LF
//   "STEP " the step in words CR LF
//   per change: a letter, its byte offset, its length and its path, CR LF, then its bytes, CR LF
//     W  record image written at its offset
//     A  bytes appended at their offset (the file is cut to that offset first)
//     R  whole file replacing the old one (written beside it and renamed into place)
//     D  file removed (offset and length 0, no bytes)
//     M  file moved: its bytes are the path it is renamed to, done only while it is there and
//        nothing is at that path yet (offset 0); both folders are flushed after. A step of moves
//        carries names only, never the files' bytes.
//   "END " the number of changes and the CRC-32 of every byte before "END", in hex, CR LF
//
// A path is a shop file's name in the data directory ("VRN.DAT"), a name in a folder of the shop
// whose name begins "VRN-" (moves only: "VRN-RESTORE.TMP/VRN.DAT"), or the ledger's role
// kLedgerRole, which stands for LedgerPath() as it is found when the journal is applied: a shop
// copied or moved with its journal repairs its own files.
//
// The journal is outside input (a hand-made or damaged file can carry a good checksum), so a
// complete journal is checked whole before anything of it is applied: only the files of the table
// installed with InstallJournalFiles, in the ways the table allows; only regular files, never a
// symbolic link (opened with O_NOFOLLOW); offsets no further than the file's end as the step has
// left it so far (no gap, no sparse file), record images on record boundaries, an append cutting
// back no more than it writes, a whole VRN.CMP. A journal failing a check is set aside (renamed
// VRN.JNL.KEPT, .KEPT2, ...) with a line saying so, and nothing of it is applied. Commit checks
// its own step the same way before it writes the journal, so the programs never write a journal
// the repair would refuse.
//
// Use: work out what the step changes, make a ChangeSet, add the changes in the order they are to
// be made, Commit(). A step is the one way a file of the shop is changed: the record layer above
// has no write of its own, only functions that add a record to a given step, and the programs
// change their totals in memory once a step's journal is complete. Several programs may run in one
// data directory: Commit and RecoverJournal take the step lock (StepLock, platform/devices.h), so
// one program at a time writes, applies or repairs the journal, and a step that reads the records
// it changes holds the step lock around that reading and its Commit. Every program calls
// RecoverJournal() once right after taking the run lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/failure.h"

namespace vrn {

inline constexpr const char* kJournalFile = "VRN.JNL";
// The ledger link file in a journal: resolved to LedgerPath() when the journal is applied.
inline constexpr const char* kLedgerRole = "LEDGER:VRNLED.DAT";

// A file the journal may change, and how. name: its name in the data directory, or kLedgerRole.
struct JournalFile {
  std::string name;
  int record_length = 0;  // record images (W) lie on records of this length; 0: no W
  int whole_lines = 0;    // a replacement (R) holds exactly this many lines; 0: any
  std::string kinds;      // the changes allowed: letters of "WARDM"
  bool owner_only = false;  // a replacement (R) is made readable and writable by its owner only
};
// The shop's files, installed once by the layer that knows their formats (before any step is
// committed or repaired). With none installed every journal is refused.
void InstallJournalFiles(std::vector<JournalFile> files);

// A journal that is there and cannot be dealt with: VRN.JNL is no regular file (a folder, a FIFO,
// a link), or a complete journal cannot be applied (a file in the way, a full disk). The shop
// stays locked to every step until it is mended or set aside (SetJournalAside). line: what to
// tell the owner, in capitals, with what to do, as the screens say it; words: the same in the
// commands' lower case (no full stop: the command goes on to say what it did).
struct JournalStuck : Failure {
  JournalStuck(FailureKind k, const std::string& what, std::string l, std::string w)
      : Failure(k, what), line(std::move(l)), words(std::move(w)) {}
  std::string line;
  std::string words;
};

class ChangeSet {
 public:
  // step: what the step is, in capitals, for the repair line ("SALE OF TICKET 12"); kept short
  // (up to 40 characters) so that the line fits one row of the screen.
  explicit ChangeSet(std::string step) : step_(std::move(step)) {}

  // Bytes written at a byte offset of a file (made when missing). A second image at the same
  // path and offset replaces the first.
  void Write(const std::string& path, int64_t offset, std::string_view bytes);
  // Bytes appended at offset, the file's length when the step was built.
  void Append(const std::string& path, int64_t offset, std::string_view bytes);
  // The whole file replaced by content.
  void Replace(const std::string& path, std::string_view content);
  void Remove(const std::string& path);
  // path renamed to to, which must not be there yet (its folder must). LengthAfter does not
  // follow a file that moves.
  void Move(const std::string& path, const std::string& to);

  // The length path will have after the step's appends and writes, given its length now.
  int64_t LengthAfter(const std::string& path, int64_t now) const;

  bool Empty() const { return changes_.empty(); }
  // True once Commit has flushed the whole journal: from then on the step happens, now or, after
  // a failure, at the next commit or start.
  bool Journaled() const { return journaled_; }
  const std::string& Step() const { return step_; }

  // Finishes a journal left by an earlier failed step first (see RecoverJournal), then writes and
  // flushes the journal, applies the changes, flushes them and removes the journal. A failure
  // before the journal is complete throws with no data file touched; a failure after it throws
  // with the journal left, to be applied again by the next commit or the next start.
  void Commit();

  // The journal's bytes (what Commit writes).
  std::string JournalText() const;

 private:
  struct Change {
    char kind;  // 'W', 'A', 'R', 'D' or 'M'
    std::string path;
    int64_t offset;
    std::string bytes;
  };
  std::string step_;
  std::vector<Change> changes_;
  bool journaled_ = false;
};

// Called once by every program after it takes the lock, and by Commit. With no journal, returns
// "". A complete journal is applied again and removed; a torn one (cut short, a byte changed) is
// removed; one naming what no step may change is set aside. Returns the line saying so:
// "REPAIRED: INTERRUPTED <step> NOW STORED IN FULL.", "REPAIRED: INTERRUPTED <step> NOT STORED AT
// ALL.", "REPAIRED: AN INTERRUPTED STEP WAS NOT STORED AT ALL (ITS JOURNAL WAS TORN BEFORE ITS
// NAME)." or "SET ASIDE: ...". Throws JournalStuck when VRN.JNL is no regular file, or the complete journal
// cannot be read, applied or removed (it then stays for the next try), its line "THE <step> IS NOT
// STORED YET: <what>; <what to do>, THEN TRY AGAIN (TO GIVE IT UP, RUN VRN set-aside-journal
// ...)."; Failure when a torn journal cannot be removed.
std::string RecoverJournal();

// The step lock of a step that reads the records it changes, with a journal left by a program
// killed after its journal was complete finished first: what the step reads is then the files as
// every step before it left them (a journal left behind would otherwise be applied by the
// commit, under records worked out from the files without it). Throws as RecoverJournal.
struct ReadingStep {
  ReadingStep() { RecoverJournal(); }
  StepLock lock;
};

// The one line of a failed RecoverJournal for the screens and the commands: a JournalStuck's own
// line, or for any other failure what went wrong and what to do.
std::string PendingStepLine(const Failure& f);
// The same line in the commands' lower case.
std::string PendingStepWords(const Failure& f);

// Renames whatever is at VRN.JNL (a journal that cannot be finished, a folder, a FIFO) to the
// first free name of VRN.JNL.KEPT, VRN.JNL.KEPT2, ... and returns that name; "" when nothing is
// there. Nothing of the journal is applied.
std::string SetJournalAside();

// CRC-32 (the common polynomial 0xEDB88320) of bytes.
uint32_t Crc32(std::string_view bytes);

}  // namespace vrn
