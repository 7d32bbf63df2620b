// Run files in a folder, opened for untranslated transfer: the folder lock, private folders for
// runs that find the lock held, removal of what killed runs left, and files made only fresh.
#include "linord/runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace linord {

namespace {

constexpr const char kPrivatePrefix[] = "LINORD.";  // a private folder: this and 6 characters
constexpr int kPrivateAttempts = 16;                // private folders tried before giving up

class FdRunSink : public RunSink {
 public:
  explicit FdRunSink(int fd) : fd_(fd), sink_(fd) {}
  ~FdRunSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  long Write(const void* from, std::size_t count) override { return sink_.Write(from, count); }
  bool Close() override {
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;       // the run file, -1 once closed
  FdSink sink_;  // writes to fd_
};

class FdRunSource : public RunSource {
 public:
  explicit FdRunSource(int fd) : fd_(fd), source_(fd) {}
  ~FdRunSource() override { ::close(fd_); }
  long Read(void* into, std::size_t max) override { return source_.Read(into, max); }
  long ReadAt(void* into, std::size_t max, std::uint64_t offset) override {
    for (;;) {
      const ssize_t r = ::pread(fd_, into, max, static_cast<off_t>(offset));
      if (r >= 0) return static_cast<long>(r);
      if (errno != EINTR) return -1;
    }
  }

 private:
  int fd_;           // the run file
  FdSource source_;  // reads from fd_
};

// What the signal handler needs to remove the run files of this process, published by the one
// store that has claimed a folder.
std::atomic<const void*> g_owner{nullptr};  // that store
std::atomic<int> g_runs_fd{-1};             // the folder its run files are in
std::atomic<unsigned> g_highest_run{0};     // the highest run number it has created
std::atomic<int> g_parent_fd{-1};           // the folder holding its private folder, or -1
char g_private_name[32];                    // the private folder's name

// Writes the run file name of run into name (room for 16 bytes); safe in a signal handler.
void FormatRunName(unsigned run, char* name) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + run % 10);
    run /= 10;
  } while (run > 0);
  int at = 0;
  while (n > 0) name[at++] = digits[--n];
  for (const char* ext = ".SRT"; *ext; ++ext) name[at++] = *ext;
  name[at] = '\0';
}

// A run file's name: digits without a leading zero, then ".SRT".
bool IsRunFileName(const char* name) {
  if (name[0] < '1' || name[0] > '9') return false;
  std::size_t i = 1;
  while (name[i] >= '0' && name[i] <= '9') ++i;
  return i <= 10 && std::strcmp(name + i, ".SRT") == 0;
}

bool IsPrivateFolderName(const char* name) {
  const std::size_t p = sizeof kPrivatePrefix - 1;
  if (std::strncmp(name, kPrivatePrefix, p) != 0 || std::strlen(name) != p + 6) return false;
  for (std::size_t i = p; i < p + 6; ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool IsProtected(const struct stat& st, const std::vector<FileId>& protect) {
  for (const FileId& id : protect) {
    if (id.device == st.st_dev && id.inode == st.st_ino) return true;
  }
  return false;
}

// The names in a folder, read through a descriptor of it.
std::vector<std::string> NamesIn(int dir) {
  std::vector<std::string> names;
  const int copy = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return names;
  DIR* d = ::fdopendir(copy);
  if (d == nullptr) {
    ::close(copy);
    return names;
  }
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

// Removes the run files (regular files only, none of protect) in a folder.
void RemoveStaleRunFiles(int dir, const std::vector<FileId>& protect) {
  for (const std::string& name : NamesIn(dir)) {
    if (!IsRunFileName(name.c_str())) continue;
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && !IsProtected(st, protect)) ::unlinkat(dir, name.c_str(), 0);
  }
}

// Removes the private folders in dir whose lock nobody holds: their runs were killed.
void RemoveStalePrivateFolders(int dir, const std::vector<FileId>& protect) {
  for (const std::string& name : NamesIn(dir)) {
    if (!IsPrivateFolderName(name.c_str())) continue;
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveStaleRunFiles(fd, protect);
      ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);  // fails, harmlessly, if anything else is in it
    }
    ::close(fd);  // releases the lock
  }
}

}  // namespace

std::string RunFileName(unsigned run) {
  char name[16];
  FormatRunName(run, name);
  return name;
}

Fresh CreateFresh(int dir, const char* name, const std::vector<FileId>& protect, int* fd) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return Fresh::Symlink;
    if (IsProtected(st, protect)) return Fresh::Protected;
    // A stale regular file goes; anything else (a folder, a pipe) makes the creation fail.
    if (S_ISREG(st.st_mode)) ::unlinkat(dir, name, 0);
  }
  *fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (*fd >= 0) return Fresh::Created;
  const int error = errno;
  // Something took the name in between: a link planted then is still refused as one.
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    return Fresh::Symlink;
  }
  errno = error;
  return Fresh::Failed;
}

FileRunStore::FileRunStore(std::vector<FileId> protect, std::string folder)
    : protect_(std::move(protect)), folder_(std::move(folder)) {}

