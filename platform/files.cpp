// POSIX file access behind the fault points that tests arm.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vrn {

namespace faults {
namespace {
// One failure waiting in g_armed. Check walks the list on every file call, counts down the entries
// whose op matches and throws when one is due. An entry armed by Arm is erased as it fires, while
// one with every set stays until Disarm clears the list.
struct Armed {
  FileOp op;
  int remaining;  // calls of op still to pass before the failure
  FailureKind kind;
  bool every = false;  // every call of op fails from then on, until Disarm
};
std::vector<Armed> g_armed;
int g_crash_in = 0;      // file calls still to pass before the crash; 0 no crash armed
int g_any_in = 0;        // file calls still to pass before a one-time failure of any kind
FailureKind g_any_kind = FailureKind::kDeviceIo;
bool g_crashed = false;  // the crash has happened: every call fails
// Set by Check when it throws and cleared by each arming call. Disarm leaves it alone, so a test
// can still ask Fired after disarming.
bool g_fired = false;

// VRN_TEST_KILL_AT_WRITE and VRN_TEST_KILL_PATH, read once.
struct KillHook {
  long at = 0;       // the write to be killed at, 1-based; 0 none
  std::string path;  // only writes to paths containing this count
  long writes = 0;   // writes counted so far
  KillHook() {
    // atol gives 0 for text that is no number, which leaves the hook off.
    if (const char* v = std::getenv("VRN_TEST_KILL_AT_WRITE")) at = std::atol(v);
    if (const char* v = std::getenv("VRN_TEST_KILL_PATH")) path = v;
  }
};
KillHook& Hook() {
  static KillHook hook;
  return hook;
}

// Whether this write is the one a crash or the kill hook stops: such a write puts down the first
// half of its bytes before the program dies.
bool WriteIsTorn(const std::string& path) {
  // The counting happens here, once for each WriteAt or Append call rather than each system call,
  // so each of them must ask exactly once. A path that does not match leaves the count as it was.
  KillHook& h = Hook();
  if (h.at > 0 && (h.path.empty() || path.find(h.path) != std::string::npos) &&
      ++h.writes == h.at)
    return true;
  // Looks at the crash count without taking from it: 1 means that the Check which follows in the
  // same write will bring it to 0 and throw Killed.
  return !g_crashed && g_crash_in == 1;
}

void DieIfKillHookDue() {
  KillHook& h = Hook();
  // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed after it.
  if (h.at > 0 && h.writes == h.at) ::kill(::getpid(), SIGKILL);
}
}  // namespace

void Arm(FileOp op, int nth, FailureKind kind) {
  g_armed.push_back({op, nth, kind});
  g_fired = false;
}
void ArmEvery(FileOp op, FailureKind kind) {
  g_armed.push_back({op, 1, kind, true});
  g_fired = false;
}
void ArmCrash(int nth) {
  g_crash_in = nth;
  g_crashed = false;
  g_fired = false;
}
void ArmAnyCall(int nth, FailureKind kind) {
  g_any_in = nth;
  g_any_kind = kind;
  g_fired = false;
}
void Disarm() {
  g_armed.clear();
  g_any_in = 0;
  g_crash_in = 0;
  g_crashed = false;
}
bool Fired() { return g_fired; }

void Check(FileOp op, const std::string& what) {
  // The crash comes before the other failures, and once g_crashed is set their counts no longer
  // move. After ArmCrash(3) two calls pass, the third throws, and so does each call after it.
  if (g_crashed || (g_crash_in > 0 && --g_crash_in == 0)) {
    g_crashed = true;
    g_fired = true;
    throw Killed{what};
  }
  // Reaching 0 also turns this failure off, so the next call passes. A call that fails here is not
  // counted by the entries of g_armed.
  if (g_any_in > 0 && --g_any_in == 0) {
    g_fired = true;
    throw Failure(g_any_kind, what + ": failure injected by a test");
  }
  for (size_t i = 0; i < g_armed.size(); ++i) {
    if (g_armed[i].op != op) continue;
    if (g_armed[i].every) {
      g_fired = true;
      throw Failure(g_armed[i].kind, what + ": failure injected by a test");
    }
    // With nth 2 the first matching call brings remaining to 1 and passes; the second brings it to
    // 0 and fails.
    if (--g_armed[i].remaining == 0) {
      // Copied out first, because erase destroys the entry or moves another one into its place.
      FailureKind kind = g_armed[i].kind;
      g_armed.erase(g_armed.begin() + i);
      g_fired = true;
      throw Failure(kind, what + ": failure injected by a test");
    }
  }
}
}  // namespace faults

