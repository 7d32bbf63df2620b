// The real devices of a shop on Linux, configured from the environment: the printer stream
// (VRN_PRINTER: a file appended to, or "|command" run once per print job; VRN_PRINTER_WAIT the
// longest wait for a printer that takes no bytes; VRN_LIST_PRINTER, in the same forms, the printer
// of the wide listings when it is set), the serial ports of
// the cash drawer (VRN_COM1, VRN_COM2), the clock (VRN_CLOCK fixes it), and starting the main
// system program (VRN_MAIN), a program beside this one, or the pager (VRN_PAGER).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/posix/environment.h"

namespace vrn {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Why a printer's file, device or command failed, in the shop's words for the system's error.
std::string PrinterWhy(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return "the printer's file or device is not there";
    case EPIPE: return "the printer's program stopped reading";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "the disk is full";
    case EACCES:
    case EPERM:
    case EROFS: return "this user may not write to the printer's file or device";
    case ENXIO:
    case ENODEV: return "the printer's device is not there";
    case EBUSY: return "the printer's device is in use";
    case EMFILE:
    case ENFILE:
    case EAGAIN:
    case ENOMEM: return "the system has no room for the printer's job now";
    default: return "the printer's file or device failed";
  }
}

[[noreturn]] void NotReady(const std::string& target, const std::string& why) {
  throw Failure(FailureKind::kDeviceNotReady, "printer " + target + ": " + why);
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE instead of ending the
// program with SIGPIPE.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ign;
    std::memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGPIPE, &ign, &old_);
  }
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &old_, nullptr); }

 private:
  struct sigaction old_;
};

// The printer stream. A job opens the target at its first bytes and closes it at EndJob; a
// failure closes it too, so the next job starts afresh.
class EnvPrinterPort : public PrinterPort {
 public:
  EnvPrinterPort(std::string target, int wait_ms) : target_(std::move(target)), wait_ms_(wait_ms) {}
  ~EnvPrinterPort() override { Abandon(false); }

  // The target is open without blocking: a write the printer does not take at once is waited
  // for, but never longer than the wait limit without a byte taken, so a printer that is off
  // line, a FIFO whose reader has stopped or a command that reads nothing is "not ready" within
  // seconds instead of holding the program (and the shop) for good. A slow printer that keeps
  // taking bytes is waited for as long as it keeps taking them.
  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (fd_ < 0) Open();
    SigpipeIgnored guard;
    size_t put = 0;
    while (put < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + put, bytes.size() - put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (WaitToWrite()) continue;
        Abandon();
        NotReady(target_, "it took nothing for " + WaitText() + "; is it on line, with paper?");
      }
      if (n <= 0) {
        int err = n < 0 ? errno : EIO;
        Abandon();
        NotReady(target_, PrinterWhy(err));
      }
      put += size_t(n);
    }
  }

  // A file never keeps the program waiting; a printer command's pipe, a FIFO or a device may.
  bool MayBlock() override {
    if (fd_ >= 0) return may_block_;
    if (!target_.empty() && target_[0] == '|') return true;
    struct stat st;
    return ::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  }

  bool Ready() override {
    if (fd_ < 0) return !MayBlock();
    if (!may_block_) return true;
    struct pollfd p = {fd_, POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0;
  }

  void EndJob() override {
    if (child_ > 0) {
      ::close(fd_);
      fd_ = -1;
      bool in_time = true;
      int status = Reap(&in_time);
      if (!in_time)
        NotReady(target_, "the printer command did not end within " + WaitText() +
                              " of the end of the job; is the printer on line?");
      if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        NotReady(target_, "the printer command failed");
    } else if (fd_ >= 0) {
      int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0) NotReady(target_, PrinterWhy(errno));
    }
  }

 private:
  void Open() {
    if (!target_.empty() && target_[0] == '|') {
      StartCommand(target_.substr(1));
    } else {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                   0666);
      if (fd_ < 0) {
        int err = errno;
        // A FIFO that no program reads (a print spooler that is not running).
        if (err == ENXIO) NotReady(target_, "nothing reads from it; is the printer's program running?");
        NotReady(target_, PrinterWhy(err));
      }
      struct stat st;
      may_block_ = ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode);
    }
  }

  // Runs the command through the shell with the job's bytes as its standard input. What it writes
  // itself ("request id is ...", its complaints) is thrown away: it would land on the screen of
  // the program. Whether it worked is told by its exit status.
  void StartCommand(const std::string& command) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) NotReady(target_, PrinterWhy(errno));
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) {
      int err = errno;
      ::close(p[0]);
      ::close(p[1]);
      NotReady(target_, PrinterWhy(err));
    }
    if (pid == 0) {
      ::setpgid(0, 0);  // a group of its own, so that stopping it stops what the shell started
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(p[0], 0);
      if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (null > 2) ::close(null);
      }
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(pid, pid);  // as the child does, whichever runs first
    ::close(p[0]);
    ::fcntl(p[1], F_SETFL, ::fcntl(p[1], F_GETFL) | O_NONBLOCK);  // our end only: the command's is its own
    fd_ = p[1];
    may_block_ = true;
    child_ = pid;
  }

  // Waits until the target takes bytes again; false when the wait limit passed first.
  bool WaitToWrite() {
    struct pollfd p = {fd_, POLLOUT, 0};
    int rc;
    while ((rc = ::poll(&p, 1, wait_ms_)) < 0 && errno == EINTR) {
    }
    return rc > 0;
  }

  std::string WaitText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%g seconds", wait_ms_ / 1000.0);
    return text;
  }

  // Waits for the printer command, at most the wait limit: a command that has the job's bytes in
  // its pipe but never reads them or never ends ("|sleep 1000") would otherwise hold the program
  // and the shop for good. One still running then is stopped, and in_time (when given) is set
  // false. Its wait status, -1 when it could not be had.
  int Reap(bool* in_time = nullptr) {
    int status = 0;
    pid_t got = 0;
    for (int waited = 0; (got = ::waitpid(child_, &status, WNOHANG)) == 0 && waited < wait_ms_;
         waited += kReapStepMs) {
      struct timespec step = {0, kReapStepMs * 1000000L};
      ::nanosleep(&step, nullptr);
    }
    if (got == 0) {
      ::kill(-child_, SIGKILL);
      if (in_time) *in_time = false;
    }
    while (got <= 0 && (got = ::waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return got < 0 ? -1 : status;
  }
  static constexpr int kReapStepMs = 10;  // how often a printer command's end is looked for

  // Closes the target without caring how (after a failure, or at the end of the program). A
  // printer command still running after a failure is stopped first: it may be the one that took
  // nothing, and waiting for it would hold the program.
  void Abandon(bool failed = true) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (child_ > 0) {
      if (failed) ::kill(-child_, SIGKILL);
      Reap();
    }
  }

  std::string target_;    // VRN_PRINTER as given, or the default file
  int fd_ = -1;      // open target of the job in progress (file, or pipe to the command)
  bool may_block_ = false;  // the open target is no regular file: a write may wait
  pid_t child_ = -1;  // the printer command of the job in progress, when the target is one
  int wait_ms_;       // longest wait for a target that takes no bytes, in milliseconds
};

