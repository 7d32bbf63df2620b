// The crash journal: every step that changes more than one file (a sale, a layaway payment, a
// period close, ...) collects its changes in a ChangeSet and commits them together. Commit writes
// them all into the journal file "VRN.JNL" of the data directory with a checksum and flushes it to
// the disk before the first data file is touched; then it applies them, flushes the files and
// removes the journal. A program killed at any point therefore leaves either no journal (the step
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
// Use: make a ChangeSet, add the changes in the order they are to be made, Commit(). Reads made
// while a step is being built can look at its own pending record images with Pending(). Only the
// program holding the lock of the data directory may commit, and it calls RecoverJournal() once
// right after taking the lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

inline constexpr const char* kJournalFile = "VRN.JNL";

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
  // path renamed to to, which must not be there yet (its folder must). Pending and LengthAfter
  // do not follow a file that moves.
  void Move(const std::string& path, const std::string& to);

  // The pending image of exactly len bytes at offset of path (a Write or an Append starting
  // there), or nullptr.
  const std::string* Pending(const std::string& path, int64_t offset, size_t len) const;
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
// "". A complete journal is applied again and removed; an incomplete or damaged one is removed.
// Returns the line saying so: "REPAIRED: INTERRUPTED <step> NOW STORED IN FULL." or "... NOT
// STORED AT ALL.". Throws Failure when the journal cannot be
// applied or removed (the journal then stays for the next try).
std::string RecoverJournal();

// CRC-32 (the common polynomial 0xEDB88320) of bytes.
uint32_t Crc32(std::string_view bytes);

}  // namespace vrn
