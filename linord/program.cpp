// LINORD as a whole: arguments, in-place file handling, sort buffer size, replacement of the
// input by the finished work file, and the clean-up when a signal stops the run.
#include "linord/program.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "linord/mapped.h"

namespace linord {

namespace {

// The work file's path for the signal handler: set while the work file is this run's.
char g_work_path[PATH_MAX];
volatile sig_atomic_t g_work_set = 0;

// Removes what a stopped run leaves behind, then ends the program: a closed pipe with exit code
// 1 and no message, every other signal as the signal would have. Only async-signal-safe calls.
void CleanUpAndStop(int sig) {
  if (g_work_set) ::unlink(g_work_path);
  RemoveRunFilesOnSignal();
  if (sig == SIGPIPE) ::_exit(1);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

// What a bus error reports while a mapped input is sorted (g_lost_set): the read failure and
// the change, one text before the first byte of output is written and one after.
constexpr std::size_t kLostRoom = PATH_MAX + 256;
char g_lost_before[kLostRoom];
char g_lost_after[kLostRoom];
std::size_t g_lost_before_size = 0;
std::size_t g_lost_after_size = 0;
volatile sig_atomic_t g_lost_set = 0;
std::atomic<bool> g_output_begun{false};  // the output has had its first write
static_assert(std::atomic<bool>::is_always_lock_free, "read by a signal handler");

// A bus error while a mapped input is sorted means the file went short under the sort (another
// program cut it): the same clean-up, then the read failure reported on standard error, exit
// code 1. It may come on any thread, the one that touched the missing page, and on several at
// once: the first one cleans up and tells, the others wait for it to end the program. Any
// other bus error cleans up and takes its default course.
void StopOnLostInput(int sig) {
  static std::atomic_flag stopping = ATOMIC_FLAG_INIT;
  if (stopping.test_and_set()) {
    for (;;) ::pause();
  }
  if (g_work_set) ::unlink(g_work_path);
  RemoveRunFilesOnSignal();
  if (!g_lost_set) {
    ::signal(sig, SIG_DFL);  // the faulting access comes again and takes it
    return;
  }
  const bool after = g_output_begun.load();
  [[maybe_unused]] const ssize_t written =
      ::write(2, after ? g_lost_after : g_lost_before, after ? g_lost_after_size : g_lost_before_size);
  ::_exit(1);
}

void InstallSignalCleanup() {
  struct sigaction sa {};
  sa.sa_handler = CleanUpAndStop;
  sigemptyset(&sa.sa_mask);
  for (int sig : kStopSignals) sigaddset(&sa.sa_mask, sig);
  for (int sig : kStopSignals) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = StopOnLostInput;
  ::sigaction(SIGBUS, &sa, nullptr);
}

// Sets what a bus error reports while a mapped input is sorted: the abort line and the line of
// the change, with `before` or `after` as its end.
void SetLostInputReport(const std::string& before, const std::string& after) {
  auto put = [](char* into, std::size_t* size, const std::string& end) {
    std::string text = std::string("ABORT -- ") + kReadInputMessage +
                       "\nThe input file was changed by another program during the sort -- " +
                       end + "\n";
    text.resize(std::min(text.size(), kLostRoom));
    std::memcpy(into, text.data(), text.size());
    *size = text.size();
  };
  StopSignalsHeld held;
  put(g_lost_before, &g_lost_before_size, before);
  put(g_lost_after, &g_lost_after_size, after);
  g_output_begun = false;
  g_lost_set = 1;
}

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

std::optional<FileId> IdOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdOf(st);
}

// What the input file was when the run began. A regular file that another program writes,
// cuts short or lengthens while it is read or sorted shows it in its size, modification time
// or change time: such a run stops rather than write out a mix of old and new lines.
class InputSnapshot {
 public:
  explicit InputSnapshot(int fd) {
    regular_ = fd >= 0 && ::fstat(fd, &st_) == 0 && S_ISREG(st_.st_mode);
  }
  // The file open on fd is still as it was (any file that is not a regular one is).
  bool Unchanged(int fd) const {
    if (!regular_) return true;
    struct stat now;
    return ::fstat(fd, &now) == 0 && Same(now);
  }
  // The file the path leads to is still the one read, as it was.
  bool PathUnchanged(const std::string& path) const {
    if (!regular_) return true;
    struct stat now;
    return ::stat(path.c_str(), &now) == 0 && Same(now);
  }

