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
  long write(const void* from, std::size_t count) override { return sink_.write(from, count); }
  bool close() override {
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
  long read(void* into, std::size_t max) override { return source_.read(into, max); }

 private:
  int fd_;           // the run file
  FdSource source_;  // reads from fd_
};

std::atomic<unsigned> g_highest_run{0};  // see highest_run_created()

}  // namespace

unsigned highest_run_created() { return g_highest_run.load(); }

std::string run_file_name(unsigned run) { return std::to_string(run) + ".SRT"; }

FileRunStore::FileRunStore(std::vector<FileId> protect, std::string directory)
    : protect_(std::move(protect)), directory_(std::move(directory)) {}

FileRunStore::~FileRunStore() = default;

std::string FileRunStore::path(unsigned run) const {
  if (directory_.empty()) return run_file_name(run);
  return directory_ + "/" + run_file_name(run);
}

std::unique_ptr<RunSink> FileRunStore::create(unsigned run) {
  // Opened without truncation first: a run file that turns out to be the file being sorted
  // (or the output) is refused before a byte of it is lost.
  const int fd = ::open(path(run).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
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

std::unique_ptr<RunSource> FileRunStore::open(unsigned run, int* error) {
  const int fd = ::open(path(run).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  return std::make_unique<FdRunSource>(fd);
}

void FileRunStore::remove(unsigned run) {
  ::unlink(path(run).c_str());
  created_.erase(run);
}

void FileRunStore::remove_all() {
  for (unsigned run : created_) ::unlink(path(run).c_str());
  created_.clear();
}

}  // namespace linord
