// Runs a real program of the system in a detached 80 x 25 tmux session (on a server of its own,
// see tmux_session.h) with settings added to its environment. The session's command ends with
// "EXIT=<status>" written to the pane at the start of a row and a long sleep, so that what a
// program left on the screen, and how it ended, can still be read after it is gone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace vrn::e2e {

inline Output RunCommand(const std::vector<std::string>& args) { return Run(args); }
inline std::string ShellQuote(const std::string& s) { return Quote(s); }

class TmuxRun : public TmuxSession {
 public:
  // Starts program in directory dir with the environment settings env added (a name with an
  // empty value is removed from the environment).
  TmuxRun(const std::string& dir, const std::string& program,
          const std::vector<std::pair<std::string, std::string>>& env)
      : TmuxSession(80, 25, dir, Command(program, env)) {}

  // What the pane shows, one line per row.
  std::string Screen() { return Capture(); }
  // Waits until the pane shows text (true) or about ten seconds have passed (false).
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 2; ++i)
      if (TmuxSession::WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }))
        return true;
    return false;
  }

 private:
  static std::string Command(const std::string& program,
                             const std::vector<std::pair<std::string, std::string>>& env) {
    std::string settings = "env";
    for (const auto& [name, value] : env)
      settings += value.empty() ? " -u " + name : " " + Quote(name + "=" + value);
    // The status starts at the left edge: a program killed in the middle of its screen leaves the
    // terminal without the carriage return of a line feed, after the shell's report of the kill
    // (which names the whole command line, so its length follows the build's path), and "EXIT="
    // written where that report ended could be wrapped over two rows.
    return settings + " " + Quote(program) + "; printf '\\rEXIT=%d\\n' \"$?\"; exec sleep 600";
  }
};

}  // namespace vrn::e2e