// VRN_PRINTER_WAIT: the seconds a printer may take no bytes before it is not ready.
int PrinterWaitMs() {
  constexpr int kDefaultMs = 5000;
  std::string v = Env("VRN_PRINTER_WAIT");
  if (v.empty()) return kDefaultMs;
  char* end = nullptr;
  double seconds = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || *end != '\0' || !(seconds > 0) || seconds > 3600)
    throw std::invalid_argument("VRN_PRINTER_WAIT must be a number of seconds (for example 5 or 0.5), not \"" + v + "\"");
  return std::max(1, int(seconds * 1000 + 0.5));
}

// The serial ports: each send opens the device, writes and closes it again. The device is opened
// without waiting for a carrier and its line settings are left as they are.
class PosixSerialPorts : public SerialPorts {
 public:
  void Send(int port, std::string_view bytes) override {
    if (port != 1 && port != 2)
      throw Failure(FailureKind::kDeviceUnavailable, "COM" + std::to_string(port) + ": no such port");
    std::string path = Env(port == 1 ? "VRN_COM1" : "VRN_COM2");
    if (path.empty()) path = port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
    std::string what = "COM" + std::to_string(port) + " (" + path + ")";
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw Failure(FailureKind::kDeviceUnavailable, what + ": " + std::strerror(errno));
    SigpipeIgnored guard;
    size_t put = 0;
    while (put < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
      if (n >= 0) {
        put += size_t(n);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The device takes no more for now: wait a little for it, then give up.
        struct pollfd p = {fd, POLLOUT, 0};
        if (::poll(&p, 1, kSendWaitMs) > 0) continue;
        ::close(fd);
        throw Failure(FailureKind::kDeviceTimeout, what + ": the device does not take the bytes");
      }
      int err = errno;
      ::close(fd);
      throw Failure(FailureKind::kDeviceIo, what + ": " + std::strerror(err));
    }
    ::close(fd);
  }

 private:
  static constexpr int kSendWaitMs = 2000;  // longest wait for a device that is not taking bytes
};

class EnvClock : public Clock {
 public:
  EnvClock() {
    std::string fixed = Env("VRN_CLOCK");
    if (fixed.empty()) return;
    if (!ParseFixedClock(fixed, date_, time_))
      throw std::invalid_argument("VRN_CLOCK must be \"MM-DD-YYYY HH:MM:SS\", not \"" + fixed + "\"");
    fixed_ = true;
  }
  std::string Date() override { return fixed_ ? date_ : Now("%m-%d-%Y"); }
  std::string Time() override { return fixed_ ? time_ : Now("%H:%M:%S"); }

