// The crash journal: writing it, applying it, and finding it again after a program was stopped.
#include "platform/journal.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace vrn {

namespace {

// Parse compares these bytes exactly, line ending included, so a journal cut short inside them
// yields no step name and no changes.
constexpr std::string_view kMagic = "VRN JOURNAL 1\r\n";

std::vector<JournalFile>& InstalledFiles() {
  static std::vector<JournalFile> files;
  return files;
}

struct Parsed {
  bool complete = false;
  std::string step;  // empty when not even the step line could be read
  struct Change {
    char kind;
    std::string path;  // as the journal names it
    int64_t offset;
    std::string bytes;
  };
  std::vector<Change> changes;
};

bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Text taken from a journal, fit to be shown: printable characters only, at most 60 of them.
std::string Shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 60)) out += (c >= 32 && c < 127) ? char(c) : '?';
  if (text.size() > 60) out += "...";
  return out;
}

// Whether the table keeps the file of a journal's path to its owner.
bool OwnerOnly(const std::string& path) {
  for (const JournalFile& f : InstalledFiles())
    if (f.name == path) return f.owner_only;
  return false;
}

// The name a journal gives a path of a step: the ledger by its role, any other as it is.
std::string JournalName(const std::string& path) { return path == LedgerPath() ? kLedgerRole : path; }

// Where a path named by a journal is, and the table's entry of its file; error says why it is
// none the journal may name.
struct Target {
  const JournalFile* file = nullptr;
  std::string disk;    // the path to open
  std::string folder;  // the shop's folder it is in ("" for the data directory itself)
  bool ledger = false;
  std::string error;
};

const JournalFile* InTable(const std::string& name) {
  for (const JournalFile& f : InstalledFiles())
    if (f.name == name) return &f;
  return nullptr;
}

Target Resolve(const std::string& name, bool in_folder_allowed) {
  Target t;
  // A journal of an earlier version names the ledger by the path the programs find it at.
  if (name == kLedgerRole || name == LedgerPath()) {
    t.file = InTable(kLedgerRole);
    t.disk = LedgerPath();
    t.ledger = true;
    if (!t.file) t.error = Shown(name) + ", WHICH IS NO FILE OF THE SHOP";
    return t;
  }
  std::string file = name;
  if (size_t slash = name.find('/'); slash != std::string::npos) {
    t.folder = name.substr(0, slash);
    file = name.substr(slash + 1);
    if (!in_folder_allowed || t.folder.compare(0, 4, "VRN-") != 0 || t.folder.size() == 4) {
      t.error = Shown(name) + ", WHICH IS NO FILE OF THE SHOP";
      return t;
    }
  }
  t.file = file == kLedgerRole ? nullptr : InTable(file);
  if (!t.file) t.error = Shown(name) + ", WHICH IS NO FILE OF THE SHOP";
  t.disk = name;
  return t;
}