 private:
  bool Same(const struct stat& now) const {
    return now.st_dev == st_.st_dev && now.st_ino == st_.st_ino && now.st_size == st_.st_size &&
           now.st_mtim.tv_sec == st_.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == st_.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == st_.st_ctim.tv_sec && now.st_ctim.tv_nsec == st_.st_ctim.tv_nsec;
  }
  bool regular_ = false;  // a regular file: the only kind whose changes can be seen
  struct stat st_ {};     // its identity, size and times
};

// The abort of an input file that changed under the run, with a line that says so.
Abort InputChanged(const std::string& what) {
  return Abort{std::string(kReadInputMessage) +
                   "\nThe input file was changed by another program during the sort -- " + what,
               false};
}

// The directory part of a path, with its final "/" ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The files of an in-place sort: the input file and the work file that replaces it. A symbolic
// link as the input is followed: the file it names is sorted and replaced, the link stays. A
// FIFO or a device is never replaced: once its input is read it is opened again for writing and
// the sorted lines are written to it, as to standard output. Any other kind of file is refused.
class InPlace {
 public:
  InPlace(Diagnostics& diag, bool for_signals) : diag_(diag), for_signals_(for_signals) {}
  ~InPlace() {
    Discard();
    if (input_fd_ >= 0) ::close(input_fd_);
    if (direct_fd_ >= 0) ::close(direct_fd_);
  }

  bool Active() const { return input_fd_ >= 0; }
  int InputFd() const { return input_fd_; }
  int WorkFd() const { return work_fd_; }
  // The output is the file itself, opened once the input is read (OpenDirect).
  bool Direct() const { return direct_; }
  const std::string& Typed() const { return typed_; }

  // Opens the input and creates the work file. Returns false after writing the message.
  bool Open(const std::string& name) {
    typed_ = name;
    target_ = name;
    struct stat link_st;
    if (::lstat(name.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode)) {
      char* resolved = ::realpath(name.c_str(), nullptr);
      if (resolved != nullptr) {
        target_ = resolved;
        std::free(resolved);
      }
    }
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !IsStream(st)) {
      diag_.Line("File " + name + " is not a file of text, a FIFO or a device -- nothing sorted");
      return false;
    }
    input_fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (input_fd_ < 0 || ::fstat(input_fd_, &input_st_) != 0) {
      diag_.Line("File " + name + " not found");
      return false;
    }
    if (IsStream(input_st_)) {
      direct_ = true;  // no work file: the file itself takes the output
      return true;
    }
    if (!S_ISREG(input_st_.st_mode)) {  // it was replaced between the look and the open
      diag_.Line("File " + name + " is not a file of text, a FIFO or a device -- nothing sorted");
      return false;
    }
    work_ = FolderOf(target_) + WorkFileName(target_.substr(FolderOf(target_).size()));
    return CreateWork();
  }

  // A FIFO or device given in place, its input read: its reading end is given up (so that a
  // FIFO waits for a reader of its own) and it is opened for writing. Throws Abort on failure.
  int OpenDirect() {
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
      ::dup2(nothing, input_fd_);  // the number stays open, reading nothing more
      ::close(nothing);
    }
    do {
      direct_fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } while (direct_fd_ < 0 && errno == EINTR);
    if (direct_fd_ < 0) throw Abort{std::string(msg::kOutputOpen), false};
    struct stat st;
    if (::fstat(direct_fd_, &st) != 0 || !IsStream(st)) {
      throw Abort{std::string(msg::kOutputOpen) + "\nFile " + typed_ +
                      " was replaced by another file during the sort -- not written",
                  false};
    }
    return direct_fd_;
  }

