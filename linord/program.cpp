// LINORD as a whole: arguments, in-place file handling, sort buffer size, replacement of the
// input by the finished work file.
#include "linord/program.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace linord {

namespace {

// The work file's name for the signal handler: set once the work file exists.
char g_work_path[4096];
volatile sig_atomic_t g_work_set = 0;

// Removes what a stopped run leaves behind, then ends the program as the signal would have.
// Only async-signal-safe calls: the run file names are built by hand.
void CleanUpAndDie(int sig) {
  if (g_work_set) ::unlink(g_work_path);
  const unsigned highest = HighestRunCreated();
  for (unsigned run = 1; run <= highest; ++run) {
    char name[16];
    char digits[12];
    int n = 0;
    for (unsigned v = run; v > 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    int at = 0;
    while (n > 0) name[at++] = digits[--n];
    for (const char* ext = ".SRT"; *ext; ++ext) name[at++] = *ext;
    name[at] = '\0';
    ::unlink(name);
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void InstallSignalCleanup() {
  struct sigaction sa {};
  sa.sa_handler = CleanUpAndDie;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

// The files of an in-place sort: the input file and the work file that replaces it.
struct InPlace {
  bool active = false;    // a file argument was accepted
  std::string input;      // the file name as typed
  std::string work;       // NAME.$$$ beside it
  int input_fd = -1;      // the input, open for reading
  int work_fd = -1;       // the work file, open for writing
  struct stat input_st{};  // the input's identity and permissions

  void CloseAll() {
    if (input_fd >= 0) ::close(input_fd);
    if (work_fd >= 0) ::close(work_fd);
    input_fd = work_fd = -1;
  }
  // Drops the work file after a failure: it never replaces the input half-written.
  void DiscardWork() {
    if (work_fd >= 0) ::close(work_fd);
    work_fd = -1;
    if (!work.empty()) ::unlink(work.c_str());
  }
};

FileId IdOf(const struct stat& st) { return FileId{st.st_dev, st.st_ino}; }

std::optional<FileId> IdOfFd(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return IdOf(st);
}

// Opens the input and creates the work file. Returns false after writing the message.
bool OpenInPlace(InPlace& ip, const std::string& name, Diagnostics& diag) {
  ip.input = name;
  ip.work = WorkFileName(name);
  ip.input_fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (ip.input_fd < 0 || ::fstat(ip.input_fd, &ip.input_st) != 0) {
    diag.Line("File " + name + " not found");
    ip.work.clear();
    return false;
  }
  // Opened without truncation first, so that a work file that is the input itself (a file
  // named NAME.$$$, or a link to the input) is refused before anything is lost.
  ip.work_fd = ::open(ip.work.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat ws;
  if (ip.work_fd >= 0 && ::fstat(ip.work_fd, &ws) == 0 && ws.st_dev == ip.input_st.st_dev &&
      ws.st_ino == ip.input_st.st_ino) {
    diag.Line(msg::kOutputOpen);
    diag.Line("The work file " + ip.work + " is the file being sorted");
    ::close(ip.work_fd);
    ip.work_fd = -1;
    ip.work.clear();  // it is the input: never delete it
    return false;
  }
  if (ip.work_fd < 0 || ::ftruncate(ip.work_fd, 0) != 0) {
    diag.Line(msg::kOutputOpen);
    if (ip.work_fd >= 0) ::close(ip.work_fd);
    ip.work_fd = -1;
    ip.work.clear();  // not ours to delete
    return false;
  }
  return true;
}

void ReportAbort(Diagnostics& diag, const Abort& a) {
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
  if (ok_limit && limit > usage) avail = avail == 0 ? limit - usage : std::min(avail, limit - usage);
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
    const auto cpus = static_cast<unsigned>(std::max<unsigned long long>(1, (q + period - 1) / period));
    n = std::min(n, cpus);
  }
  return std::clamp(n, 1u, 64u);
}

int RunProgram(const std::vector<std::string>& args, ProgramEnv& env) {
  Diagnostics& diag = *env.diag;
  diag.Line(msg::kBanner);
  if (env.clean_up_on_signal) InstallSignalCleanup();

  CommandLine cl(diag);
  InPlace ip;
  for (const std::string& arg : args) {
    if (ClassifyArgument(arg) == ArgumentKind::Parameter) {
      cl.Apply(arg);
      continue;
    }
    if (ip.active) {
      diag.Line(msg::kTwoFiles);
      ip.DiscardWork();
      ip.CloseAll();
      return 1;
    }
    if (cl.Values().argument_error) {
      diag.Line(msg::kNoInPlace);
      return 1;
    }
    if (!OpenInPlace(ip, arg, diag)) {
      ip.DiscardWork();
      ip.CloseAll();
      return 1;
    }
    ip.active = true;
    if (env.clean_up_on_signal && ip.work.size() < sizeof g_work_path) {
      std::memcpy(g_work_path, ip.work.c_str(), ip.work.size() + 1);
      g_work_set = 1;
    }
  }
  cl.Finish();
  const Settings& settings = cl.Values();

  auto fail = [&](const Abort& a) {
    ReportAbort(diag, a);
    ip.DiscardWork();
    ip.CloseAll();
    return 1;
  };

  std::uint64_t memory;
  const char* mem_text = env.getenv ? env.getenv("LINORD_MEMORY") : nullptr;
  if (mem_text != nullptr && *mem_text != '\0') {  // an empty value counts as unset
    const auto parsed = ParseMemorySize(mem_text);
    if (!parsed) {
      return fail(Abort{std::string("LINORD_MEMORY must be a number of bytes with an optional K, "
                                    "M or G suffix, not \"") +
                            mem_text + "\"",
                        false});
    }
    memory = *parsed;
  } else {
    memory = DefaultMemorySize();
  }

  const int in_fd = ip.active ? ip.input_fd : env.input_fd;
  const int out_fd = ip.active ? ip.work_fd : env.output_fd;
  std::vector<FileId> protect;
  if (auto id = IdOfFd(in_fd)) protect.push_back(*id);
  if (auto id = IdOfFd(out_fd)) protect.push_back(*id);
  FileRunStore file_runs(protect);
  RunStore& runs = env.runs ? *env.runs : file_runs;

  FdSource source(in_fd);
  FdSink sink(out_fd);
  LineEnds line_ends;
  std::unique_ptr<RecordReader> reader = MakeReader(settings, source, line_ends);
  std::unique_ptr<RecordWriter> writer = MakeWriter(settings, sink, line_ends);
  Comparator cmp(settings.keys, settings.mode, settings.BufferLength());
  EngineConfig config;
  config.buffer_length = settings.BufferLength();
  config.memory = memory;
  config.threads = env.threads ? env.threads : AvailableProcessors();
  try {
    SortReport report = SortAll(*reader, *writer, cmp, runs, config);
    if (env.report) *env.report = std::move(report);
  } catch (const Abort& a) {
    file_runs.RemoveAll();
    return fail(a);
  } catch (const std::bad_alloc&) {
    file_runs.RemoveAll();
    return fail(Abort{msg::kBufferAllocation, true});
  }

  if (ip.active) {
    // The sorted file keeps the input's permissions, and reaches the disk before it takes the
    // input's name; only then is the input replaced, in one step.
    ::fchmod(ip.work_fd, ip.input_st.st_mode & 07777);
    if (::fsync(ip.work_fd) != 0 || ::close(ip.work_fd) != 0) {
      ip.work_fd = -1;
      return fail(Abort{msg::kWriteOutput, true});
    }
    ip.work_fd = -1;
    auto do_rename = env.rename ? env.rename : [](const char* from, const char* to) {
      return std::rename(from, to);
    };
    if (do_rename(ip.work.c_str(), ip.input.c_str()) != 0) {
      diag.Line("Unable to rename " + ip.work + " to " + ip.input + " -- " + ip.input +
                " left unsorted");
      ip.DiscardWork();
      ip.CloseAll();
      return 1;
    }
    ip.CloseAll();
  }
  return 0;
}

}  // namespace linord