// The source gives up its descriptor, or its destructor would close the file under the new owner.
DiskFile::DiskFile(DiskFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)) { o.fd_ = -1; }

DiskFile& DiskFile::operator=(DiskFile&& o) noexcept {
  if (this != &o) {
    // The file held until now is closed before its descriptor is overwritten, which would
    // otherwise leak. The self test above keeps a move onto itself from closing its own file.
    Close();
    fd_ = o.fd_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

DiskFile::~DiskFile() { Close(); }

DiskFile DiskFile::Open(const std::string& path, Mode mode) {
  // Asked before the system call, so an injected failure neither creates nor cuts a file.
  faults::Check(FileOp::kOpen, path);
  // Programs started by exec do not inherit the descriptor.
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kReadWriteCreate: flags |= O_RDWR | O_CREAT; break;
    case Mode::kRead: flags |= O_RDONLY; break;
    case Mode::kCreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::kAppend: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    // Without waiting for a reader: a FIFO nobody reads fails at once (ENXIO), never hangs.
    case Mode::kWriteDirect: flags |= O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK; break;
    case Mode::kReadWriteNoFollow: flags |= O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK; break;
    case Mode::kCreateNew:
    case Mode::kCreateNewPrivate: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
  }
  // The permissions count only when the call creates the file, and the umask is taken off them. An
  // existing file keeps its own.
  int fd = ::open(path.c_str(), flags, mode == Mode::kCreateNewPrivate ? 0600 : 0666);
  if (fd < 0) {
    int err = errno;
    // A missing directory on the way to a file that would be created is "path not found".
    if (err == ENOENT && mode != Mode::kRead) throw Failure(FailureKind::kPathNotFound, path);
    ThrowErrno(err, path);
  }
  // Written as standard output would be, once open: a write waits for the reader.
  if (mode == Mode::kWriteDirect) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  DiskFile f;
  f.fd_ = fd;
  f.path_ = path;
  return f;
}

// Asks the descriptor, not the name, so it still tells the length of this file after a rename. It
// passes no fault point and so does not move the counts of armed failures.
int64_t DiskFile::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno(errno, path_);
  return st.st_size;
}

std::string DiskFile::ReadAt(int64_t offset, size_t len) const {
  faults::Check(FileOp::kRead, path_);
  std::string out(len, '\0');
  size_t got = 0;
  while (got < len) {
    // pread may return less than asked, so the loop goes on from what it has: with 4 of 10 bytes
    // read from offset 100, the next call asks for 6 at 104. The file position is not moved.
    ssize_t n = ::pread(fd_, out.data() + got, len - got, offset + int64_t(got));
    if (n < 0) {
      // A signal came before any byte was read; the same read is made again.
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    if (n == 0) break;
    got += size_t(n);
  }
  out.resize(got);
  return out;
}

// Linux puts a pwrite at the end of a file opened with O_APPEND whatever the offset, so this needs
// a file opened in a mode other than kAppend.
void DiskFile::WriteAt(int64_t offset, std::string_view bytes) {
  // This has to come before Check, which throws on a crash and would leave no torn half behind. Of
  // 9 bytes, 4 are written; then the kill hook ends the process, or Check throws Killed.
  if (faults::WriteIsTorn(path_)) {
    if (::pwrite(fd_, bytes.data(), bytes.size() / 2, offset) < 0) {
    }
    faults::DieIfKillHookDue();
  }
  faults::Check(FileOp::kWrite, path_);
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + put, bytes.size() - put, offset + int64_t(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    put += size_t(n);
  }
}

// Writes at the file position: the end of the file in mode kAppend, otherwise where the last
// Append stopped, starting from 0 after Open. WriteAt does not move that position.
void DiskFile::Append(std::string_view bytes) {
  if (faults::WriteIsTorn(path_)) {
    if (::write(fd_, bytes.data(), bytes.size() / 2) < 0) {
    }
    faults::DieIfKillHookDue();
  }
  faults::Check(FileOp::kWrite, path_);
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + put, bytes.size() - put);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno, path_);
    }
    put += size_t(n);
  }
}

