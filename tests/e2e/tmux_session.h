// Helpers for end-to-end tests that run a real program in a detached tmux session and read back
// what the terminal shows: starting a session of a given size on its own server (a socket per
// session, so tests can run in parallel), sending keys, capturing the pane as text or with its
// colours, and reading tmux's state of the pane (cursor, alternate screen). Header only; a test
// that uses it fails with kNoTmux when HaveTmux() is false.
//
//   vrn::e2e::TmuxSession t(80, 25, shop_dir, vrn::e2e::Reporting("env TERM=tmux-256color " +
//                                                                 vrn::e2e::Quote(program)));
//   t.WaitFor([](const std::string& s) { return s.find("TICKET") != std::string::npos; });
//   t.Keys({"F1"});
//   auto cells = vrn::e2e::ParseCapture(t.Capture(/*escapes=*/true));
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vrn::e2e {

struct Output {
  int status;       // exit status, -1 when it could not be run or was killed
  std::string out;  // standard output
};

// Runs a program with its arguments, no shell, and collects its standard output.
inline Output Run(const std::vector<std::string>& args) {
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

inline bool HaveTmux() { return Run({"tmux", "-V"}).status == 0; }
// What a test that cannot run tmux fails with.
inline constexpr const char* kNoTmux =
    "tmux is not installed; the end-to-end tests need it (scripts/test.sh installs it)";

// Quotes a text for the shell that tmux runs a session's command with.
inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A session command that runs `run` (a shell command line) between two readings of the terminal
// modes, then writes "MODES=same" (or "MODES=changed") and "EXIT=<status>" and waits. What the
// pane shows once the program has ended is then only what it left behind plus those two lines.
// quiet_shell hides the shell's own report of a command ended by a signal ("Terminated"), and
// with it the program's standard error.
inline std::string Reporting(const std::string& run, bool quiet_shell = false) {
  std::string body = run + "; rc=$?";
  if (quiet_shell) body = "{ " + body + "; } 2>/dev/null";
  return "ulimit -c 0; before=$(stty -g); " + body +
         "; [ \"$before\" = \"$(stty -g)\" ] && echo MODES=same || echo MODES=changed; "
         "echo EXIT=$rc; exec sleep 600";
}

// The two lines Reporting leaves after a program that ended with status and left nothing.
inline std::string AfterExit(int status) { return "MODES=same\nEXIT=" + std::to_string(status); }

// Text with trailing blanks and line ends removed, for comparing captures.
inline std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// Polls pred until it holds (true) or about ten seconds have passed (false): for what a program
// writes to a file rather than to the screen.
inline bool Eventually(const std::function<bool()>& pred) {
  for (int i = 0; i < 500; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pred();
}

// One tmux server with one session of cols x rows in directory dir running command. The server
// is killed when the object goes.
class TmuxSession {
 public:
  TmuxSession(int cols, int rows, const std::string& dir, const std::string& command) {
    static int serial = 0;
    socket_ = "vrn-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    Output o = Tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                     "-c", dir, command});
    started_ = o.status == 0;
  }
  ~TmuxSession() { Tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Any tmux command on this session's server (a private configuration: none).
  Output Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return Run(args);
  }
  // The pane as text (UTF-8, one line per row, trailing blanks left off), or with escapes for
  // the colours and attributes of the cells (see ParseCapture).
  std::string Capture(bool escapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p"};
    if (escapes) args.push_back("-e");
    return Tmux(args).out;
  }
  // A tmux format of the pane, for example "#{cursor_x} #{cursor_y} #{alternate_on}".
  std::string Format(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // send-keys arguments: tmux key names ("F1", "Enter", "Escape", "C-c") or text ("-l", "abc").
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Polls the pane's text until pred holds (true) or about five seconds have passed (false).
  bool WaitFor(const std::function<bool(const std::string&)>& pred) {
    for (int i = 0; i < 250; ++i) {
      if (pred(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string socket_;  // name of this session's tmux server socket
  bool started_ = false;
};

// One cell as tmux shows it: its character and its colours as PC colour numbers (0 black,
// 1 blue, ... 15 white; -1 for the terminal's default colour or one the PC has not got).
struct ShownCell {
  char32_t ch;  // Unicode character
  int fg, bg;   // PC colour numbers, bold counted as the bright half for the foreground
  bool blink;
  bool other;  // an attribute a PC screen has not got (reverse, underline, ...)
};

// The cells of a capture made with escapes, row by row (rows hold only the cells tmux wrote:
// trailing blanks are left off). The attributes carry over from one row to the next, as tmux
// writes them.
inline std::vector<std::vector<ShownCell>> ParseCapture(const std::string& text) {
  // ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) as PC numbers.
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::vector<std::vector<ShownCell>> rows(1);
  int fg = -1, bg = -1;  // ANSI colour numbers 0 to 15, -1 default, 99 beyond the first 16
  bool bold = false, blink = false, other = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> params;
      std::stringstream ss(text.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(ss, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
      if (params.empty()) params.push_back(0);
      for (size_t k = 0; k < params.size(); ++k) {
        int p = params[k];
        if (p == 0) {
          fg = bg = -1;
          bold = blink = other = false;
        } else if (p == 1) {
          bold = true;
        } else if (p == 22) {
          bold = false;
        } else if (p == 5) {
          blink = true;
        } else if (p == 25) {
          blink = false;
        } else if (p >= 30 && p <= 37) {
          fg = p - 30;
        } else if (p >= 90 && p <= 97) {
          fg = p - 90 + 8;
        } else if (p == 39) {
          fg = -1;
        } else if (p >= 40 && p <= 47) {
          bg = p - 40;
        } else if (p >= 100 && p <= 107) {
          bg = p - 100 + 8;
        } else if (p == 49) {
          bg = -1;
        } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          int n = params[k + 2];
          (p == 38 ? fg : bg) = n < 16 ? n : 99;
          k += 2;
        } else {
          other = true;
        }
      }
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    char32_t cp = c;
    int len = 1;
    if (c >= 0xF0) {
      cp = c & 0x07, len = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F, len = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F, len = 2;
    }
    for (int k = 1; k < len && i + size_t(k) < text.size(); ++k)
      cp = (cp << 6) | ((unsigned char)text[i + size_t(k)] & 0x3F);
    i += size_t(len);
    auto pc = [](int ansi) { return ansi < 0 || ansi > 15 ? -1 : kAnsiToPc[ansi & 7] + (ansi & 8); };
    int shown_fg = pc(fg);
    if (shown_fg >= 0 && bold && shown_fg < 8) shown_fg += 8;  // bold for the bright colours
    int shown_bg = bg > 7 ? -1 : pc(bg);
    rows.back().push_back({cp, shown_fg, shown_bg, blink, other});
  }
  return rows;
}

}  // namespace vrn::e2e
