// Backup archives written and read with libarchive (ustar members in a gzip stream); the gzip
// stream is also checked whole with zlib, whose reader verifies the stream's length and CRC at
// its end, which the archive reader does not.
#include "vrn/history/backup.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "platform/files.h"
#include "platform/journal.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/records.h"
#include "vrn/shop/shop.h"

namespace vrn::history {

namespace fs = std::filesystem;

const std::vector<std::string> kBackupFiles = {
    kCompanyFile,        kColorFile,       kFooterFile,         kInventoryFile,
    kIndexFile,          kClientFile,      kHistoryFile,        kLayawayEntriesFile,
    kLayawayTempFile,    kLayawayClientsFile, kInstructionsFile, kLayawayInstructionsFile,
    kPendingLayawayFile, kReceiptFile,        kCashCountFile};

bool IsShopFile(const std::string& path) {
  for (const auto& name : kBackupFiles)
    if (SameFile(path, name)) return true;
  return false;
}

namespace {

constexpr size_t kChunk = 1 << 16;  // bytes copied at a time
constexpr const char* kStaging = shop::kRestoreStaging;
const std::string kAsidePrefix = shop::kRestoreAsidePrefix;  // folders of the files replaced

struct ArchiveFree {
  void operator()(archive* a) const { archive_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// For entries made with archive_entry_new; the entry ReadArchive gets from
// archive_read_next_header belongs to the reader and must not be freed.
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive gives a null pointer when it recorded no error. Its text belongs to the archive, so
// the copy must be made before the archive is freed, as the callers of fail() do.
std::string ArchiveMessage(archive* a) {
  const char* m = archive_error_string(a);
  return m ? m : "unknown archive error";
}

// "YYYYMMDD-HHMMSS" of the clock.
std::string Stamp(Clock& clock) {
  const std::string d = clock.Date(), t = clock.Time();  // "MM-DD-YYYY", "HH:MM:SS"
  // Year, month, day, then the time: fixed-width parts in this order sort by age as plain text,
  // which ListArchives relies on.
  return d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2) + "-" + t.substr(0, 2) + t.substr(3, 2) +
         t.substr(6, 2);
}

// What went wrong in a failure of the file layer on path, without the path it names first.
// Why the archive could not be written, in the shop's words, naming it as the user will know it
// (never its work name ".part"): the system's reason when the archive library has one.
std::string ArchiveWriteFailure(archive* a, const std::string& archive_name) {
  const int err = archive_errno(a);
  if (err <= 0) return "the backup " + archive_name + " could not be written (" + ArchiveMessage(a) + ")";
  const FailureText t = DescribeFailure(Failure(KindFromErrno(err), archive_name + ": write"));
  return "the backup " + archive_name + " could not be written: " + t.what + "; " + t.todo;
}

std::string ReasonOf(const Failure& f, const std::string& path) {
  const std::string what = f.what();
  return what.rfind(path + ": ", 0) == 0 ? what.substr(path.size() + 2) : what;
}

// Makes a folder of a restore through the file layer: false when it cannot be made or something
// is there under its name already.
bool MakeRestoreFolder(const std::string& path) {
  try {
    return MakeDirectory(path);
  } catch (const Failure&) {
    return false;
  }
}

// lstat looks at a link itself, so a symbolic link counts as not plain, like a folder or a missing
// file. On success st holds the size, mode and time WriteBackup puts in the header.
bool PlainFile(const std::string& path, struct stat& st) {
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The gzip stream of path read to its end through zlib, which checks its CRC and length.
void CheckGzipWhole(const std::string& path) {
  gzFile gz = gzopen(path.c_str(), "rb");
  if (gz == nullptr) throw BackupError(path + " cannot be opened: " + std::strerror(errno));
  std::vector<char> buf(kChunk);
  int n;
  while ((n = gzread(gz, buf.data(), unsigned(buf.size()))) > 0) {
  }
  // A stream cut off midway can end with gzread returning 0, as at a normal end, so the error code
  // is asked for too.
  int err = Z_OK;
  const char* message = gzerror(gz, &err);
  std::string problem = n < 0 || err != Z_OK ? std::string(message ? message : "read error") : "";
  // zlib passes a file that is not gzip straight through without an error; gzdirect tells it
  // apart.
  if (problem.empty() && gzdirect(gz)) problem = "not a gzip-compressed file";
  gzclose(gz);
  if (!problem.empty())
    throw BackupError(path + " is not a whole backup (" + problem + ")");
}

// The record files of kBackupFiles and their record lengths; the other files are text.
struct RecordFile {
  const char* name;
  int length;
};
constexpr RecordFile kRecordFiles[] = {
    {kInventoryFile, InventoryRecord::kLength},     {kIndexFile, InventoryIndexEntry::kLength},
    {kClientFile, ClientRecord::kLength},           {kLayawayEntriesFile, LayawayEntry::kLength},
    {kLayawayTempFile, LayawayEntry::kLength},      {kLayawayClientsFile, LayawayClientRecord::kLength}};

// More text than a whole "VRN.CMP" ever holds: 456 lines of at most a few dozen characters.
constexpr size_t kCompanyTextLimit = 1 << 20;

// Why a record file of size bytes is not whole records, or "".
std::string UnsoundRecords(const std::string& name, int64_t size) {
  for (const RecordFile& f : kRecordFiles)
    if (name == f.name && size % f.length != 0)
      return name + " is " + std::to_string(size) + " bytes, not a whole number of its " +
             std::to_string(f.length) + "-byte records";
  return "";
}

// Why a "VRN.CMP" text is not the whole file of CompanyTotals::kLines lines, or "". Its lines
// are counted as the programs read them: each ends at a line feed, and a last one without counts.
std::string UnsoundCompanyText(const std::string& text) {
  if (text.size() >= kCompanyTextLimit) return std::string(kCompanyFile) + " is far larger than the shop's company file";
  size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
  if (!text.empty() && text.back() != '\n') ++lines;
  if (lines == size_t(CompanyTotals::kLines)) return "";
  return std::string(kCompanyFile) + " holds " + std::to_string(lines) + " lines, not its " +
         std::to_string(CompanyTotals::kLines);
}

void SyncPath(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string ArchiveName(Clock& clock, int n) {
  return "VRN-" + Stamp(clock) + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".tar.gz";
}

std::string WriteBackup(const std::string& dir, Clock& clock, std::string* unsound) {
  // Only the backup folder itself is made, never the folders above it: a mistyped mount point
  // ("/mnt/usbb/shop") would otherwise put the backup on the local disk without a word.
  const std::string above = fs::path(dir).lexically_normal().parent_path().string();
  if (!above.empty() && !PathExists(above))
    throw BackupError("the folder " + above + " does not exist: check the name (a USB stick must be "
                      "plugged in and mounted), or make the folder first");
  try {
    MakeDirectories(dir);
  } catch (const Failure& f) {
    throw BackupError("the backup folder " + dir + " cannot be made: " + ReasonOf(f, dir));
  }
  // The first name of this second not taken yet; a later one if another backup takes it first.
  int n = 1;
  auto name = [&] { return (fs::path(dir) / ArchiveName(clock, n)).string(); };
  while (PathExists(name()) || PathExists(name() + ".part")) ++n;
  const std::string part = name() + ".part";
  const std::string archive_name = name();  // as it is meant to be named, for the messages

  ArchivePtr a(archive_write_new());
  if (archive_write_add_filter_gzip(a.get()) != ARCHIVE_OK ||
      archive_write_set_format_ustar(a.get()) != ARCHIVE_OK ||
      archive_write_open_filename(a.get(), part.c_str()) != ARCHIVE_OK)
    throw BackupError(ArchiveWriteFailure(a.get(), archive_name));
  auto fail = [&](const std::string& what) {
    archive_write_free(a.release());
    ::unlink(part.c_str());
    throw BackupError(what);
  };
  for (const std::string& name : kBackupFiles) {
    struct stat st;
    if (!PlainFile(name, st)) continue;
    std::unique_ptr<archive_entry, EntryFree> e(archive_entry_new());
    archive_entry_set_pathname(e.get(), name.c_str());
    archive_entry_set_size(e.get(), st.st_size);
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), st.st_mode & 0666);
    archive_entry_set_mtime(e.get(), st.st_mtime, 0);
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK)
      fail(ArchiveWriteFailure(a.get(), archive_name));
    // The shop's file is read through the file layer, so its failures are the shop's failures.
    try {
      const DiskFile f = DiskFile::Open(name, DiskFile::Mode::kRead);
      for (int64_t at = 0; at < st.st_size; at += int64_t(kChunk)) {
        const size_t want = size_t(std::min<int64_t>(st.st_size - at, int64_t(kChunk)));
        const std::string bytes = f.ReadAt(at, want);
        if (bytes.size() != want) fail(name + " could not be read to its end");
        if (archive_write_data(a.get(), bytes.data(), bytes.size()) != la_ssize_t(bytes.size()))
          fail(ArchiveWriteFailure(a.get(), archive_name));
      }
    } catch (const Failure& f) {
      fail(name + " cannot be read: " + f.what());
    }
  }
  if (archive_write_close(a.get()) != ARCHIVE_OK) fail(ArchiveWriteFailure(a.get(), archive_name));
  a.reset();
  SyncPath(part);
  // The finished archive is read back whole before it takes its name.
  try {
    ArchiveContents read = ReadArchive(part);
    if (unsound) *unsound = read.unsound;
  } catch (const BackupError&) {
    ::unlink(part.c_str());
    throw;
  }
  // Named without replacing anything: a name taken meanwhile moves the archive on to the next.
  try {
    while (!MoveFileNoReplace(part, name())) {
      if (!PathExists(part)) throw BackupError(part + " went missing before it was named");
      ++n;
    }
    SyncDirectory(dir);
  } catch (const Failure& f) {
    RemoveFile(part);
    throw BackupError(name() + " cannot be named: " + f.what());
  }
  return name();
}

ArchiveContents ReadArchive(const std::string& path, const std::string& unpack_to) {
  CheckGzipWhole(path);
  ArchivePtr a(archive_read_new());
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), path.c_str(), kChunk) != ARCHIVE_OK)
    throw BackupError(path + " cannot be read as a backup: " + ArchiveMessage(a.get()));
  ArchiveContents out;
  std::set<std::string> seen;
  std::vector<char> buf(kChunk);
  archive_entry* e = nullptr;
  int r;
  while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK) {
    const char* raw = archive_entry_pathname(e);
    std::string name = raw ? raw : "";
    if (std::find(kBackupFiles.begin(), kBackupFiles.end(), name) == kBackupFiles.end())
      throw BackupError(path + " holds \"" + name +
                        "\", which is not one of the shop's files; it is not a backup of a shop");
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr ||
        archive_entry_symlink(e) != nullptr)
      throw BackupError(path + " holds " + name + " as a link or folder, not a plain file");
    if (!seen.insert(name).second) throw BackupError(path + " holds " + name + " twice");
    int64_t got = 0;
    la_ssize_t n;
    std::string company;  // VRN.CMP's text, to count its lines
    try {
      DiskFile out_file;
      if (!unpack_to.empty())
        out_file = DiskFile::Open((fs::path(unpack_to) / name).string(), DiskFile::Mode::kCreateTruncate);
      while ((n = archive_read_data(a.get(), buf.data(), buf.size())) > 0) {
        if (out_file.IsOpen()) out_file.Append(std::string_view(buf.data(), size_t(n)));
        if (name == kCompanyFile && company.size() < kCompanyTextLimit) company.append(buf.data(), size_t(n));
        got += n;
      }
      if (out_file.IsOpen()) out_file.Sync();
    } catch (const Failure& f) {
      throw BackupError(name + " cannot be unpacked: " + f.what());
    }
    if (n < 0) throw BackupError(path + " is not a whole backup: " + ArchiveMessage(a.get()));
    if (archive_entry_size_is_set(e) && got != archive_entry_size(e))
      throw BackupError(path + " is not a whole backup: " + name + " is cut short");
    out.members.push_back({name, got});
    if (out.unsound.empty())
      out.unsound = name == kCompanyFile ? UnsoundCompanyText(company) : UnsoundRecords(name, got);
  }
  if (r != ARCHIVE_EOF)
    throw BackupError(path + " is not a whole backup: " + ArchiveMessage(a.get()));
  if (!seen.count(kCompanyFile))
    throw BackupError(path + " holds no " + kCompanyFile + "; it is not a backup of a shop");
  return out;
}

