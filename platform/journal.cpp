// The crash journal: writing it, applying it, and finding it again after a program was stopped.
#include "platform/journal.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "platform/failure.h"
#include "platform/files.h"

namespace vrn {

namespace {

constexpr std::string_view kMagic = "VRN JOURNAL 1\r\n";

struct Parsed {
  bool complete = false;
  std::string step;  // empty when not even the step line could be read
  struct Change {
    char kind;
    std::string path;
    int64_t offset;
    std::string bytes;
  };
  std::vector<Change> changes;
};

bool DirectoryExists(const std::string& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    if (out > (int64_t(1) << 50)) return false;
    out = out * 10 + (s[i++] - '0');
  }
  return true;
}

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
      size_t end_at = pos - line.size() - 2;
      char want[16];
      std::snprintf(want, sizeof want, "%08x", Crc32(std::string_view(text).substr(0, end_at)));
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
    if (c.path.empty() || pos + size_t(len) + 2 > text.size()) return p;
    c.bytes = text.substr(pos, size_t(len));
    pos += size_t(len);
    if (text.compare(pos, 2, "\r\n") != 0) return p;
    pos += 2;
    p.changes.push_back(std::move(c));
  }
  return p;
}

// Makes the changes in order and flushes every file and directory they touched. Writes to a
// directory that is gone (the ledger program's, removed since) are left out.
template <typename Changes>
void Apply(const Changes& changes) {
  std::map<std::string, DiskFile> open;
  std::set<std::string> dirs;
  auto file = [&](const std::string& path) -> DiskFile& {
    auto it = open.find(path);
    if (it == open.end())
      it = open.emplace(path, DiskFile::Open(path, DiskFile::Mode::kReadWriteCreate)).first;
    return it->second;
  };
  for (const auto& c : changes) {
    std::string dir = DirectoryOf(c.path);
    if (!DirectoryExists(dir)) continue;
    switch (c.kind) {
      case 'W': file(c.path).WriteAt(c.offset, c.bytes); break;
      case 'A': {
        DiskFile& f = file(c.path);
        // Applied already (and perhaps appended to since): left as it is.
        if (f.Size() >= c.offset + int64_t(c.bytes.size()) &&
            f.ReadAt(c.offset, c.bytes.size()) == c.bytes)
          break;
        f.Truncate(c.offset);
        f.WriteAt(c.offset, c.bytes);
        break;
      }
      case 'R': {
        open.erase(c.path);
        std::string temp = c.path + ".NEW";
        DiskFile f = DiskFile::Open(temp, DiskFile::Mode::kCreateTruncate);
        f.Append(c.bytes);
        f.Sync();
        f.Close();
        RenameFile(temp, c.path);
        dirs.insert(dir);
        break;
      }
      case 'D':
        open.erase(c.path);
        RemoveFile(c.path);
        dirs.insert(dir);
        break;
      case 'M':
        if (auto it = open.find(c.path); it != open.end()) {  // written by this step before
          it->second.Sync();
          open.erase(it);
        }
        MoveFileNoReplace(c.path, c.bytes);
        dirs.insert(dir);
        dirs.insert(DirectoryOf(c.bytes));
        break;
    }
  }
  for (auto& [path, f] : open) f.Sync();
  open.clear();
  for (const auto& d : dirs) SyncDirectory(d);
}

void RemoveJournal() {
  RemoveFile(kJournalFile);
  SyncDirectory(".");
}

}  // namespace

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
  changes_.push_back({'M', path, 0, to});
}

const std::string* ChangeSet::Pending(const std::string& path, int64_t offset, size_t len) const {
  const std::string* found = nullptr;
  for (const auto& c : changes_)
    if ((c.kind == 'W' || c.kind == 'A') && c.path == path && c.offset == offset &&
        c.bytes.size() == len)
      found = &c.bytes;
  return found;
}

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
    out += ' ' + std::to_string(c.offset) + ' ' + std::to_string(c.bytes.size()) + ' ' + c.path +
           "\r\n";
    out += c.bytes;
    out += "\r\n";
  }
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(out));
  out += "END " + std::to_string(changes_.size()) + ' ' + crc + "\r\n";
  return out;
}

void ChangeSet::Commit() {
  if (FileExists(kJournalFile)) RecoverJournal();
  try {
    DiskFile j = DiskFile::Open(kJournalFile, DiskFile::Mode::kCreateTruncate);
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
  Apply(changes_);
  RemoveJournal();
}

std::string RecoverJournal() {
  if (!FileExists(kJournalFile)) return "";
  Parsed p = Parse(ReadWholeFile(kJournalFile));
  std::string what = p.step.empty() ? "AN UNFINISHED STEP" : p.step;
  if (p.complete) {
    Apply(p.changes);
    RemoveJournal();
    return "REPAIRED: INTERRUPTED " + what + " NOW STORED IN FULL.";
  }
  RemoveJournal();
  return "REPAIRED: INTERRUPTED " + what + " NOT STORED AT ALL.";
}

}  // namespace vrn
