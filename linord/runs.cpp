// Run files in a directory, opened for untranslated transfer.
#include "linord/runs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace linord {

namespace {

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
  int fd_;        // the run file, -1 once closed
  FdSink sink_;   // writes to fd_
};

class FdRunSource : public RunSource {
 public:
  explicit FdRunSource(int fd) : fd_(fd), source_(fd) {}
  ~FdRunSource() override { ::close(fd_); }
  long Read(void* into, std::size_t max) override { return source_.Read(into, max); }

 private:
  int fd_;           // the run file
  FdSource source_;  // reads from fd_
};

std::atomic<unsigned> g_highest_run{0};  // see HighestRunCreated()

}  // namespace

unsigned HighestRunCreated() { return g_highest_run.load(); }

std::string RunFileName(unsigned run) { return std::to_string(run) + ".SRT"; }

FileRunStore::FileRunStore(std::vector<FileId> protect, std::string directory)
    : protect_(std::move(protect)), directory_(std::move(directory)) {}

FileRunStore::~FileRunStore() = default;

std::string FileRunStore::Path(unsigned run) const {
  if (directory_.empty()) return RunFileName(run);
  return directory_ + "/" + RunFileName(run);
}

std::unique_ptr<RunSink> FileRunStore::Create(unsigned run) {
  // Opened without truncation first: a run file that turns out to be the file being sorted
  // (or the output) is refused before a byte of it is lost.
  const int fd = ::open(Path(run).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return nullptr;
  }
  for (const FileId& id : protect_) {
    if (id.device == st.st_dev && id.inode == st.st_ino) {
      ::close(fd);
      return nullptr;
    }
  }
  if (!S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return nullptr;
  }
  created_.insert(run);
  if (directory_.empty() && run > g_highest_run.load()) g_highest_run.store(run);
  return std::make_unique<FdRunSink>(fd);
}

std::unique_ptr<RunSource> FileRunStore::Open(unsigned run, int* error) {
  const int fd = ::open(Path(run).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  return std::make_unique<FdRunSource>(fd);
}

void FileRunStore::Remove(unsigned run) {
  ::unlink(Path(run).c_str());
  created_.erase(run);
}

void FileRunStore::RemoveAll() {
  for (unsigned run : created_) ::unlink(Path(run).c_str());
  created_.clear();
}

}  // namespace linord
