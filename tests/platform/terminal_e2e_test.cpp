// The terminal backend end to end: the probe program is run in a detached tmux session of 80 x 25
// and what tmux shows is read back. The characters and colours of every cell must be those of
// the same screen drawn into a Screen; keys sent by tmux must arrive as the PC keys; and after
// the program ends (normally, by a signal, by exec, after the lock refused it) the terminal must
// show nothing of it, with its modes, cursor and normal screen as they were. Each test runs its
// own tmux server on its own socket, so tests may run in parallel. Skipped when tmux is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/screen.h"
#include "platform/testing/fakes.h"
#include "tests/platform/probe_screen.h"

namespace vrn {
namespace {

using testing::TempShopDir;

struct Output {
  int status;       // exit status, -1 when it could not be run
  std::string out;  // standard output
};

// Runs a program with its arguments, no shell, and collects its standard output.
Output Run(const std::vector<std::string>& args) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {-1, ""};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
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

bool HaveTmux() { return Run({"tmux", "-V"}).status == 0; }

// Quotes a text for the shell that tmux runs the session's command with.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One tmux server with one session. The command runs the probe between two readings of the
// terminal modes and then reports whether they match and the probe's exit status, so that what
// the terminal shows after the probe is exactly those two lines.
class TmuxSession {
 public:
  // quiet_shell: the shell's own report of a command ended by a signal ("Terminated") is not
  // shown, so that only what the probe left behind remains.
  TmuxSession(int cols, int rows, const std::string& dir, const std::string& probe_env,
              bool quiet_shell = false) {
    static int serial = 0;
    socket_ = "vrn-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    std::string run = "env " + probe_env + " " + Quote(SCREEN_PROBE) + "; rc=$?";
    if (quiet_shell) run = "{ " + run + "; } 2>/dev/null";
    std::string command = "ulimit -c 0; before=$(stty -g); " + run +
                          "; [ \"$before\" = \"$(stty -g)\" ] && echo MODES=same || "
                          "echo MODES=changed; echo EXIT=$rc; exec sleep 600";
    Output o = Tmux({"new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
                     "-c", dir, command});
    started_ = o.status == 0;
  }
  ~TmuxSession() { Tmux({"kill-server"}); }

