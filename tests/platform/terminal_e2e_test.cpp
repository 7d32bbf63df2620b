// The terminal backend end to end: the probe program is run in a detached tmux session of 80 x 25
// and what tmux shows is read back. The characters and colours of every cell must be those of
// the same screen drawn into a Screen; keys sent by tmux must arrive as the PC keys; and after
// the program ends (normally, by a signal, by exec, after the lock refused it) the terminal must
// show nothing of it, with its modes, cursor and normal screen as they were. Each test runs its
// own tmux server on its own socket, so tests may run in parallel. Fails when tmux is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/screen.h"
#include "platform/testing/fakes.h"
#include "tests/e2e/tmux_session.h"
#include "tests/platform/probe_screen.h"

namespace vrn {
namespace {

using testing::TempShopDir;

using e2e::AfterExit;
using e2e::Quote;
using e2e::Reporting;
using e2e::TmuxSession;
using e2e::Trimmed;

// A session running the probe with the settings probe_env ("NAME=value ...").
std::string ProbeCommand(const std::string& probe_env, bool quiet_shell = false) {
  return Reporting("env " + probe_env + " " + Quote(SCREEN_PROBE), quiet_shell);
}

std::string ProbeDump() {
  Screen s;
  probe::DrawProbeScreen(s);
  return Trimmed(s.Dump());
}

bool ShowsProbe(const std::string& capture) { return Trimmed(capture) == ProbeDump(); }
bool Ended(const std::string& capture) { return capture.find("EXIT=") != std::string::npos; }

// The terminal is back in its normal state: normal screen, cursor shown, cursor keys in their
// normal mode.
void ExpectTerminalGivenBack(TmuxSession& t) {
  EXPECT_EQ(t.Format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"), "0 1 0");
}

// Every cell tmux shows compared with the buffer: character, colours, blink.
void ExpectCellsMatch(const std::string& capture, const Screen& expected) {
  auto rows = e2e::ParseCapture(capture);
  int mismatches = 0;
  for (int r = 1; r <= Screen::kRows && r <= int(rows.size()); ++r) {
    const auto& row = rows[size_t(r - 1)];
    EXPECT_LE(row.size(), size_t(Screen::kCols)) << "row " << r;
    for (int c = 1; c <= int(row.size()) && c <= Screen::kCols; ++c) {
      const e2e::ShownCell& got = row[size_t(c - 1)];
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
    if (!e2e::HaveTmux()) FAIL() << e2e::kNoTmux;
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
  TmuxSession t(80, 25, dir_.path(), ProbeCommand(GetParam().env));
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

// A terminal with neither colours nor an alternate screen: any background shows as reverse
// video, black on black as nothing, and the screen is still left blank when the program ends.
TEST_F(TerminalE2e, MonochromeTerminalWithoutAlternateScreen) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=vt100"));
  ASSERT_TRUE(t.Started());
  Screen expected;
  probe::DrawProbeScreen(expected);
  Screen blanked = expected;
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) {
      Cell cell = expected.At(r, c);
      if (cell.fg == 0 && cell.bg == 0) cell.ch = ' ';
      blanked.SetCell(r, c, cell);
    }
  std::string want = Trimmed(blanked.Dump());
  ASSERT_TRUE(t.WaitFor([&](const std::string& s) { return Trimmed(s) == want; }))
      << "shown:\n" << t.Capture() << "\nwanted:\n" << want;
  auto rows = e2e::ParseCapture(t.Capture(true));
  int mismatches = 0;
  for (int r = 1; r <= Screen::kRows && r <= int(rows.size()); ++r)
    for (int c = 1; c <= int(rows[size_t(r - 1)].size()) && c <= Screen::kCols; ++c) {
      const e2e::ShownCell& got = rows[size_t(r - 1)][size_t(c - 1)];
      const Cell& cell = expected.At(r, c);
      if ((got.other != (cell.bg != 0) || got.blink != cell.blink) && ++mismatches <= 5)
        ADD_FAILURE() << "cell " << r << "," << c << ": reverse/blink " << got.other << got.blink;
    }
  EXPECT_EQ(mismatches, 0);
  t.Keys({"x"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit('x'));
}

// ---- Keys as tmux sends them, read back as the probe's exit status

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // send-keys arguments
  int code;                       // the byte, or the scan code of an extended key
};

class TerminalKeys : public TerminalE2e, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalKeys, ArriveAsPcKeys) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=tmux-256color"));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys(GetParam().keys);
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(GetParam().code));
}

// The same keys read by polling, as a listing reads its pause and stop keys: nothing is lost,
// the Escape rule holds across polls, and the cursor stays hidden.
class TerminalPolledKeys : public TerminalE2e, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TerminalPolledKeys, ArriveAsPcKeys) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=tmux-256color PROBE_POLL=1"));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  EXPECT_EQ(t.Format("#{cursor_flag}"), "0");
  t.Keys(GetParam().keys);
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit(GetParam().code));
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalPolledKeys,
                         ::testing::Values(KeyCase{"letter", {"a"}, 'a'},
                                           KeyCase{"f5", {"F5"}, 63},
                                           KeyCase{"escape_3_is_f3", {"Escape", "3"}, 61},
                                           KeyCase{"lone_escape", {"Escape"}, 27}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// ---- The bell

TEST_F(TerminalE2e, EachNewBellSoundsOnce) {
  std::string log = dir_.path() + "/output.log";
  // The probe starts on Enter, once everything it writes is being logged.
  TmuxSession t(80, 25, dir_.path(),
                Reporting("read go; env TERM=tmux-256color PROBE_BELLS=3 " + Quote(SCREEN_PROBE)));
  ASSERT_TRUE(t.Started());
  t.Tmux({"pipe-pane", "-o", "cat > " + Quote(log)});
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  EXPECT_EQ(t.Format("#{window_bell_flag}"), "1");
  t.Keys({"x"});
  ASSERT_TRUE(t.WaitFor(Ended));
  t.Tmux({"pipe-pane"});  // stops logging
  std::ifstream in(log, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Three bells, and none more for the second refresh or the key wait that showed no new bell.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\a'), 3);
}

TEST_F(TerminalE2e, NoBellWhenNoneRung) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=tmux-256color"));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  EXPECT_EQ(t.Format("#{window_bell_flag}"), "0");
}

// ---- A terminal that is too small, then resized

TEST_F(TerminalE2e, SmallTerminalSaysHowLargeThenDrawsWhenResized) {
  TmuxSession t(60, 20, dir_.path(), ProbeCommand("TERM=tmux-256color"));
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
  TmuxSession t(80, 25, dir_.path(),
                ProbeCommand("TERM=tmux-256color PROBE_PIDFILE=" + Quote(pidfile), true));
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

// A hang-up with SIGHUP ignored (started under nohup): the program must end, not wait for ever
// on a terminal that is gone.
TEST_F(TerminalE2e, ClosedTerminalEndsTheProgramWhenHangupIsIgnored) {
  std::string pidfile = dir_.path() + "/probe.pid";
  TmuxSession t(80, 25, dir_.path(),
                "trap '' HUP; exec env TERM=tmux-256color PROBE_PIDFILE=" + Quote(pidfile) + " " +
                    Quote(SCREEN_PROBE));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  int pid = 0;
  std::ifstream(pidfile) >> pid;
  ASSERT_GT(pid, 0);
  t.Tmux({"new-window", "-d", "sleep 600"});  // keeps the server up once the pane is gone
  t.Tmux({"kill-pane", "-t", ":0.0"});
  bool gone = false;
  for (int i = 0; i < 150 && !gone; ++i) {
    gone = ::kill(pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!gone) ::kill(pid, SIGKILL);
  EXPECT_TRUE(gone) << "the probe still runs after its terminal was closed";
}

// ---- Giving the terminal to another program and taking it back

TEST_F(TerminalE2e, SuspendThenRedrawsWholeScreenAndKeysStillDecode) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=tmux-256color PROBE_SUSPEND=1"));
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
             "if " LOCK_PROBE "; then echo MAIN RUNNING LOCK=free; "
             "else echo MAIN RUNNING LOCK=held; fi\n");
  std::string main = dir_.path() + "/main.sh";
  ::chmod(main.c_str(), 0755);
  TmuxSession t(80, 25, dir_.path(),
                ProbeCommand("TERM=tmux-256color PROBE_EXEC=1 VRN_MAIN=" + Quote(main)));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys({"Enter"});
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  EXPECT_EQ(Trimmed(t.Capture()), "MAIN RUNNING LOCK=free\n" + AfterExit(0));
  ExpectTerminalGivenBack(t);
}

TEST_F(TerminalE2e, FailedExecTakesTheTerminalBackForTheErrorScreen) {
  TmuxSession t(80, 25, dir_.path(),
                ProbeCommand("TERM=tmux-256color PROBE_EXEC=1 VRN_MAIN=" + Quote(dir_.path() + "/none")));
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

// The pager gets the terminal, the interrupt key reaches the pager only, and the program's
// screen comes back whole afterwards.
TEST_F(TerminalE2e, PagerTakesTheTerminalAndGivesItBack) {
  dir_.Write("INSTRUCT.DOC", "HOW TO USE THE LAYAWAY PROGRAM\n");
  TmuxSession t(80, 25, dir_.path(),
                ProbeCommand("TERM=tmux-256color LESS= PROBE_PAGER=INSTRUCT.DOC"));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(ShowsProbe));
  t.Keys({"x"});
  auto paging = [](const std::string& s) {
    return s.find("HOW TO USE THE LAYAWAY PROGRAM") != std::string::npos;
  };
  ASSERT_TRUE(t.WaitFor(paging)) << t.Capture();
  t.Keys({"C-c"});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  t.Keys({"q"});
  Screen expected;
  probe::DrawProbeScreen(expected);
  expected.SetColor(7, 0);
  expected.PrintAt(1, 1, "PAGER OK");
  std::string want = Trimmed(expected.Dump());
  ASSERT_TRUE(t.WaitFor([&](const std::string& s) { return Trimmed(s) == want; }))
      << "shown:\n" << t.Capture();
  ExpectCellsMatch(t.Capture(true), expected);
  t.Keys({"y"});
  ASSERT_TRUE(t.WaitFor(Ended));
  EXPECT_EQ(Trimmed(t.Capture()), AfterExit('y'));
  ExpectTerminalGivenBack(t);
}

// ---- Refused by the terminal type: one line, the terminal as it was

// A terminal the screens cannot be drawn on is refused before anything is shown: one that is not
// known, and one that cannot place the cursor ("dumb"), which started the program blind.
struct TermTypeCase {
  const char* name;
  const char* term;
  const char* line;  // the message, after the probe's name
};
class TerminalRefused : public TerminalE2e, public ::testing::WithParamInterface<TermTypeCase> {};

TEST_P(TerminalRefused, SaysSoInOneLineAndEnds) {
  TmuxSession t(80, 25, dir_.path(), ProbeCommand(std::string("TERM=") + GetParam().term));
  ASSERT_TRUE(t.Started());
  ASSERT_TRUE(t.WaitFor(Ended)) << t.Capture();
  const std::string shown = Trimmed(t.Capture());
  EXPECT_NE(shown.find(GetParam().line), std::string::npos) << shown;
  EXPECT_NE(shown.find(AfterExit(1)), std::string::npos) << shown;
  ExpectTerminalGivenBack(t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalRefused,
    ::testing::Values(TermTypeCase{"unknown", "no-such-terminal",
                                   "cannot use the terminal type \"no-such-terminal\""},
                      TermTypeCase{"dumb", "dumb",
                                   "cannot use the terminal type \"dumb\": it cannot place the cursor"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Refused by the lock: one line, a key, and no file touched

TEST_F(TerminalE2e, LockHeldByAnotherProgramGivesOneLineAndWaitsForAKey) {
  ProgramLock lock;  // this test stands for a restore running in the directory
  ASSERT_TRUE(lock.AcquireWhole());
  TmuxSession t(80, 25, dir_.path(), ProbeCommand("TERM=tmux-256color"));
  ASSERT_TRUE(t.Started());
  const std::string line =
      "A command that needs the shop to itself is running here. Press a key.";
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