// Lines of a text as the programs read them: a last line without its line end counts.
int64_t LineCount(std::string_view text) {
  int64_t n = 0;
  for (char c : text) n += c == '\n';
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

// The checks of the file comment, over the changes in order: "" when every change is one a step
// of the programs can make, else what is wrong with the first that is not. name(c) gives the
// journal's name of c's path. Each file's length is followed through the changes from its length
// on the disk (-1: not there).
template <typename Changes, typename Name>
std::string Check(const Changes& changes, Name name) {
  std::map<std::string, int64_t> length;
  std::string error;
  // The file's length so far; sets error when something other than a plain file is there.
  auto length_of = [&](const Target& t) -> int64_t {
    if (auto it = length.find(t.disk); it != length.end()) return it->second;
    if (!t.folder.empty()) {
      struct stat st;
      if (::lstat(t.folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        error = Shown(t.folder) + ", WHICH IS NO FOLDER";
    }
    struct stat st;
    int64_t len = -1;
    if (::lstat(t.disk.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode))
        len = st.st_size;
      else
        error = Shown(t.disk) + ", WHICH IS NOT A PLAIN FILE (A LINK, A FOLDER OR A DEVICE)";
    }
    return length[t.disk] = len;
  };
  for (const auto& c : changes) {
    const std::string path = name(c);
    const bool move = c.kind == 'M';
    Target t = Resolve(path, move);
    if (!t.error.empty()) return t.error;
    if (t.file->kinds.find(c.kind) == std::string::npos)
      return Shown(path) + " CHANGED IN A WAY NO STEP CHANGES IT (" + std::string(1, c.kind) + ")";
    // A change of the ledger where the ledger program's folder is gone is left out.
    if (t.ledger && !DirectoryExists(DirectoryOf(t.disk))) continue;
    const int64_t now = length_of(t);
    if (!error.empty()) return error;
    const int64_t len = int64_t(c.bytes.size());
    const int64_t end_now = now < 0 ? 0 : now;
    if (c.kind != 'W' && c.kind != 'A' && c.offset != 0) return Shown(path) + " AT AN OFFSET";
    switch (c.kind) {
      case 'W': {
        const int64_t rec = t.file->record_length;
        if (rec <= 0 || len == 0 || c.offset % rec != 0 || len % rec != 0)
          return Shown(path) + " WRITTEN OFF ITS RECORDS";
        if (c.offset > end_now)
          return Shown(path) + " AT BYTE " + std::to_string(c.offset) + ", PAST ITS END";
        length[t.disk] = std::max(end_now, c.offset + len);
        break;
      }
      case 'A': {
        if (c.offset > end_now)
          return Shown(path) + " AT BYTE " + std::to_string(c.offset) + ", PAST ITS END";
        // An append made again cuts back at most what it writes itself.
        if (end_now > c.offset + len) {
          DiskFile f = DiskFile::Open(t.disk, DiskFile::Mode::kRead);
          if (f.ReadAt(c.offset, size_t(len)) != c.bytes)
            return Shown(path) + " CUT BACK AT BYTE " + std::to_string(c.offset);
        }
        length[t.disk] = std::max(end_now, c.offset + len);
        break;
      }
      case 'R':
        if (t.file->whole_lines > 0 && LineCount(c.bytes) != t.file->whole_lines)
          return Shown(path) + " OF " + std::to_string(LineCount(c.bytes)) + " LINES, NOT " +
                 std::to_string(t.file->whole_lines);
        length[t.disk] = len;
        break;
      case 'D': length[t.disk] = -1; break;
      case 'M': {
        Target to = Resolve(c.bytes, true);
        if (!to.error.empty()) return to.error;
        // A file moves between the shop and one of its folders, keeping its name.
        if (to.file != t.file || to.folder == t.folder)
          return Shown(path) + " MOVED TO " + Shown(c.bytes);
        const int64_t there = length_of(to);
        if (!error.empty()) return error;
        if (now >= 0 && there < 0) {
          length[to.disk] = now;
          length[t.disk] = -1;
        }
        break;
      }
    }
  }
  return "";
}

// Reads one line ending in CR LF from text at pos; false when there is none.
bool Line(const std::string& text, size_t& pos, std::string& line) {
  size_t end = text.find("\r\n", pos);
  if (end == std::string::npos) return false;
  line = text.substr(pos, end - pos);
  pos = end + 2;
  return true;
}

bool ParseNumber(const std::string& s, size_t& i, int64_t& out) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
  out = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Checked before each multiplication, so out stays below about 1.2e16 and cannot overflow
    // int64_t, however many digits a damaged line holds.
    if (out > (int64_t(1) << 50)) return false;
    out = out * 10 + (s[i++] - '0');
  }
  return true;
}

// Every early return leaves complete false but keeps the step name if it was read, so
// RecoverJournal can still name the step it discards.
Parsed Parse(const std::string& text) {
  Parsed p;
  if (text.compare(0, kMagic.size(), kMagic) != 0) return p;
  size_t pos = kMagic.size();
  std::string line;
  if (!Line(text, pos, line) || line.compare(0, 5, "STEP ") != 0) return p;
  p.step = line.substr(5);
  while (Line(text, pos, line)) {
    if (line.compare(0, 4, "END ") == 0) {
      size_t i = 4;
      int64_t count = 0;
      if (!ParseNumber(line, i, count) || i >= line.size() || line[i] != ' ') return p;
      std::string crc = line.substr(i + 1);
      // Line has moved pos past the CR LF, so taking off the line and those two bytes gives the
      // index of the "E" of "END". The checksum covers exactly the bytes before it, as in
      // JournalText.
      size_t end_at = pos - line.size() - 2;
      char want[16];
      std::snprintf(want, sizeof want, "%08x", Crc32(std::string_view(text).substr(0, end_at)));
      // The count, the checksum and the end of the text must all agree; even one byte after the
      // END line makes the journal incomplete.
      p.complete = count == int64_t(p.changes.size()) && crc == want && pos == text.size();
      return p;
    }
    if (line.size() < 2 || std::string("WARDM").find(line[0]) == std::string::npos ||
        line[1] != ' ')
      return p;
    Parsed::Change c;
    c.kind = line[0];
    size_t i = 2;
    int64_t len = 0;
    if (!ParseNumber(line, i, c.offset) || i >= line.size() || line[i++] != ' ') return p;
    if (!ParseNumber(line, i, len) || i >= line.size() || line[i++] != ' ') return p;
    c.path = line.substr(i);
    // The 2 is the CR LF that closes the bytes. Checking the room first keeps a torn record from
    // being taken as a shorter one.
    if (c.path.empty() || pos + size_t(len) + 2 > text.size()) return p;
    // Taken by length, not by searching for a line end, so the bytes may themselves contain CR LF
    // or text that looks like an END line.
    c.bytes = text.substr(pos, size_t(len));
    pos += size_t(len);
    if (text.compare(pos, 2, "\r\n") != 0) return p;
    pos += 2;
    p.changes.push_back(std::move(c));
  }
  return p;
}