  // Drops the work file after a failure: it never replaces the input half-written.
  void Discard() {
    if (work_fd_ < 0) return;
    {
      StopSignalsHeld held;
      if (IsOurWork()) ::unlink(work_.c_str());
      g_work_set = 0;
    }
    ::close(work_fd_);
    work_fd_ = -1;
  }

  // Gives the finished work file the input's owner, group and permissions where this user may
  // set them, and puts it in the input's place once the input is seen to be the file that was
  // read, as it was. Returns false after writing the message; throws Abort when the work file
  // cannot be made safe on the disk or the input changed.
  bool Replace(const std::function<int(const char*, const char*)>& rename,
               const InputSnapshot& read) {
    if (::fchown(work_fd_, input_st_.st_uid, input_st_.st_gid) != 0) {
      [[maybe_unused]] int kept_group =
          ::fchown(work_fd_, static_cast<uid_t>(-1), input_st_.st_gid);
    }
    ::fchmod(work_fd_, input_st_.st_mode & 07777);
    if (::fsync(work_fd_) != 0) throw Abort{msg::kWriteOutput, true};
    StopSignalsHeld held;
    if (!IsOurWork()) {
      diag_.Line("The work file " + work_ + " was replaced by another program -- " + typed_ +
                 " left unsorted");
      g_work_set = 0;
      ::close(work_fd_);
      work_fd_ = -1;  // not ours: left where it is
      return false;
    }
    // Written, lengthened, cut short or put in another's place since it was read: the sorted
    // lines would lose what changed. (A change between this look and the rename is not seen.)
    if (!read.Unchanged(input_fd_) || !read.PathUnchanged(target_)) {
      throw InputChanged(typed_ + " left as it is");
    }
    const int renamed = rename ? rename(work_.c_str(), target_.c_str())
                               : std::rename(work_.c_str(), target_.c_str());
    if (renamed != 0) {
      diag_.Line("Unable to rename " + work_ + " to " + target_ + " -- " + typed_ +
                 " left unsorted");
      return false;  // Discard removes the work file
    }
    g_work_set = 0;
    ::close(work_fd_);  // the data reached the disk before the rename
    work_fd_ = -1;
    return true;
  }

 private:
  // A FIFO or a device: read and written as a stream, never replaced.
  static bool IsStream(const struct stat& st) {
    return S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
  }

  // Creates the work file fresh, refusing a symbolic link, the input itself and a work file
  // that another run still holds.
  bool CreateWork() {
    auto refuse = [this](const std::string& why) {
      diag_.Line(msg::kOutputOpen);
      if (!why.empty()) diag_.Line("The work file " + work_ + " " + why);
      return false;
    };
    const int held = ::open(work_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held >= 0) {
      struct stat st;
      const bool in_use = ::fstat(held, &st) == 0 && S_ISREG(st.st_mode) &&
                          !(st.st_dev == input_st_.st_dev && st.st_ino == input_st_.st_ino) &&
                          ::flock(held, LOCK_SH | LOCK_NB) != 0;
      ::close(held);
      if (in_use) return refuse("belongs to another LINORD run -- refused");
    }
    StopSignalsHeld signals;
    int fd = -1;
    switch (CreateFresh(AT_FDCWD, work_.c_str(), {IdOf(input_st_)}, &fd)) {
      case Fresh::Created:
        break;
      case Fresh::Symlink:
        return refuse("is a symbolic link -- refused, nothing written");
      case Fresh::Protected:
        return refuse("is the file being sorted");
      case Fresh::Failed:
        return refuse("");
    }
    work_fd_ = fd;
    ::flock(work_fd_, LOCK_EX | LOCK_NB);  // marks the work file as this run's
    ::fstat(work_fd_, &work_st_);
    if (for_signals_ && work_.size() < sizeof g_work_path) {
      std::memcpy(g_work_path, work_.c_str(), work_.size() + 1);
      g_work_set = 1;
    }
    return true;
  }

  // The work file's name still leads to the file this run created.
  bool IsOurWork() const {
    struct stat st;
    return ::lstat(work_.c_str(), &st) == 0 && st.st_dev == work_st_.st_dev &&
           st.st_ino == work_st_.st_ino;
  }