// The file's bytes and what is needed to read them back (its length, its blocks) reach the disk;
// its times need not, so a record written in place costs no metadata flush.
void DiskFile::Sync() {
  faults::Check(FileOp::kSync, path_);
  // EINVAL means that the descriptor is of a kind that cannot be synced, such as some special
  // files, and is not taken as a failure.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) ThrowErrno(errno, path_);
}

void DiskFile::Truncate(int64_t size) {
  // Counts as a write for armed failures, but the kill hook does not count it, since WriteIsTorn
  // is not asked.
  faults::Check(FileOp::kWrite, path_);
  if (::ftruncate(fd_, size) != 0) ThrowErrno(errno, path_);
}

void DiskFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  // With -1 a second Close, or the destructor after a Close, does nothing. path_ keeps the name.
  fd_ = -1;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileOpensForReading(const std::string& path) {
  try {
    // Opening the file tests what a later read will meet, permissions included. Only Failure is
    // turned into false; a Killed thrown by the fault point passes through.
    DiskFile f = DiskFile::Open(path, DiskFile::Mode::kRead);
    f.Close();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

bool PathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Inode numbers are unique only within one device, so both must agree. If either name is missing
  // the answer is false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool IsExecutable(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

std::string ReadWholeFile(const std::string& path) {
  DiskFile f = DiskFile::Open(path, DiskFile::Mode::kRead);
  // The length is taken once, before the read: bytes added later are left out, and a file that
  // shrank gives a shorter string.
  return f.ReadAt(0, size_t(f.Size()));
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  std::vector<std::string> lines;
  size_t start = 0;
  // A line feed at the very end starts no further line, while an empty line in the middle is kept:
  // "a\r\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void ReplaceFileAtomically(const std::string& path, std::string_view content) {
  std::string temp = path + ".NEW";
  try {
    DiskFile f = DiskFile::Open(temp, DiskFile::Mode::kCreateTruncate);
    f.Append(content);
    // The bytes must be on the disk before the rename, or a power loss could leave the name
    // leading to a file without its content.
    f.Sync();
    f.Close();
    RenameFile(temp, path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

std::string OutputRefusal(const std::string& path) {
  struct stat st;
  // lstat looks at the name itself, so a link is seen as a link and not as its target.
  if (::lstat(path.c_str(), &st) != 0) return "";  // nothing there yet (or a fault the open tells)
  if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISBLK(st.st_mode)) return "a block device (a disk)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "not a plain file";
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  std::string refusal = OutputRefusal(path);
  if (!refusal.empty()) throw Failure(FailureKind::kBadFileName, path + " is " + refusal);
  struct stat st;
  // OutputRefusal answers "" for a missing name and a regular file too, so the kind is looked up
  // again here. For a missing name direct_ stays false and a work file is used.
  direct_ = ::lstat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
  if (direct_) {
    file_ = DiskFile::Open(path, DiskFile::Mode::kWriteDirect);
    return;
  }
  // A work file left by an earlier run that was stopped is made afresh, never written through.
  RemoveFile(path + ".NEW");
  file_ = DiskFile::Open(path + ".NEW", DiskFile::Mode::kCreateTruncate);
}

OutputFile::~OutputFile() {
  // After Commit the work file has been renamed away, and a direct output never had one.
  if (done_ || direct_) return;
  file_.Close();
  ::unlink((path_ + ".NEW").c_str());
}

void OutputFile::Append(std::string_view bytes) { file_.Append(bytes); }

void OutputFile::Commit() {
  if (!direct_) file_.Sync();
  file_.Close();
  if (!direct_) RenameFile(path_ + ".NEW", path_);
  // Set last, so that when the sync or the rename throws, the destructor still removes the work
  // file.
  done_ = true;
}

int CloseStandardOutput() {
  int err = 0;
  // Cleared because ferror can report a write that failed earlier, when errno may hold something
  // unrelated; EIO then stands for the unknown cause.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) err = errno ? errno : EIO;
  errno = 0;
  // The stream is closed even after a failed flush, and the first error is the one returned.
  if (std::fclose(stdout) != 0 && err == 0) err = errno ? errno : EIO;
  return err;
}

void RenameFile(const std::string& from, const std::string& to) {
  faults::Check(FileOp::kRename, from);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno(errno, from + " -> " + to);
}

void RemoveFile(const std::string& path) {
  faults::Check(FileOp::kRemove, path);
  // unlink takes away a symbolic link itself, not its target.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, path);
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  faults::Check(FileOp::kRename, from);
  struct stat src, dst;
  if (::lstat(from.c_str(), &src) != 0) {
    if (errno == ENOENT) return false;
    ThrowErrno(errno, from);
  }
  if (::lstat(to.c_str(), &dst) == 0) {
    // The same file under both names: a link made by a move that was stopped before its unlink.
    if (src.st_dev != dst.st_dev || src.st_ino != dst.st_ino) return false;
    // ENOENT is accepted: the old name is gone already, which is the result wanted.
    if (::unlink(from.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, from);
    return true;
  }
  // The kernel tests and renames in one step, so a file that appears at to after the lstat above
  // is not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EEXIST) return false;
  // These three errors tell that the rename with this flag is not supported here, and lead on to
  // the link; other errors are thrown.
  if (err != EINVAL && err != ENOSYS && err != ENOTSUP) ThrowErrno(err, from + " -> " + to);
  // link refuses an existing name, which keeps the rule that nothing is replaced. A stop after it
  // leaves both names on one file, and the inode test above finishes that on the next call.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    ThrowErrno(errno, from + " -> " + to);
  }
  if (::unlink(from.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, from);
  return true;
}

bool MakeDirectory(const std::string& path) {
  faults::Check(FileOp::kMakeDir, path);
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  // mkdir gives EEXIST for whatever has the name, a file or a link as well as a directory, so
  // false does not mean that a directory is there.
  if (errno == EEXIST) return false;
  ThrowErrno(errno, path);
}

void MakeDirectories(const std::string& path) {
  // One call to the fault point, however many parents are made.
  faults::Check(FileOp::kMakeDir, path);
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) ThrowErrno(ec.value(), path);
}

void SyncDirectory(const std::string& dir) {
  faults::Check(FileOp::kSync, dir);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, dir);
  int rc = ::fsync(fd);
  // Kept before close, which may change errno.
  int err = errno;
  ::close(fd);
  if (rc != 0 && err != EINVAL) ThrowErrno(err, dir);
}

// Works on the text alone: "a/b/c" gives "a/b", "/x" gives "/" and "x" gives ".".
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void ReplaceWithLink(const std::string& path, const std::string& target) {
  const std::string temp = path + ".NEW";
  // symlink does not replace an existing name, so a leftover would make it fail.
  RemoveFile(temp);
  faults::Check(FileOp::kOpen, temp);
  if (::symlink(target.c_str(), temp.c_str()) != 0) ThrowErrno(errno, path);
  try {
    RenameFile(temp, path);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

void RemoveLinkLeftover(const std::string& path) {
  const std::string temp = path + ".NEW";
  struct stat st;
  if (::lstat(temp.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) RemoveFile(temp);
}

std::string CurrentDirectory() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

bool EnterDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Relative paths of the whole process, "VRN.JNL" and "../LEDGER" among them, are taken from the
  // new directory from here on.
  return !ec && ::chdir(path.c_str()) == 0;
}

// The setting is read on each call. The journal code compares its paths with this result as plain
// text, so another spelling of the same file is not recognised as the ledger.
std::string LedgerPath() {
  const char* dir = std::getenv("VRN_LEDGER");
  return std::string(dir && *dir ? dir : "../LEDGER") + "/VRNLED.DAT";
}

}  // namespace vrn
