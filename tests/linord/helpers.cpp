// Test helpers for LINORD (see helpers.h).
#include "helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef LINORD_PATH
#error "LINORD_PATH must name the program under test"
#endif

namespace linord_test {

// Gives at most piece_ bytes a call, so callers meet short reads: 10 bytes in pieces of 4 come
// back as 4, 4, 2 and then 0 for the end.
long StringSource::Read(void* into, std::size_t max) {
  const std::size_t n = std::min({max, piece_, data_.size() - pos_});
  std::memcpy(into, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

// The write that crosses the limit is cut short rather than refused: with limit 10 and 8 bytes
// held, a write of 5 stores 2 and returns 2, and the next one returns -1.
long StringSink::Write(const void* from, std::size_t count) {
  if (data.size() >= limit) return -1;
  const std::size_t n = std::min(count, limit - data.size());
  data.append(static_cast<const char*>(from), n);
  return static_cast<long>(n);
}

namespace {

// Writes straight into the store's files, so the store must outlive the sink.
class MemoryRunSink : public linord::RunSink {
 public:
  MemoryRunSink(MemoryRunStore& store, unsigned run) : store_(store), run_(run) {}
  long Write(const void* from, std::size_t count) override {
    std::string& f = store_.files[run_];
    std::size_t n = count;
    // For the run picked to fail, the store acts like a disk filling up: a short write up to
    // fail_write_after bytes, then -1.
    if (run_ == store_.fail_write_run) {
      if (f.size() >= store_.fail_write_after) return -1;
      n = std::min(n, store_.fail_write_after - f.size());
    }
    f.append(static_cast<const char*>(from), n);
    return static_cast<long>(n);
  }
  bool Close() override {
    std::string& f = store_.files[run_];
    // The lost tail goes unreported, since Close still returns true; a reader finds out by meeting
    // a short run. The min keeps the size from wrapping below zero when the run is shorter than
    // the cut.
    if (run_ == store_.truncate_run) f.resize(f.size() - std::min(f.size(), store_.truncate_by));
    return true;
  }

 private:
  MemoryRunStore& store_;
  unsigned run_;  // the run written
};

// Counts itself in open_now from construction to destruction, which is how Open enforces its limit
// on runs open at once.
class MemoryRunSource : public linord::RunSource {
 public:
  MemoryRunSource(MemoryRunStore& store, std::string data)
      : store_(store), data_(std::move(data)) {
    ++store_.open_now;
  }
  ~MemoryRunSource() override { --store_.open_now; }
  long Read(void* into, std::size_t max) override {
    const std::size_t n = std::min(max, data_.size() - pos_);
    std::memcpy(into, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  long ReadAt(void* into, std::size_t max, std::uint64_t offset) override {
    // Must come before the subtraction below, which is unsigned and would wrap for an offset past
    // the end. ReadAt leaves pos_ alone, so it can be mixed with Read.
    if (offset >= data_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(max, data_.size() - offset);
    std::memcpy(into, data_.data() + offset, n);
    return static_cast<long>(n);
  }

 private:
  MemoryRunStore& store_;
  std::string data_;     // the run's contents when it was opened
  std::size_t pos_ = 0;  // bytes read
};

}  // namespace

std::unique_ptr<linord::RunSink> MemoryRunStore::Create(unsigned run) {
  // A refused run leaves files and created untouched.
  if (run == fail_create) return nullptr;
  files[run].clear();
  created.insert(run);
  return std::make_unique<MemoryRunSink>(*this, run);
}

std::unique_ptr<linord::RunSource> MemoryRunStore::Open(unsigned run, int* error) {
  // The limit is tested before the lookup, so a missing run also reports EMFILE while too many are
  // open. The error is set on failure alone.
  if (open_now >= open_limit) {
    *error = EMFILE;
    return nullptr;
  }
  auto it = files.find(run);
  if (it == files.end() || run == missing_run) {
    *error = ENOENT;
    return nullptr;
  }
  // The source gets its own copy of the contents, so rewriting the run later does not change what
  // an open source reads.
  return std::make_unique<MemoryRunSource>(*this, it->second);
}

std::vector<std::string> SplitRecords(const std::string& input, const linord::Settings& s) {
  std::vector<std::string> out;
  if (s.mode == linord::RecordMode::Fixed) {
    // A tail shorter than max_length is dropped: 10 bytes at length 4 give two records. The length
    // must be above zero or the loop would not advance.
    for (std::size_t i = 0; i + s.max_length <= input.size(); i += s.max_length)
      out.push_back(input.substr(i, s.max_length));
    return out;
  }
  std::string text;
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Drops just the carriage return directly before a newline; one elsewhere in a line is data
    // and stays.
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    text += input[i];
  }
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      // An unfinished last line gets a newline, so each line ends in one and the content can be
      // cut off by length below.
      lines.push_back(text.substr(start) + "\n");
      break;
    }
    lines.push_back(text.substr(start, nl - start + 1));
    start = nl + 1;
  }
  if (s.mode == linord::RecordMode::Line) return lines;
  std::string rec;
  for (const std::string& ln : lines) {
    rec += ln;
    const std::string content = ln.substr(0, ln.size() - 1);
    // A record ends with the line that holds the terminator anywhere in it or, when none is set,
    // with an empty line. That closing line belongs to the record.
    const bool ends = s.has_terminator ? content.find(static_cast<char>(s.terminator)) !=
                                             std::string::npos
                                       : content.empty();
    if (ends) {
      out.push_back(rec);
      rec.clear();
    }
  }
  if (!rec.empty()) out.push_back(rec);
  return out;
}

// A plain byte-by-byte comparison: the first key that differs decides, and 0 means that all keys
// tie.
int ReferenceCompare(const std::string& a, const std::string& b, const linord::Settings& s) {
  const bool text = s.mode != linord::RecordMode::Fixed;
  // The byte at a position, the terminating zero (and nothing but zeros) after a text record.
  auto at = [](const std::string& x, std::size_t p) -> int {
    return p < x.size() ? static_cast<unsigned char>(x[p]) : 0;
  };
  auto fold = [](int c) { return ((c >= 'a' && c <= 'z') || (c >= 225 && c <= 250)) ? c - 32 : c; };
  for (const linord::SortKey& k : s.keys) {
    int r = 0;
    // A text record lacks a key that starts beyond its terminating zero. "ab\n" has size 3, so
    // start 3 still reads the zero, while start 4 is lacking. A lacking record comes before one
    // that has the key, and two lacking records tie.
    const bool lack_a = text && a.size() < k.start;
    const bool lack_b = text && b.size() < k.start;
    if (lack_a && lack_b) continue;
    if (lack_a || lack_b) {
      r = lack_a ? -1 : 1;
    } else {
      // Folded bytes are compared first and the raw bytes break a tie: "a" and "A" fold alike,
      // then 65 against 97 puts "A" first. In both loops a zero on both sides ends the key early.
      if (k.fold_case) {
        for (std::size_t i = 0; i < k.length; ++i) {
          const int ca = fold(at(a, k.start + i));
          const int cb = fold(at(b, k.start + i));
          if (ca != cb) {
            r = ca < cb ? -1 : 1;
            break;
          }
          if (ca == 0) break;
        }
      }
      if (r == 0) {
        for (std::size_t i = 0; i < k.length; ++i) {
          const int ca = at(a, k.start + i);
          const int cb = at(b, k.start + i);
          if (ca != cb) {
            r = ca < cb ? -1 : 1;
            break;
          }
          if (ca == 0) break;
        }
      }
    }
    // Descending order also turns round the rule for lacking keys, which then come last.
    if (!k.ascending) r = -r;
    if (r != 0) return r;
  }
  return 0;
}

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/linord_test_XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
  // closing zero.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

ScratchDir::~ScratchDir() {
  // The error code overload keeps a failed removal from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& contents) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary);
  f << contents;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool ScratchDir::Exists(const std::string& name) const {
  struct stat st;
  // stat follows symbolic links, so a dangling link counts as absent here although List shows it.
  return ::stat((path_ + "/" + name).c_str(), &st) == 0;
}

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  // readdir gives names in no set order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Rewinds first, because the offset is shared with the child that wrote through the same open
// file. For that reason the writer should be finished: a rewind would move its writing position
// too.
std::string SlurpFd(int fd) {
  std::string s;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

// The name is removed at once, so the file vanishes with its last descriptor. Being a file and not
// a pipe, it takes output of any length without blocking the child.
int TempFd() {
  char name[] = "/tmp/linord_io_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(name);
  return fd;
}

// Starts LINORD in dir with the given standard streams (stdout_path, when set, opened there
// instead of out_fd) and the environment settings added.
pid_t StartLinord(const std::vector<std::string>& args, const std::string& dir,
                  const std::map<std::string, std::string>& env, int in_fd, int out_fd,
                  int err_fd, const std::string& stdout_path) {
  const pid_t pid = ::fork();
  // From here on only the child runs. It leaves through exec or _exit, so the test program's exit
  // handlers and buffered output are not run a second time.
  if (pid != 0) return pid;
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  // A run stopped by SIGQUIT would otherwise leave a core file in dir where core dumps are on.
  const struct rlimit no_core = {0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::dup2(in_fd, 0);
  if (!stdout_path.empty()) {
    // Opened after the chdir, so a relative path is taken from dir.
    const int o = ::open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (o < 0) ::_exit(126);
    ::dup2(o, 1);
  } else {
    ::dup2(out_fd, 1);
  }
  ::dup2(err_fd, 2);
  ::unsetenv("LINORD_MEMORY");
  // Applied after the inherited LINORD_MEMORY is cleared, so the run sees that setting only if the
  // test asks for it.
  for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
  std::vector<char*> argv;
  std::string prog = LINORD_PATH;
  argv.push_back(prog.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(prog.c_str(), argv.data());
  ::_exit(127);
}

// Waits for pid and collects its output and exit code from the files out and err (closed).
RunResult Collect(pid_t pid, int out, int err) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  r.out = SlurpFd(out);
  r.err = SlurpFd(err);
  // -1 marks a run ended by a signal, a value no exit code can have.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ::close(out);
  ::close(err);
  return r;
}

}  // namespace

RunResult RunLinord(const std::vector<std::string>& args, const std::string& stdin_data,
                    const std::string& dir, const std::map<std::string, std::string>& env,
                    const std::string& stdout_path) {
  const int in = TempFd();
  // All input is staged in a file before the start, so neither side can block on the other however
  // long the data is.
  if (::write(in, stdin_data.data(), stdin_data.size()) != static_cast<ssize_t>(stdin_data.size()))
    throw std::runtime_error("cannot stage standard input");
  ::lseek(in, 0, SEEK_SET);
  const int out = TempFd();
  const int err = TempFd();
  const pid_t pid = StartLinord(args, dir, env, in, out, err, stdout_path);
  ::close(in);
  return Collect(pid, out, err);
}

RunResult RunShell(const std::string& script, const std::string& dir) {
  const int out = TempFd();
  const int err = TempFd();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setenv("LINORD", LINORD_PATH, 1);
    ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return Collect(pid, out, err);
}

BackgroundLinord::BackgroundLinord(const std::vector<std::string>& args, const std::string& dir,
                                   const std::map<std::string, std::string>& env,
                                   const std::string& stdout_path, const std::string& fifo) {
  err_fd_ = TempFd();
  int in_fd;
  int pipe_fds[2] = {-1, -1};
  if (fifo.empty()) {
    // Close-on-exec keeps the writing end out of this and later children; a copy left open there
    // would keep the run from seeing the end of its input. The dup2 onto descriptor 0 does not
    // carry the flag over.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    in_fd = pipe_fds[0];
  } else {
    // Made before the start, so the run finds it when it opens its input.
    if (::mkfifo((dir + "/" + fifo).c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    in_fd = ::open("/dev/null", O_RDONLY);
  }
  const int null_out = ::open("/dev/null", O_WRONLY);
  pid_ = StartLinord(args, dir, env, in_fd, null_out, err_fd_, stdout_path);
  ::close(in_fd);
  ::close(null_out);
  if (fifo.empty()) {
    feed_fd_ = pipe_fds[1];
  } else {
    // The arguments must make the run open this fifo for reading, or the open would go on waiting.
    feed_fd_ = ::open((dir + "/" + fifo).c_str(), O_WRONLY | O_CLOEXEC);  // waits for LINORD
  }
}

BackgroundLinord::~BackgroundLinord() {
  EndInput();
  // Wait sets pid_ to -1, and kill with -1 would signal every process the user may reach, hence
  // the test.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(err_fd_);
}

// A blocking write: data beyond the pipe's capacity holds the test here until the run has read
// enough of it.
void BackgroundLinord::Feed(const std::string& data) {
  if (::write(feed_fd_, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    throw std::runtime_error("cannot feed LINORD");
}

void BackgroundLinord::EndInput() {
  if (feed_fd_ >= 0) ::close(feed_fd_);
  feed_fd_ = -1;
}

int BackgroundLinord::Wait() {
  // Without the end of input, a run still reading and this waitpid would wait for each other
  // forever.
  EndInput();
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

// Call before Wait, which resets pid_.
void BackgroundLinord::Signal(int sig) { ::kill(pid_, sig); }

std::string BackgroundLinord::Err() const { return SlurpFd(err_fd_); }

// Looks before it sleeps, so a condition already met costs no delay; gives up after 2000 sleeps of
// 10 ms, about 20 seconds.
bool WaitUntil(const std::function<bool()>& ready) {
  for (int i = 0; i < 2000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace linord_test