  Diagnostics& diag_;
  bool for_signals_;         // the signal handler is to remove the work file
  std::string typed_;        // the file name as typed
  std::string target_;       // the file sorted and replaced: typed_, or what its link names
  std::string work_;         // NAME.$$$ beside target_
  int input_fd_ = -1;        // the input, open for reading
  int work_fd_ = -1;         // the work file, open for writing
  bool direct_ = false;      // a FIFO or device: written directly, no work file
  int direct_fd_ = -1;       // ... open for writing once its input is read
  struct stat input_st_ {};  // the input's identity, owner and permissions
  struct stat work_st_ {};   // the work file's identity
};

void ReportAbort(Diagnostics& diag, const Abort& a) {
  if (a.quiet) return;
  diag.Line("ABORT -- " + a.message);
  if (a.extra_line) diag.Line("");
}

std::uint64_t ReadNumberFile(const char* path, bool* ok) {
  std::ifstream f(path);
  std::string s;
  *ok = false;
  if (!(f >> s) || s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return 0;
  *ok = true;
  return std::stoull(s);
}

}  // namespace

void FdDiagnostics::Line(std::string_view text) {
  std::string s(text);
  s += '\n';
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t w = ::write(fd_, s.data() + done, s.size() - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

std::optional<std::uint64_t> ParseMemorySize(const std::string& text) {
  std::size_t i = 0;
  std::uint64_t v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    if (v > (std::uint64_t{1} << 50)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  if (i == 0) return std::nullopt;
  if (i < text.size()) {
    const char s = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    const int shift = s == 'K' ? 10 : s == 'M' ? 20 : s == 'G' ? 30 : -1;
    if (shift < 0 || i + 1 != text.size()) return std::nullopt;
    v <<= shift;
  }
  return v;
}

std::uint64_t DefaultMemorySize() {
  std::uint64_t avail = 0;
  {
    std::ifstream f("/proc/meminfo");
    std::string key;
    std::uint64_t kb;
    std::string unit;
    while (f >> key >> kb) {
      std::getline(f, unit);
      if (key == "MemAvailable:") {
        avail = kb * 1024;
        break;
      }
    }
  }
  if (avail == 0) {
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) avail = static_cast<std::uint64_t>(pages) * page;
  }
  // A memory limit of the control group counts as well (version 2, then version 1).
  bool ok_limit = false;
  bool ok_usage = false;
  std::uint64_t limit = ReadNumberFile("/sys/fs/cgroup/memory.max", &ok_limit);
  std::uint64_t usage = ReadNumberFile("/sys/fs/cgroup/memory.current", &ok_usage);
  if (!ok_limit) {
    limit = ReadNumberFile("/sys/fs/cgroup/memory/memory.limit_in_bytes", &ok_limit);
    usage = ReadNumberFile("/sys/fs/cgroup/memory/memory.usage_in_bytes", &ok_usage);
  }
  if (ok_limit && limit > usage)
    avail = avail == 0 ? limit - usage : std::min(avail, limit - usage);
  struct rlimit rl;
  if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) {
    avail = std::min<std::uint64_t>(avail, rl.rlim_cur / 2);
  }
  if (avail == 0) avail = std::uint64_t{64} << 20;
  std::uint64_t m = avail / 4 * 3;
  m = m > 4096 ? m - 4096 : 0;
  return std::min<std::uint64_t>(m, std::numeric_limits<std::uint32_t>::max());
}

unsigned AvailableProcessors() {
  unsigned n = 1;
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) n = static_cast<unsigned>(CPU_COUNT(&set));
  // A quota of the control group ("max 100000" or "200000 100000").
  std::ifstream f("/sys/fs/cgroup/cpu.max");
  std::string quota;
  unsigned long long period = 0;
  if (f >> quota >> period && quota != "max" && period > 0 &&
      std::isdigit(static_cast<unsigned char>(quota[0]))) {
    const unsigned long long q = std::stoull(quota);
    const auto cpus =
        static_cast<unsigned>(std::max<unsigned long long>(1, (q + period - 1) / period));
    n = std::min(n, cpus);
  }
  return std::clamp(n, 1u, 64u);
}