 private:
  static std::string Now(const char* format) {
    std::time_t t = std::time(nullptr);
    struct tm local;
    ::localtime_r(&t, &local);
    char out[32];
    std::strftime(out, sizeof out, format, &local);
    return out;
  }
  bool fixed_ = false;     // VRN_CLOCK is set: the date and time below never change
  std::string date_, time_;  // the fixed "MM-DD-YYYY" and "HH:MM:SS"
};

class PosixPrograms : public Programs {
 public:
  explicit PosixPrograms(Display* display) : display_(display) {}

  void StartMainSystem() override {
    std::string main = Env("VRN_MAIN");
    Replace(main.empty() ? ProgramDirectory() + "/VRN" : main);
  }

  void ExecSibling(const std::string& program) override {
    Replace(ProgramDirectory() + "/" + program);
  }

  // True when the pager ran and ended normally (exit status 0). The display is given back while
  // it runs and taken again at the next screen operation. The interrupt keys reach the pager
  // only, as with a command run by a shell.
  bool RunPager(const std::string& file) override {
    std::string pager = Env("VRN_PAGER");
    if (pager.empty()) pager = "less";
    if (display_) display_->Suspend();
    std::fflush(nullptr);
    int report[2];  // the child writes errno here when the pager could not be started
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    struct sigaction ign, old_int, old_quit;
    std::memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int);
    ::sigaction(SIGQUIT, &ign, &old_quit);
    pid_t pid = ::fork();
    if (pid == 0) {
      struct sigaction dfl;
      std::memset(&dfl, 0, sizeof dfl);
      dfl.sa_handler = SIG_DFL;
      sigemptyset(&dfl.sa_mask);
      ::sigaction(SIGINT, &dfl, nullptr);
      ::sigaction(SIGQUIT, &dfl, nullptr);
      ::close(report[0]);
      char* argv[] = {pager.data(), const_cast<char*>(file.c_str()), nullptr};
      ::execvp(argv[0], argv);
      int err = errno;
      ssize_t ignored = ::write(report[1], &err, sizeof err);
      (void)ignored;
      ::_exit(127);
    }
    ::close(report[1]);
    bool started = pid > 0;
    if (started) {
      int err = 0;
      ssize_t n;
      while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
      }
      if (n == ssize_t(sizeof err)) started = false;  // exec failed
    }
    ::close(report[0]);
    int status = 0;
    bool ended_well = false;
    if (pid > 0) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended_well = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return started && ended_well;
  }

 private:
  // Replaces this process by the program at path; returns only by throwing, the display then
  // taken again by the next screen operation (the error screen).
  void Replace(const std::string& path) {
    if (display_) display_->Suspend();
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execvp(argv[0], argv);
    int err = errno;
    throw Failure(FailureKind::kProgramNotStarted, path + ": " + std::strerror(err));
  }

  Display* display_;  // given back before another program takes the terminal; may be null
};

}  // namespace

bool ParseFixedClock(const std::string& text, std::string& date, std::string& time) {
  // "MM-DD-YYYY HH:MM:SS": positions of the separators, digits everywhere else.
  if (text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char want = i == 2 || i == 5 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '9';
    if (want == '9' ? (text[i] < '0' || text[i] > '9') : text[i] != want) return false;
  }
  auto num = [&](size_t at, size_t len) { return std::stoi(text.substr(at, len)); };
  int month = num(0, 2), day = num(3, 2), hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return false;
  date = text.substr(0, 10);
  time = text.substr(11, 8);
  return true;
}

std::string ProgramDirectory() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    throw Failure(FailureKind::kProgramNotStarted, "cannot find the running program's directory");
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

struct RealDevices::Impl {
  explicit Impl(Display* display)
      : printer(Env("VRN_PRINTER").empty() ? "LPT1.PRN" : Env("VRN_PRINTER"), PrinterWaitMs()),
        programs(display) {
    if (!Env("VRN_LIST_PRINTER").empty())
      list_printer = std::make_unique<EnvPrinterPort>(Env("VRN_LIST_PRINTER"), PrinterWaitMs());
  }
  EnvPrinterPort printer;
  std::unique_ptr<EnvPrinterPort> list_printer;  // none: the lists go to the printer
  PosixSerialPorts serial;
  EnvClock clock;
  PosixPrograms programs;
};

RealDevices::RealDevices(Display* display) : impl(std::make_unique<Impl>(display)) {}
RealDevices::~RealDevices() = default;

Devices RealDevices::devices() {
  return Devices{&impl->printer, &impl->serial, &impl->clock, &impl->programs, impl->list_printer.get()};
}

}  // namespace vrn