std::string RestoreBackup(const std::string& path, Clock& clock) {
  std::error_code ec;
  fs::remove_all(kStaging, ec);  // left by a restore stopped before it began
  if (!MakeRestoreFolder(kStaging))
    throw BackupError(std::string("the staging folder ") + kStaging + " cannot be made");
  ArchiveContents contents;
  try {
    contents = ReadArchive(path, kStaging);
    if (!contents.unsound.empty())
      throw BackupError(path + " cannot be restored: " + contents.unsound);
  } catch (const BackupError&) {
    fs::remove_all(kStaging, ec);
    throw;
  }
  std::string aside = AsideFolderName(clock);
  for (int n = 2; fs::exists(aside, ec); ++n) aside = kAsidePrefix + Stamp(clock) + "-" + std::to_string(n);
  if (!MakeRestoreFolder(aside)) {
    fs::remove_all(kStaging, ec);
    throw BackupError("the folder " + aside + " for the present files cannot be made");
  }
  // One step of the journal, names only: first every present file aside, then every file of the
  // archive into place. Stopped anywhere after the journal is complete, the next start makes the
  // moves not yet made, so the shop is never part old and part restored.
  ChangeSet step("RESTORE OF A BACKUP");
  for (const std::string& name : kBackupFiles)
    if (PathExists(name)) step.Move(name, aside + "/" + name);
  for (const auto& m : contents.members) step.Move(std::string(kStaging) + "/" + m.name, m.name);
  try {
    step.Commit();
  } catch (const Failure& f) {
    if (step.Journaled()) throw;  // kept in the journal: finished by the next start
    fs::remove_all(kStaging, ec);
    fs::remove(aside, ec);
    throw BackupError(std::string("the restore could not begin (") + f.what() + ")");
  }
  fs::remove_all(kStaging, ec);
  return aside;
}