// Makes the changes in order and flushes every file and directory they touched. disk(c) gives
// the path on the disk of c's path. Writes to a directory that is gone (the ledger program's,
// removed since) are left out. No symbolic link is followed: Check has refused any.
// Every file is flushed at the end, a replacement too (after its rename): the journal is on the
// disk all the while, so what a stop leaves half done is made again from it, and the flushes
// made together cost the file system one commit rather than one each.
template <typename Changes, typename Disk>
void Apply(const Changes& changes, Disk disk) {
  std::map<std::string, DiskFile> open;
  std::vector<DiskFile> replaced;  // the new files of replacements, flushed with the others
  std::set<std::string> dirs;
  auto file = [&](const std::string& path) -> DiskFile& {
    auto it = open.find(path);
    if (it == open.end())
      it = open.emplace(path, DiskFile::Open(path, DiskFile::Mode::kReadWriteNoFollow)).first;
    return it->second;
  };
  for (const auto& c : changes) {
    const std::string path = disk(c);
    std::string dir = DirectoryOf(path);
    if (!DirectoryExists(dir)) continue;
    switch (c.kind) {
      case 'W': file(path).WriteAt(c.offset, c.bytes); break;
      case 'A': {
        DiskFile& f = file(path);
        // Applied already (and perhaps appended to since): left as it is.
        if (f.Size() >= c.offset + int64_t(c.bytes.size()) &&
            f.ReadAt(c.offset, c.bytes.size()) == c.bytes)
          break;
        if (f.Size() != c.offset) f.Truncate(c.offset);
        f.WriteAt(c.offset, c.bytes);
        break;
      }
      case 'R': {
        open.erase(path);
        std::string temp = path + ".NEW";
        RemoveFile(temp);  // left by a replacement stopped before its rename, or put there
        DiskFile f = DiskFile::Open(temp, OwnerOnly(c.path) ? DiskFile::Mode::kCreateNewPrivate
                                                            : DiskFile::Mode::kCreateNew);
        f.Append(c.bytes);
        RenameFile(temp, path);
        replaced.push_back(std::move(f));
        dirs.insert(dir);
        break;
      }
      case 'D':
        open.erase(path);
        RemoveFile(path);
        dirs.insert(dir);
        break;
      case 'M':
        if (auto it = open.find(path); it != open.end()) {  // written by this step before
          it->second.Sync();
          open.erase(it);
        }
        MoveFileNoReplace(path, c.bytes);
        dirs.insert(dir);
        dirs.insert(DirectoryOf(c.bytes));
        break;
    }
  }
  for (DiskFile& f : replaced) f.Sync();
  for (auto& [path, f] : open) f.Sync();
  open.clear();
  replaced.clear();
  for (const auto& d : dirs) SyncDirectory(d);
}

// durable: the removal is flushed to the disk before this returns. A step's own journal need not
// be: a complete journal applied again over the files it left gives the same files (a record
// image, a replacement and a removal are made again alike; an append already there is left; a
// move already made is not made again), and the removal is on the disk before any later step
// can change a file, as the next journal is flushed with its folder before anything of it is
// applied. A step that changes the ledger link is the exception: the ledger program changes
// that file outside any journal, so its images made again would undo what that program did.
void RemoveJournal(bool durable = true) {
  RemoveFile(kJournalFile);
  if (durable) SyncDirectory(".");
}

// What is at VRN.JNL when it is no regular file, in words; "" for a regular file or nothing.
std::string NotAJournal() {
  struct stat st;
  if (::lstat(kJournalFile, &st) != 0) {
    if (errno == ENOENT) return "";
    ThrowErrno(errno, kJournalFile);
  }
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return "A FOLDER";
  if (S_ISFIFO(st.st_mode)) return "A FIFO";
  if (S_ISLNK(st.st_mode)) return "A SYMBOLIC LINK";
  return "A DEVICE";
}

