// The common main() of the interactive programs: lock, terminal, devices, and the messages for
// the cases where the program cannot run at all.
#include "platform/posix/run.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_guard.h"

namespace vrn {

namespace {

// Writes one line (short enough for 80 columns) on the standard error stream and, when standard
// input is a terminal, waits for one key (the rest of a key's escape sequence is swallowed too,
// so nothing reaches the shell).
void TellAndWait(const std::string& text) {
  std::fprintf(stderr, "%s Press a key.\n", text.c_str());
  std::fflush(stderr);
  if (!::isatty(STDIN_FILENO)) return;
  struct termios saved;
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  term::GuardTerminal();
  term::SetRestoreSequence("");
  term::SetOrderlyRestore(nullptr);
  struct termios raw = saved;
  raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  term::SetTerminalTaken(true);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (n == 1) {
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;  // tenths of a second: the rest of an escape sequence comes at once
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char rest[64];
    while (::read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  term::SetTerminalTaken(false);
}

}  // namespace

int RunInteractive(const char* name, std::function<int(Console&, Devices&)> body) {
  const std::string n = name;
  const ShopUser who = n == "VRNTKT"    ? ShopUser::kTicket
                       : n == "VRNREPT" ? ShopUser::kReport
                       : n == "LAYAWAY" ? ShopUser::kLayaway
                                        : ShopUser::kCommand;
  ProgramLock lock;
  try {
    if (!lock.Acquire(who)) {
      TellAndWait("A command that needs the shop to itself is running here.");
      return 1;
    }
  } catch (const Failure& f) {
    const FailureText t = DescribeFailure(f);
    TellAndWait(std::string(name) + ": cannot take the lock of this directory: " + t.what + "; " + t.todo + ".");
    return 1;
  }

  return RunOnTerminal(name, std::move(body));
}

bool OnTerminal() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

int RunOnTerminal(const char* name, std::function<int(Console&, Devices&)> body) {
  std::optional<TerminalDisplay> display;
  try {
    display.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }

  std::unique_ptr<RealDevices> real;
  try {
    real = std::make_unique<RealDevices>(&*display);
  } catch (const std::exception& e) {  // a malformed setting such as VRN_CLOCK
    display.reset();
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }

  std::string message;  // written after the terminal is given back
  int status = 0;
  try {
    Console console(*display);
    Devices devices = real->devices();
    status = body(console, devices);
  } catch (const std::exception& e) {
    message = std::string("stopped by an unexpected error: ") + e.what();
    status = 2;
  } catch (...) {
    message = "stopped by an unexpected error";
    status = 2;
  }
  real.reset();  // ends a print job still open before the terminal is given back
  display.reset();
  if (!message.empty()) std::fprintf(stderr, "%s: %s\n", name, message.c_str());
  return status;
}

}  // namespace vrn
