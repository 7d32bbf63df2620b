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

// A bus error means the mapped input went short under the sort (another program cut the file):
// the same clean-up, then the read failure reported on standard error, exit code 1. It may
// come on any thread, the one that touched the missing page, and on several at once: the first
// one cleans up and tells, the others wait for it to end the program.
void StopOnLostInput(int) {
  static const char kMessage[] = "ABORT -- Error reading input file\n";
  static std::atomic_flag stopping = ATOMIC_FLAG_INIT;
  if (stopping.test_and_set()) {
    for (;;) ::pause();
  }
  if (g_work_set) ::unlink(g_work_path);
  RemoveRunFilesOnSignal();
  [[maybe_unused]] const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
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

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

std::optional<FileId> IdOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdOf(st);
}

// The directory part of a path, with its final "/" ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The files of an in-place sort: the input file and the work file that replaces it. A symbolic
// link as the input is followed: the file it names is sorted and replaced, the link stays.
class InPlace {
 public:
  InPlace(Diagnostics& diag, bool for_signals) : diag_(diag), for_signals_(for_signals) {}
  ~InPlace() {
    Discard();
    if (input_fd_ >= 0) ::close(input_fd_);
  }

  bool Active() const { return input_fd_ >= 0; }
  int InputFd() const { return input_fd_; }
  int WorkFd() const { return work_fd_; }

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
    input_fd_ = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC);
    if (input_fd_ < 0 || ::fstat(input_fd_, &input_st_) != 0) {
      diag_.Line("File " + name + " not found");
      return false;
    }
    work_ = FolderOf(target_) + WorkFileName(target_.substr(FolderOf(target_).size()));
    return CreateWork();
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
  // set them, and puts it in the input's place. Returns false after writing the message; throws
  // Abort when the work file cannot be made safe on the disk.
  bool Replace(const std::function<int(const char*, const char*)>& rename) {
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

// Sorts from in_fd to out_fd with the settings; run files in the current folder unless the
// environment hands over a store. Throws Abort.
void Sort(const Settings& settings, int in_fd, int out_fd, std::uint64_t memory, ProgramEnv& env) {
  std::vector<FileId> protect;
  if (auto id = IdOfFd(in_fd)) protect.push_back(*id);
  if (auto id = IdOfFd(out_fd)) protect.push_back(*id);
  FileRunStore file_runs(protect);  // removes whatever run files remain when it goes
  RunStore& runs = env.runs ? *env.runs : file_runs;

  FdSource source(in_fd);
  FdSink sink(out_fd);
  LineEnds line_ends;
  std::unique_ptr<RecordReader> reader = MakeReader(settings, source, line_ends);
  EngineConfig config;
  config.buffer_length = settings.BufferLength();
  config.memory = memory;
  config.threads = env.threads ? env.threads : AvailableProcessors();
  std::unique_ptr<RecordWriter> writer =
      MakeWriter(settings, sink, line_ends, /*background=*/config.threads > 1);
  Comparator cmp(settings.keys, settings.mode, settings.BufferLength());
  if (settings.mode == RecordMode::Line &&
      SortMappedLines(in_fd, static_cast<std::size_t>(settings.max_length), *writer, line_ends,
                      cmp, config)) {
    if (env.report) {
      *env.report = SortReport{};
      env.report->direct = env.report->mapped = true;
      env.report->fan_in = PlanBudget(config).fan_in;
    }
    return;
  }
  SortReport report = SortAll(*reader, *writer, cmp, runs, config);
  if (env.report) *env.report = std::move(report);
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
    Sort(cl.Values(), ip.Active() ? ip.InputFd() : env.input_fd,
         ip.Active() ? ip.WorkFd() : env.output_fd, memory, env);
    if (ip.Active() && !ip.Replace(env.rename)) return 1;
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