constexpr const char* kSetAsideHint = "RUN VRN set-aside-journal IN THE SHOP'S FOLDER";
constexpr const char* kSetAsideWords = "run VRN set-aside-journal in the shop's folder";

// A step's name ("SALE OF TICKET 12", "REPAIR OF VRN.CMP") in the commands' lower case: words of
// letters only are lowered; a file's name, a number, VRN or FIFO stays as it is.
std::string StepInWords(const std::string& step) {
  std::string out;
  size_t at = 0;
  while (at < step.size()) {
    size_t end = step.find(' ', at);
    if (end == std::string::npos) end = step.size();
    std::string word = step.substr(at, end - at);
    bool letters = word != "VRN" && word != "FIFO" && !word.empty();
    for (char c : word)
      if (!((c >= 'A' && c <= 'Z') || c == '(' || c == ')' || c == '\'')) letters = false;
    if (letters)
      for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out += word;
    if (end < step.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

// The one line of a complete journal that cannot be finished yet, said alike by the programs'
// screens and the commands: the step not stored yet, what is in the way and what to do, and how
// the owner gives the step up instead.
JournalStuck NotStoredYet(const std::string& step, const Failure& f) {
  const FailureText t = DescribeFailureInCapitals(f);
  const FailureText said = DescribeFailure(f);
  return JournalStuck(f.kind, f.what(),
                      "THE " + step + " IS NOT STORED YET: " + t.what + "; " + t.todo +
                          ", THEN TRY AGAIN (TO GIVE IT UP, " + kSetAsideHint + ").",
                      "the " + StepInWords(step) + " is not stored yet: " + said.what + "; " + said.todo +
                          ", then try again (to give it up, " + kSetAsideWords + ")");
}

}  // namespace

void InstallJournalFiles(std::vector<JournalFile> files) { InstalledFiles() = std::move(files); }

bool IsShopFile(const std::string& name) {
  if (name == kJournalFile || name == kLockFile) return true;
  for (const JournalFile& f : InstalledFiles())
    if (f.name == name || "./" + f.name == name) return true;
  return false;
}

// Table-driven, lowest bit first, one table lookup per byte. The table is built on the first call.
// Empty input gives 0, and "123456789" gives cbf43926.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void ChangeSet::Write(const std::string& path, int64_t offset, std::string_view bytes) {
  // Only an image of equal length is replaced, and it keeps its place in the order. One of another
  // length is added as a new change and, being applied later, wins where the two overlap.
  for (auto& c : changes_)
    if (c.kind == 'W' && c.path == path && c.offset == offset && c.bytes.size() == bytes.size()) {
      c.bytes = std::string(bytes);
      return;
    }
  changes_.push_back({'W', path, offset, std::string(bytes)});
}

void ChangeSet::Append(const std::string& path, int64_t offset, std::string_view bytes) {
  changes_.push_back({'A', path, offset, std::string(bytes)});
}

void ChangeSet::Replace(const std::string& path, std::string_view content) {
  changes_.push_back({'R', path, 0, std::string(content)});
}

void ChangeSet::Remove(const std::string& path) { changes_.push_back({'D', path, 0, {}}); }

void ChangeSet::Move(const std::string& path, const std::string& to) {
  // The new path travels in the bytes field, where Apply reads it.
  changes_.push_back({'M', path, 0, to});
}

// Follows the changes in order. From 100, an append of 20 bytes at 100 gives 120, then a write of
// 30 at 110 gives 140. An append sets the length outright because Apply cuts the file there; a
// write can only raise it.
int64_t ChangeSet::LengthAfter(const std::string& path, int64_t now) const {
  for (const auto& c : changes_) {
    if (c.path != path) continue;
    int64_t end = c.offset + int64_t(c.bytes.size());
    if (c.kind == 'A') now = end;
    if (c.kind == 'W' && end > now) now = end;
    if (c.kind == 'R') now = int64_t(c.bytes.size());
    if (c.kind == 'D') now = 0;
  }
  return now;
}

std::string ChangeSet::JournalText() const {
  // Made at its whole size at once: a step of many records is not copied over as the text grows.
  size_t size = 64 + step_.size();
  for (const auto& c : changes_) size += 64 + c.path.size() + c.bytes.size();
  std::string out;
  out.reserve(size);
  out += kMagic;
  out += "STEP " + step_ + "\r\n";
  for (const auto& c : changes_) {
    out += c.kind;
    out += ' ' + std::to_string(c.offset) + ' ' + std::to_string(c.bytes.size()) + ' ' +
           JournalName(c.path) + "\r\n";
    out += c.bytes;
    out += "\r\n";
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(out));
  out += "END " + std::to_string(changes_.size()) + ' ' + crc + "\r\n";
  return out;
}

void ChangeSet::Commit() {
  // Only the program holding the step lock finds, writes or repairs the journal: a journal seen
  // under it was left by a program that stopped (or failed) before removing it.
  StepLock lock;
  // A journal left by an earlier step is finished first; VRN.JNL is no regular file is refused.
  RecoverJournal();
  const std::string wrong = Check(changes_, [](const Change& c) { return JournalName(c.path); });
  if (!wrong.empty())
    throw Failure(FailureKind::kBadFileName, "the step " + step_ + " would change " + wrong);
  try {
    DiskFile j = DiskFile::Open(kJournalFile, DiskFile::Mode::kCreateNew);
    j.Append(JournalText());
    j.Sync();
    j.Close();
    SyncDirectory(".");
    journaled_ = true;
  } catch (const Failure&) {
    // The step has not begun: a journal that cannot be finished is not left to be applied.
    try {
      RemoveFile(kJournalFile);
    } catch (const Failure&) {
    }
    throw;
  }
  Apply(changes_, [](const Change& c) { return c.path; });
  bool ledger = false;
  for (const Change& c : changes_) ledger = ledger || JournalName(c.path) == kLedgerRole;
  RemoveJournal(ledger);
}

std::string RecoverJournal() {
  StepLock lock;
  if (std::string what = NotAJournal(); !what.empty())
    throw JournalStuck(FailureKind::kBadFileName, std::string(kJournalFile) + " is " + what,
                       std::string(kJournalFile) + " IS " + what +
                           ", NOT A JOURNAL: NO STEP CAN BE STORED WHILE IT IS THERE. " +
                           kSetAsideHint + ".",
                       std::string(kJournalFile) + " is " + StepInWords(what) +
                           ", not a journal: no step can be stored while it is there; " + kSetAsideWords);
  if (!PathExists(kJournalFile)) return "";
  Parsed p;
  try {
    p = Parse(ReadWholeFile(kJournalFile));
  } catch (const Failure& f) {
    throw NotStoredYet("LAST STEP KEPT IN " + std::string(kJournalFile), f);
  }
  const std::string step = Shown(p.step);
  if (!p.complete) {
    RemoveJournal();
    if (p.step.empty())
      return "REPAIRED: AN INTERRUPTED STEP WAS NOT STORED AT ALL (ITS JOURNAL WAS TORN BEFORE ITS "
             "NAME).";
    return "REPAIRED: INTERRUPTED " + step + " NOT STORED AT ALL.";
  }
  const std::string wrong = Check(p.changes, [](const Parsed::Change& c) { return c.path; });
  if (!wrong.empty()) {
    const std::string kept = SetJournalAside();
    return "SET ASIDE: THE JOURNAL OF " + step + " WOULD CHANGE " + wrong +
           "; NOTHING OF IT WAS APPLIED. IT IS KEPT AS " + kept + ".";
  }
  try {
    Apply(p.changes, [](const Parsed::Change& c) { return Resolve(c.path, c.kind == 'M').disk; });
  } catch (const Failure& f) {
    throw NotStoredYet(step, f);
  }
  try {
    RemoveJournal();
  } catch (const Failure& f) {
    throw NotStoredYet(step, f);  // stored, but applied again until its journal goes
  }
  return "REPAIRED: INTERRUPTED " + step + " NOW STORED IN FULL.";
}

std::string PendingStepLine(const Failure& f) {
  if (const auto* stuck = dynamic_cast<const JournalStuck*>(&f)) return stuck->line;
  const FailureText t = DescribeFailureInCapitals(f);
  return "THE REPAIR OF " + std::string(kJournalFile) + " FAILED: " + t.what + "; " + t.todo +
         ", THEN TRY AGAIN.";
}

std::string PendingStepWords(const Failure& f) {
  if (const auto* stuck = dynamic_cast<const JournalStuck*>(&f)) return stuck->words;
  const FailureText t = DescribeFailure(f);
  return "the repair of " + std::string(kJournalFile) + " failed: " + t.what + "; " + t.todo + ", then try again";
}

std::string SetJournalAside() {
  if (!PathExists(kJournalFile)) return "";
  std::string kept = std::string(kJournalFile) + ".KEPT";
  for (int n = 2; PathExists(kept); ++n) kept = std::string(kJournalFile) + ".KEPT" + std::to_string(n);
  RenameFile(kJournalFile, kept);
  SyncDirectory(".");
  return kept;
}

}  // namespace vrn