  bool Started() const { return started_; }
  Output Tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return Run(args);
  }
  std::string Capture(bool escapes = false) {
    std::vector<std::string> args = {"capture-pane", "-p"};
    if (escapes) args.push_back("-e");
    return Tmux(args).out;
  }
  std::string Format(const std::string& format) {
    std::string out = Tmux({"display-message", "-p", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // Polls what the pane shows until pred holds (true) or about five seconds have passed.
  bool WaitFor(const std::function<bool(const std::string&)>& pred) {
    for (int i = 0; i < 250; ++i) {
      if (pred(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string socket_;
  bool started_ = false;
};

// Text with trailing line ends removed, for comparing captures and dumps.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

std::string ProbeDump() {
  Screen s;
  probe::DrawProbeScreen(s);
  return Trimmed(s.Dump());
}

bool ShowsProbe(const std::string& capture) { return Trimmed(capture) == ProbeDump(); }
bool Ended(const std::string& capture) { return capture.find("EXIT=") != std::string::npos; }

// What the pane shows after the probe ended: only the shell's two report lines.
std::string AfterExit(int status) { return "MODES=same\nEXIT=" + std::to_string(status); }

// The terminal is back in its normal state: normal screen, cursor shown, cursor keys in their
// normal mode.
void ExpectTerminalGivenBack(TmuxSession& t) {
  EXPECT_EQ(t.Format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0");
}

// ---- Reading the colours back from tmux

// One cell as tmux shows it: its character and its colours as PC colour numbers (-1 when the
// terminal's default colour or something the PC has not got).
struct ShownCell {
  char32_t ch;
  int fg, bg;
  bool blink;
  bool other;  // an attribute the backend must not use for these cells (reverse, underline)
};

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan, white) as PC numbers.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::vector<std::vector<ShownCell>> ParseCapture(const std::string& text) {
  std::vector<std::vector<ShownCell>> rows(1);
  int fg = -1, bg = -1;  // ANSI colour numbers 0 to 15, -1 default
  bool bold = false, blink = false, other = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find('m', i);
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

// Every cell tmux shows compared with the buffer: character, colours, blink.
void ExpectCellsMatch(const std::string& capture, const Screen& expected) {
  auto rows = ParseCapture(capture);
  int mismatches = 0;
  for (int r = 1; r <= Screen::kRows && r <= int(rows.size()); ++r) {
    const auto& row = rows[size_t(r - 1)];
    EXPECT_LE(row.size(), size_t(Screen::kCols)) << "row " << r;
    for (int c = 1; c <= int(row.size()) && c <= Screen::kCols; ++c) {
      const ShownCell& got = row[size_t(c - 1)];
      const Cell& want = expected.At(r, c);
      bool same = got.ch == Cp437ToUnicode(want.ch) && got.fg == want.fg && got.bg == want.bg &&
                  got.blink == want.blink && !got.other;
      if (!same && ++mismatches <= 10) {
        ADD_FAILURE() << "cell " << r << "," << c << ": shown U+" << std::hex << int(got.ch)
                      << std::dec << " fg " << got.fg << " bg " << got.bg << " blink "
                      << got.blink << (got.other ? " +other" : "") << "; buffer byte "
                      << int(want.ch) << " fg " << int(want.fg) << " bg " << int(want.bg)
                      << " blink " << want.blink;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

class TerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    ::unsetenv("TMUX");
  }
  TempShopDir dir_;
};

// ---- The probe screen, on a 16-colour and on an 8-colour terminal

struct DrawCase {
  const char* name;
  const char* env;  // terminal type and locale of the probe
};

class TerminalDraws : public TerminalE2e, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(TerminalDraws, SameCellsAsTheBufferThenNothingLeft) {
  TmuxSession t(80, 25, dir_.path(), GetParam().env);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe)) << "shown:\n" << t.Capture() << "\nwanted:\n" << ProbeDump();
  Screen expected;
  probe::DrawProbeScreen(expected);
  ExpectCellsMatch(t.Capture(true), expected);
  // The cursor waits, visible, where the buffer's cursor is (tmux counts from 0).
  EXPECT_EQ(t.Format("#{cursor_flag} #{cursor_y} #{cursor_x}"),
            "1 " + std::to_string(probe::kCursorRow - 1) + " " +
                std::to_string(probe::kCursorCol - 1));
  t.Keys({"x"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit('x'));
  ExpectTerminalGivenBack(t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalDraws,
    ::testing::Values(
        // Colours 8 to 15 as such; a locale that is not UTF-8 still draws the same.
        DrawCase{"sixteen_colours_c_locale", "TERM=tmux-256color LC_ALL=C"},
        // Eight colours: the bright ones as bold.
        DrawCase{"eight_colours_bold", "TERM=screen LANG=C.UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Keys as tmux sends them, read back as the probe's exit status

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // send-keys arguments
  int code;                       // the byte, or the scan code of an extended key
};

class TerminalKeys : public TerminalE2e, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalKeys, ArriveAsPcKeys) {
  TmuxSession t(80, 25, dir_.path(), "TERM=tmux-256color");
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys(GetParam().keys);
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalKeys,
    ::testing::Values(KeyCase{"letter", {"a"}, 'a'}, KeyCase{"enter", {"Enter"}, 13},
                      KeyCase{"backspace", {"BSpace"}, 8}, KeyCase{"f1", {"F1"}, 59},
                      KeyCase{"f5", {"F5"}, 63}, KeyCase{"f10", {"F10"}, 68},
                      KeyCase{"escape_3_is_f3", {"Escape", "3"}, 61},
                      KeyCase{"escape_0_is_f10", {"Escape", "0"}, 68},
                      KeyCase{"lone_escape", {"Escape"}, 27}, KeyCase{"up", {"Up"}, 72},
                      KeyCase{"down", {"Down"}, 80}, KeyCase{"left", {"Left"}, 75},
                      KeyCase{"right", {"Right"}, 77}, KeyCase{"home", {"Home"}, 71},
                      KeyCase{"end", {"End"}, 79}, KeyCase{"pgup", {"PPage"}, 73},
                      KeyCase{"pgdn", {"NPage"}, 81}, KeyCase{"ins", {"IC"}, 82},
                      KeyCase{"del", {"DC"}, 83},
                      // Typed as UTF-8, delivered as the code page 437 byte.
                      KeyCase{"e_acute", {"-l", "\xc3\xa9"}, 0x82},
                      // Ctrl+C is a key for the program, not the end of it.
                      KeyCase{"ctrl_c", {"C-c"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A terminal that is too small, then resized

TEST_F(TerminalE2e, SmallTerminalSaysHowLargeThenDrawsWhenResized) {
  TmuxSession t(60, 20, dir_.path(), "TERM=tmux-256color");
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor([](const std::string& s) {
    return s.find("at least 80 columns and 25") != std::string::npos;
  })) << t.Capture();
  EXPECT_NE(t.Capture().find("60 columns and 20 rows"), std::string::npos) << t.Capture();
  t.Tmux({"resize-window", "-x", "80", "-y", "25"});
  ASSERT_TRUE(t.WaitFor(ShowsProbe)) << t.Capture();
  t.Keys({"F2"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(60));
  ExpectTerminalGivenBack(t);
}

// ---- Signals that end the program

struct SignalCase {
  const char* name;
  int sig;
};

class TerminalSignals : public TerminalE2e, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignals, RestoreTheTerminalThenEndTheProgram) {
  std::string pidfile = dir_.path() + "/probe.pid";
  TmuxSession t(80, 25, dir_.path(), "TERM=tmux-256color PROBE_PIDFILE=" + Quote(pidfile),
                /*quiet_shell=*/true);
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  int pid = 0;
  std::ifstream(pidfile) >> pid;
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam().sig), 0);
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  // Ended by the signal itself (the shell reports 128 + its number), with nothing left behind.
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(128 + GetParam().sig));
  ExpectTerminalGivenBack(t);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalSignals,
                         ::testing::Values(SignalCase{"sigterm", SIGTERM},
                                           SignalCase{"sigint", SIGINT},
                                           SignalCase{"sighup", SIGHUP},
                                           SignalCase{"sigquit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Giving the terminal to another program and taking it back

TEST_F(TerminalE2e, SuspendThenRedrawsWholeScreenAndKeysStillDecode) {
  TmuxSession t(80, 25, dir_.path(), "TERM=tmux-256color PROBE_SUSPEND=1");
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe)) << t.Capture();
  Screen expected;
  probe::DrawProbeScreen(expected);
  ExpectCellsMatch(t.Capture(true), expected);
  t.Keys({"F5"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(63));
  ExpectTerminalGivenBack(t);
}

TEST_F(TerminalE2e, ExecOfMainSystemLeavesNothingAndHandsOnTheLock) {
  dir_.Write("main.sh",
             "#!/bin/sh\n"
             "if flock -n VRN.LCK true; then echo MAIN RUNNING LOCK=free; "
             "else echo MAIN RUNNING LOCK=held; fi\n");
  std::string main = dir_.path() + "/main.sh";
  ::chmod(main.c_str(), 0755);
  TmuxSession t(80, 25, dir_.path(), "TERM=tmux-256color PROBE_EXEC=1 VRN_MAIN=" + Quote(main));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  EXPECT_EQ(Trimmed(t.Capture()), "MAIN RUNNING LOCK=free\n" + AfterExit(0));
  ExpectTerminalGivenBack(t);
}

TEST_F(TerminalE2e, FailedExecTakesTheTerminalBackForTheErrorScreen) {
  TmuxSession t(80, 25, dir_.path(),
                "TERM=tmux-256color PROBE_EXEC=1 VRN_MAIN=" + Quote(dir_.path() + "/none"));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor([](const std::string& s) { return Trimmed(s) == "EXEC FAILED 80"; }))
      << t.Capture();
  EXPECT_EQ(t.Format("#{alternate_on}"), "1");  // the program's own screen again
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(99));
  ExpectTerminalGivenBack(t);
}

// ---- Refused by the lock: one line, a key, and no file touched

TEST_F(TerminalE2e, LockHeldByAnotherProgramGivesOneLineAndWaitsForAKey) {
  ProgramLock lock;  // this test stands for the program already running in the directory
  ASSERT_TRUE(lock.Acquire());
  TmuxSession t(80, 25, dir_.path(), "TERM=tmux-256color");
  ASSERT_TRUE(t.Started());
  const std::string line =
      "Another program of the system is running in this directory. Press a key.";
  ASSERT_TRUE(t.WaitFor([&](const std::string& s) { return Trimmed(s) == line; })) << t.Capture();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Trimmed(t.Capture()), line);  // still waiting for the key
  t.Keys({"F1"});  // a key sent as an escape sequence: all of it is taken
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), line + "\n" + AfterExit(1));
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"VRN.LCK"});
}

}  // namespace
}  // namespace vrn