namespace {

// Reads the arguments from left to right: options and keys into cl, the file argument opened
// at once. Returns false when the program must stop (the message is written).
bool ReadArguments(const std::vector<std::string>& args, CommandLine& cl, InPlace& ip,
                   Diagnostics& diag) {
  for (const std::string& arg : args) {
    if (ClassifyArgument(arg) == ArgumentKind::Parameter) {
      cl.Apply(arg);
      continue;
    }
    if (ip.Active()) {
      diag.Line(msg::kTwoFiles);
      return false;
    }
    if (cl.Values().argument_error) {
      diag.Line(msg::kNoInPlace);
      return false;
    }
    if (!ip.Open(arg)) return false;
  }
  cl.Finish();
  return true;
}

// The sort buffer size: LINORD_MEMORY when set, else what the memory available allows.
std::uint64_t SortBufferSize(const ProgramEnv& env) {
  const char* text = env.getenv ? env.getenv("LINORD_MEMORY") : nullptr;
  if (text == nullptr || *text == '\0') return DefaultMemorySize();  // empty counts as unset
  const auto parsed = ParseMemorySize(text);
  if (!parsed) {
    throw Abort{std::string("LINORD_MEMORY must be a number of bytes with an optional K, M or G "
                            "suffix, not \"") +
                    text + "\"",
                false};
  }
  return *parsed;
}

// The input as the engine reads it, telling the test hook when its first block is in.
class WatchedSource : public ByteSource {
 public:
  WatchedSource(int fd, const std::function<void()>& started) : fd_(fd), started_(started) {}
  long Read(void* into, std::size_t max) override {
    const long got = fd_.Read(into, max);
    if (got > 0 && started_) started_();
    return got;
  }

 private:
  FdSource fd_;
  const std::function<void()>& started_;  // tells the test hook of the first block, may be empty
};

// The program output: a descriptor open from the start, or one opened once the input is read.
// The first write is noted for the bus error's report and told to the test hook.
class OutputSink : public ByteSink {
 public:
  OutputSink(int fd, const std::function<void(Moment)>& at_moment)
      : fd_(fd), at_moment_(at_moment) {}
  void Open(int fd) { fd_ = FdSink(fd); }
  long Write(const void* from, std::size_t count) override {
    if (begun_) return fd_.Write(from, count);
    begun_ = true;
    g_output_begun = true;  // before the write: a bus error during it no longer says "nothing"
    const long put = fd_.Write(from, count);
    if (at_moment_) at_moment_(Moment::OutputStarted);
    return put;
  }

