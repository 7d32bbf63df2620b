// Runs a real program of the system in a detached tmux session of 80 x 25, each on its own tmux
// server socket so that tests may run side by side, and reads back what the pane shows. The
// session's command ends with "EXIT=<status>" written to the pane and a long sleep, so that what
// a program left on the screen, and how it ended, can still be read after it is gone.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vrn::e2e {

struct Output {
  int status;       // exit status, -1 when the command could not be run
  std::string out;  // standard output
};

// Runs a program with its arguments (no shell) and collects its standard output.
inline Output RunCommand(const std::vector<std::string>& args) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {-1, ""};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    ::unsetenv("TMUX");  // the tests may themselves run inside tmux
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline bool HaveTmux() { return RunCommand({"tmux", "-V"}).status == 0; }

// Quotes a text for the shell that runs the session's command.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class TmuxRun {
 public:
  // Starts program in directory dir with the environment settings env added (a name with an
  // empty value is removed from the environment).
  TmuxRun(const std::string& dir, const std::string& program,
          const std::vector<std::pair<std::string, std::string>>& env) {
    static int serial = 0;
    socket_ = "vrn-menu-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    std::string settings = "env";
    for (const auto& [name, value] : env)
      settings += value.empty() ? " -u " + name : " " + ShellQuote(name + "=" + value);
    std::string command = settings + " " + ShellQuote(program) +
                          "; echo \"EXIT=$?\"; exec sleep 600";
    started_ = Tmux({"new-session", "-d", "-x", "80", "-y", "25", "-c", dir, command}).status == 0;
  }
  ~TmuxRun() { Tmux({"kill-server"}); }
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  bool Started() const { return started_; }

  Output Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return RunCommand(args);
  }
  // What the pane shows, one line per row.
  std::string Screen() { return Tmux({"capture-pane", "-p"}).out; }
  // Keys by tmux's names ("F1", "Escape", "Enter") or as literal characters.
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Waits until the pane shows text (true) or ten seconds have passed (false).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string socket_;  // name of this test's tmux server socket
  bool started_ = false;
};

}  // namespace vrn::e2e