std::vector<std::string> ListArchives(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind("VRN-", 0) == 0 && name.size() > 11 &&
        name.compare(name.size() - 7, 7, ".tar.gz") == 0)
      out.push_back(name);
  }
  if (ec) throw BackupError("the backup folder " + dir + " cannot be read: " + ec.message());
  // "VRN-20240315-143005-2.tar.gz" comes after "VRN-20240315-143005.tar.gz" and before "-10".
  auto order = [](const std::string& name) {
    std::string base = name.substr(0, name.size() - 7);
    const size_t dash = base.rfind('-');
    const std::string tail = dash == std::string::npos ? "" : base.substr(dash + 1);
    if (dash == 19 && !tail.empty() && tail.size() < 9 &&
        tail.find_first_not_of("0123456789") == std::string::npos)
      return std::make_tuple(base.substr(0, dash), std::stol(tail), name);
    return std::make_tuple(base, 1L, name);
  };
  std::sort(out.begin(), out.end(),
            [&](const std::string& a, const std::string& b) { return order(a) < order(b); });
  return out;
}

std::vector<ListedBackup> ListBackups(const std::string& dir) {
  std::vector<ListedBackup> out;
  for (const std::string& name : ListArchives(dir)) {
    ListedBackup b;
    b.name = name;
    b.path = (fs::path(dir) / name).string();
    // "VRN-YYYYMMDD-HHMMSS...": the date and time of the name.
    if (name.size() >= 19)
      b.made = name.substr(8, 2) + "-" + name.substr(10, 2) + "-" + name.substr(4, 4) + " " + name.substr(13, 2) +
               ":" + name.substr(15, 2) + ":" + name.substr(17, 2);
    try {
      ArchiveContents c = ReadArchive(b.path);
      b.files = c.members.size();
      for (const auto& m : c.members) b.bytes += m.size;
      b.damage = c.unsound;
    } catch (const BackupError& x) {
      b.damage = x.what();
    }
    out.push_back(b);
  }
  return out;
}

std::string AsideFolderName(Clock& clock) { return kAsidePrefix + Stamp(clock); }

}  // namespace vrn::history