FileRunStore::~FileRunStore() {
  RemoveAll();
  if (runs_fd_ >= 0 && runs_fd_ != folder_fd_) ::close(runs_fd_);
  if (folder_fd_ >= 0) ::close(folder_fd_);  // releases the folder's lock
}

bool FileRunStore::Claim() {
  const std::string folder = folder_.empty() ? "." : folder_;
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) return false;
  StopSignalsHeld held;
  if (::flock(folder_fd_, LOCK_EX | LOCK_NB) == 0) {
    // No other run works here: what run files and private folders are left belong to runs that
    // were killed.
    lock_held_ = true;
    RemoveStaleRunFiles(folder_fd_, protect_);
    RemoveStalePrivateFolders(folder_fd_, protect_);
    runs_fd_ = folder_fd_;
  } else {
    RemoveStalePrivateFolders(folder_fd_, protect_);
    for (int attempt = 0; attempt < kPrivateAttempts && runs_fd_ < 0; ++attempt) {
      if (!MakePrivateFolder(folder)) return false;
    }
    if (runs_fd_ < 0) return false;
  }
  PublishForSignals();
  return true;
}

bool FileRunStore::MakePrivateFolder(const std::string& folder) {
  std::string path = folder + "/" + kPrivatePrefix + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return false;
  const std::string name = path.substr(folder.size() + 1);
  const int fd =
      ::openat(folder_fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;  // gone already: try another
  // Another run may have taken the new folder for a stale one before the lock was held: it is
  // ours only if it is still there, locked by us.
  struct stat held_st;
  struct stat named_st;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held_st) == 0 && held_st.st_nlink >= 2 &&
      ::fstatat(folder_fd_, name.c_str(), &named_st, AT_SYMLINK_NOFOLLOW) == 0 &&
      named_st.st_ino == held_st.st_ino && named_st.st_dev == held_st.st_dev) {
    runs_fd_ = fd;
    private_name_ = name;
  } else {
    ::close(fd);
  }
  return true;
}

void FileRunStore::PublishForSignals() {
  const void* none = nullptr;
  if (!g_owner.compare_exchange_strong(none, this)) return;  // another store has published
  if (!private_name_.empty() && private_name_.size() < sizeof g_private_name) {
    std::memcpy(g_private_name, private_name_.c_str(), private_name_.size() + 1);
    g_parent_fd.store(folder_fd_);
  }
  g_highest_run.store(0);
  g_runs_fd.store(runs_fd_);
}

std::unique_ptr<RunSink> FileRunStore::Create(unsigned run) {
  if (!claimed_) {
    claimed_ = true;
    Claim();
  }
  if (runs_fd_ < 0) return nullptr;
  const std::string name = RunFileName(run);
  int fd = -1;
  Fresh made;
  {
    StopSignalsHeld held;
    made = CreateFresh(runs_fd_, name.c_str(), protect_, &fd);
    if (made == Fresh::Created) {
      created_.insert(run);
      if (g_owner.load() == this && run > g_highest_run.load()) g_highest_run.store(run);
    }
  }
  switch (made) {
    case Fresh::Created:
      return std::make_unique<FdRunSink>(fd);
    case Fresh::Symlink:
      throw Abort{"The run file " + name + " is a symbolic link -- refused, nothing sorted", false};
    case Fresh::Protected:
    case Fresh::Failed:
      break;
  }
  return nullptr;
}

std::unique_ptr<RunSource> FileRunStore::Open(unsigned run, int* error) {
  const int fd = runs_fd_ < 0 ? -1
                              : ::openat(runs_fd_, RunFileName(run).c_str(),
                                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = runs_fd_ < 0 ? ENOENT : errno;
    return nullptr;
  }
  return std::make_unique<FdRunSource>(fd);
}

void FileRunStore::Remove(unsigned run) {
  if (runs_fd_ >= 0) ::unlinkat(runs_fd_, RunFileName(run).c_str(), 0);
  created_.erase(run);
}

void FileRunStore::RemoveAll() {
  StopSignalsHeld held;
  for (unsigned run : created_) ::unlinkat(runs_fd_, RunFileName(run).c_str(), 0);
  created_.clear();
  if (!private_name_.empty()) {
    ::unlinkat(folder_fd_, private_name_.c_str(), AT_REMOVEDIR);
    private_name_.clear();
  }
  if (g_owner.load() == this) {
    g_runs_fd.store(-1);
    g_parent_fd.store(-1);
    g_owner.store(nullptr);
  }
}

void RemoveRunFilesOnSignal() {
  const int dir = g_runs_fd.load();
  if (dir < 0) return;
  const unsigned highest = g_highest_run.load();
  char name[16];
  for (unsigned run = 1; run <= highest; ++run) {
    FormatRunName(run, name);
    ::unlinkat(dir, name, 0);
  }
  const int parent = g_parent_fd.load();
  if (parent >= 0) ::unlinkat(parent, g_private_name, AT_REMOVEDIR);
}

}  // namespace linord
