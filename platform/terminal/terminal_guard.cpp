// The terminal guard: saved terminal modes, the handlers of the signals that end a program, and
// the exit and uncaught-exception hooks that restore the terminal before the program goes.
#include "platform/terminal/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vrn::term {

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};

struct termios g_modes[2];           // modes of standard input and output when guarded
bool g_have_modes[2] = {false, false};  // whether that stream is a terminal whose modes we hold
char g_restore[512];                 // bytes that give the screen back
size_t g_restore_len = 0;            // used length of g_restore
volatile sig_atomic_t g_taken = 0;   // the terminal is in the program's modes
void (*g_orderly)() = nullptr;       // full restore outside a signal handler
bool g_installed = false;            // handlers installed in this process
std::terminate_handler g_old_terminate = nullptr;  // what terminate did before us

// Only async-signal-safe calls: write(2) and tcsetattr(3).
void RestoreFromSignal() {
  if (!g_taken) return;
  g_taken = 0;
  size_t put = 0;
  while (put < g_restore_len) {
    ssize_t n = ::write(STDOUT_FILENO, g_restore + put, g_restore_len - put);
    if (n <= 0) break;
    put += size_t(n);
  }
  for (int fd = 0; fd < 2; ++fd) {
    if (g_have_modes[fd]) ::tcsetattr(fd, TCSANOW, &g_modes[fd]);
  }
}

void OnFatalSignal(int sig) {
  int saved_errno = errno;
  RestoreFromSignal();
  // Ends the program the way the signal would have: default action, raised again. The signal is
  // blocked while this handler runs, so it is delivered as soon as the handler returns.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = saved_errno;
}

void RestoreOrderly() {
  if (!g_taken) return;
  if (g_orderly) {
    void (*fn)() = g_orderly;
    fn();  // expected to clear the taken flag through SetTerminalTaken(false)
  }
  RestoreFromSignal();  // whatever the orderly restore left undone
}

void OnExit() { RestoreOrderly(); }

void OnTerminate() {
  RestoreOrderly();
  if (g_old_terminate) g_old_terminate();
  std::abort();
}

}  // namespace

void GuardTerminal() {
  for (int fd = 0; fd < 2; ++fd) g_have_modes[fd] = ::isatty(fd) && ::tcgetattr(fd, &g_modes[fd]) == 0;
  if (g_installed) return;
  g_installed = true;
  for (int sig : kFatalSignals) {
    struct sigaction old;
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    if (old.sa_handler == SIG_IGN) continue;  // started with it ignored (nohup): keep it so
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
  std::atexit(OnExit);
  g_old_terminate = std::set_terminate(OnTerminate);
}

void SetRestoreSequence(const std::string& bytes) {
  g_restore_len = std::min(bytes.size(), sizeof g_restore);
  std::memcpy(g_restore, bytes.data(), g_restore_len);
}

void SetOrderlyRestore(void (*restore)()) { g_orderly = restore; }

void SetTerminalTaken(bool taken) { g_taken = taken ? 1 : 0; }

}  // namespace vrn::term