 private:
  FdSink fd_;
  const std::function<void(Moment)>& at_moment_;  // the test hook, may be empty
  bool begun_ = false;                            // the first write is done
};

// Sorts from in_fd to the output with the settings; run files in the current folder unless
// the environment hands over a store. input_done is called once the input is read, before
// anything is written; the output of a FIFO or device in place is opened by it. A file of
// lines that fits one load is mapped when `map` allows, else read whole. Returns true when the
// input was mapped: the caller is then to check it once the output is written. Throws Abort.
bool Sort(const Settings& settings, int in_fd, int out_fd, OutputSink& sink,
          std::uint64_t memory, ProgramEnv& env, const std::function<void()>& input_done,
          bool map) {
  std::vector<FileId> protect;
  if (auto id = IdOfFd(in_fd)) protect.push_back(*id);
  if (auto id = IdOfFd(out_fd)) protect.push_back(*id);
  FileRunStore file_runs(protect);  // removes whatever run files remain when it goes
  RunStore& runs = env.runs ? *env.runs : file_runs;

  // The test hook hears of the first block once, from the copy or from the reader.
  bool started = false;
  std::function<void()> first_read;
  if (env.at_moment) {
    first_read = [&env, &started] {
      if (!started) env.at_moment(Moment::InputStarted);
      started = true;
    };
  }
  WatchedSource source(in_fd, first_read);
  LineEnds line_ends;
  std::unique_ptr<RecordReader> reader = MakeReader(settings, source, line_ends);
  EngineConfig config;
  config.buffer_length = settings.BufferLength();
  config.memory = memory;
  config.threads = env.threads ? env.threads : AvailableProcessors();
  config.input_done = input_done;
  config.pairs = env.pairs;
  std::unique_ptr<RecordWriter> writer =
      MakeWriter(settings, sink, line_ends, /*background=*/config.threads > 1);
  Comparator cmp(settings.keys, settings.mode);
  LineInput input;
  input.map = map;
  input.first_read = first_read;
  if (env.at_moment) input.sorting = [&env] { env.at_moment(Moment::Sorting); };
  bool half_prefixes = false;
  input.half_prefixes = &half_prefixes;
  if (settings.mode == RecordMode::Line &&
      SortMappedLines(in_fd, static_cast<std::size_t>(settings.max_length), *writer, line_ends,
                      cmp, config, input)) {
    if (env.report) {
      *env.report = SortReport{};
      env.report->direct = env.report->mapped = true;
      env.report->half_prefixes = half_prefixes;
      env.report->fan_in = PlanBudget(config).fan_in;
    }
    return map;
  }
  SortReport report = SortAll(*reader, *writer, cmp, runs, config);
  if (env.report) *env.report = std::move(report);
  return false;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, ProgramEnv& env) {
  Diagnostics& diag = *env.diag;
  diag.Line(msg::kBanner);
  if (env.clean_up_on_signal) InstallSignalCleanup();

  CommandLine cl(diag);
  InPlace ip(diag, env.clean_up_on_signal);
  if (!ReadArguments(args, cl, ip, diag)) return 1;
  try {
    const std::uint64_t memory = SortBufferSize(env);
    const int in_fd = ip.Active() ? ip.InputFd() : env.input_fd;
    const int out_fd = !ip.Active() ? env.output_fd : ip.Direct() ? -1 : ip.WorkFd();
    // The input as it is before the first byte is read. Standard output may be the input file
    // itself (LINORD < F 1<>F): every path reads the whole input before it writes a byte, and
    // such an input is never mapped, since the output would show through the mapping.
    const InputSnapshot read(in_fd);
    const bool in_place = ip.Active() && !ip.Direct();
    const std::optional<FileId> in_id = IdOfFd(in_fd);
    const std::optional<FileId> out_id = IdOfFd(out_fd);
    const bool map = in_id && !(out_id && out_id->device == in_id->device && out_id->inode == in_id->inode);
    OutputSink sink(out_fd, env.at_moment);
    auto input_done = [&] {
      if (!read.Unchanged(in_fd)) {
        throw InputChanged(in_place ? ip.Typed() + " left as it is" : "nothing written");
      }
      if (ip.Active() && ip.Direct()) sink.Open(ip.OpenDirect());
      if (env.at_moment) env.at_moment(Moment::InputRead);
    };
    const std::string not_used = "the output is not to be used";
    if (map && env.clean_up_on_signal) {
      SetLostInputReport(in_place ? ip.Typed() + " left as it is" : "nothing written",
                         in_place ? ip.Typed() + " left as it is" : not_used);
    }
    const bool mapped = Sort(cl.Values(), in_fd, out_fd, sink, memory, env, input_done, map);
    g_lost_set = 0;
    // A mapped file written during the sort may have shown the new bytes to the output: the
    // output stands only if the file is still as it was once its last byte is written (in
    // place, Replace looks before the rename).
    if (mapped && !in_place && !read.Unchanged(in_fd)) throw InputChanged(not_used);
    if (in_place) {
      if (env.at_moment) env.at_moment(Moment::BeforeReplace);
      if (!ip.Replace(env.rename, read)) return 1;
    }
  } catch (const Abort& a) {
    ReportAbort(diag, a);
    return 1;
  } catch (const std::bad_alloc&) {
    ReportAbort(diag, Abort{msg::kBufferAllocation, true});
    return 1;
  }
  return 0;
}

}  // namespace linord
