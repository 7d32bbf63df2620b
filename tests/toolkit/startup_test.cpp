// Start-up and leaving of the three programs over the scripted screen and the fake program
// starter, in a temporary data directory: each program with and without "VRN.CLR", the layaway
// program with and without "VRN.CMP" and its monitor question, the restart point after a
// failure, and leaving by the main system program (the fake throws where exec would replace the
// process).
#include <gtest/gtest.h>

#include <optional>

#include "tests/toolkit/rig.h"
#include "platform/journal.h"
#include "toolkit/startup.h"

namespace vrn::testing {
namespace {

// Records what the hooks saw.
struct Probe {
  std::vector<std::string> calls;    // hooks in the order they ran
  std::vector<Colors> colours_at_main;  // the colours each run of the main screen found
  std::string answer_before_colors = "unset";  // ColorAnswer when the merge hook ran
  std::function<void(Session&, int run)> main_action;  // what run n (from 1) of the main screen does

  ProgramHooks Hooks() {
    ProgramHooks h;
    h.before_colors = [this](Session& s) {
      calls.push_back("before_colors");
      answer_before_colors = s.ColorAnswer;
    };
    h.prepare = [this](Session&) { calls.push_back("prepare"); };
    h.main_screen = [this](Session& s) {
      calls.push_back("main");
      colours_at_main.push_back(s.colors);
      if (main_action) main_action(s, int(colours_at_main.size()));
    };
    return h;
  }
  int MainRuns() const { return int(colours_at_main.size()); }
};

// How a run ended: by starting the main system program, or by returning an exit code.
struct Outcome {
  bool main_system = false;
  std::optional<int> exit_code;
};

Outcome RunFor(Rig& rig, ProgramKind kind, Probe& probe) {
  Outcome out;
  try {
    out.exit_code = RunProgram(rig.s, kind, probe.Hooks());
  } catch (const MainSystemStarted&) {
    out.main_system = true;
  }
  return out;
}

// A "VRN.CMP" of all 456 lines (the programs refuse to write back a short one).
std::string WholeCompanyFile() {
  CompanyTotals t;
  t.CompanyName = "SHOP";
  return CompanyTotalsText(t);
}

struct Text {
  int row, col;
  std::string text;
};

struct StartCase {
  const char* name;
  ProgramKind kind;
  std::optional<std::string> clr;  // content of "VRN.CLR"; none: no file
  bool cmp;                        // "VRN.CMP" present
  std::vector<std::string> keys;
  bool main_system;                // left by starting the main system program
  std::optional<int> exit_code;    // otherwise ended with this code
  int main_runs;                   // runs of the main screen
  int normal_fg;                   // NormalFg the main screen found (when it ran)
  int bells;
  std::vector<Text> shown;         // texts on the screen at the end
};

const std::string kTicketRefusal = "TICKET PROGRAM MUST BE ENTERED THROUGH MAIN SYSTEM.";
const std::string kReportRefusal = "REPORT PROGRAM  MUST BE ENTERED VIA MAIN VRN SYSTEM.";
const std::string kLayawayRefusal = "NEED TO CHECK YOUR COMPANY INFO IN MAIN VRN PROGRAM.";
const ProgramKind kTicket = ProgramKind::kTicket, kReport = ProgramKind::kReport,
                  kLayaway = ProgramKind::kLayaway;

const std::vector<StartCase> kCases = {
    // Colour file "Y": colour values, no message; leaving writes "EXITING..." and starts VRN.
    {"TicketColour", kTicket, "Y\r\n", true, {}, true, {}, 1, 11, 0, {{1, 1, "EXITING...  "}}},
    {"TicketMono", kTicket, "N\r\n", true, {}, true, {}, 1, 7, 0, {{1, 1, "EXITING..."}}},
    // Any other answer runs in the monochrome start values ("y" is not "Y").
    {"TicketLowerCaseY", kTicket, "y\r\n", true, {}, true, {}, 1, 7, 0, {}},
    {"TicketOtherWord", kTicket, "YES\r\n", true, {}, true, {}, 1, 7, 0, {}},
    // A colour file with a bare line feed reads the same.
    {"TicketBareLineFeed", kTicket, "Y\n", true, {}, true, {}, 1, 11, 0, {}},
    // No colour file, or an empty one: the refusal, one key, back to the main system program.
    {"TicketNoColourFile", kTicket, {}, false, Keys({"x"}), true, {}, 0, 0, 1,
     {{1, 1, kTicketRefusal}, {23, 29, "PRESS ENTER TO CONTINUE."}}},
    {"TicketEmptyColourFile", kTicket, "", false, Keys({F(1)}), true, {}, 0, 0, 1,
     {{1, 1, kTicketRefusal}}},
    {"ReportColour", kReport, "Y\r\n", false, {}, true, {}, 1, 11, 0, {{1, 1, "EXITING..."}}},
    {"ReportMono", kReport, "N\r\n", false, {}, true, {}, 1, 7, 0, {{1, 1, "EXITING..."}}},
    // The report program ends after any one key and starts nothing.
    {"ReportNoColourFile", kReport, {}, false, Keys({F(1)}), false, 1, 0, 0, 0,
     {{1, 1, kReportRefusal}, {2, 1, "PRESS ANY KEY TO EXIT."}}},
    // Layaway with both files: runs; leaving starts VRN without "EXITING...".
    {"LayawayColour", kLayaway, "Y\r\n", true, {}, true, {}, 1, 11, 0, {{1, 1, "          "}}},
    // No "VRN.CMP": bell, the message, the ENTER wait (other keys refused), back to VRN.
    {"LayawayNoCompanyFile", kLayaway, "Y\r\n", false, Keys({"a", kEnter}), true, {}, 0, 0, 2,
     {{1, 1, kLayawayRefusal}, {24, 29, "Press ENTER to continue."}}},
    // No colour file: the monitor question. "c" and "m" in either case choose the colours;
    // leaving then ends the program, as no colour answer was read.
    {"LayawayMonitorLowerC", kLayaway, {}, true, Keys({"c"}), false, 0, 1, 11, 0, {}},
    {"LayawayMonitorUpperC", kLayaway, {}, true, Keys({"C"}), false, 0, 1, 11, 0, {}},
    {"LayawayMonitorLowerM", kLayaway, {}, true, Keys({"m"}), false, 0, 1, 7, 0, {}},
    {"LayawayMonitorUpperM", kLayaway, {}, true, Keys({"M"}), false, 0, 1, 7, 0, {}},
    // "q" and "Q" leave at once: the main screen never shows and nothing is started.
    {"LayawayMonitorLowerQ", kLayaway, {}, true, Keys({"q"}), false, 0, 0, 0, 0, {}},
    {"LayawayMonitorUpperQ", kLayaway, {}, true, Keys({"Q"}), false, 0, 0, 0, 0, {}},
    // Any other key sounds the bell and the question stays.
    {"LayawayMonitorRefusedKeys", kLayaway, {}, true, Keys({"x", kEnter, F(1), "C"}), false, 0, 1,
     11, 3, {}},
};

// Test names and failure messages show a case by its name.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUpTable : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUpTable, StartsRunsAndLeaves) {
  const StartCase& c = GetParam();
  TempShopDir shop;
  if (c.clr) shop.Write("VRN.CLR", *c.clr);
  if (c.cmp) shop.Write("VRN.CMP", WholeCompanyFile());
  Rig rig(c.keys);
  Probe probe;
  Outcome out = RunFor(rig, c.kind, probe);
  EXPECT_EQ(out.main_system, c.main_system);
  EXPECT_EQ(rig.fake.programs.main_starts, c.main_system ? 1 : 0);
  EXPECT_EQ(out.exit_code, c.exit_code);
  ASSERT_EQ(probe.MainRuns(), c.main_runs);
  if (c.main_runs > 0) {
    EXPECT_EQ(probe.colours_at_main[0].NormalFg, c.normal_fg);
  }
  EXPECT_EQ(rig.scr().Bells(), c.bells);
  for (const Text& t : c.shown) {
    EXPECT_EQ(Cells(rig.scr(), t.row, t.col, int(t.text.size())), t.text) << rig.scr().Dump();
  }
  EXPECT_EQ(rig.display.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The monitor question: a double frame over rows 1 to 24, the arrows blinking white on black in
// the corners of row 24 and the question centred between them in white on black.
TEST(MonitorQuestion, Screen) {
  TempShopDir shop;
  shop.Write("VRN.CMP", WholeCompanyFile());
  Rig rig(Keys({"q"}));
  Probe probe;
  RunFor(rig, kLayaway, probe);
  const Screen& q = rig.before_key.at(0);
  const std::string question = "Enter monitor type:  C-color  M-mono   Q-quit";
  EXPECT_EQ(Cells(q, 1, 1, 80), Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  EXPECT_EQ(q.CharAt(12, 1), 186);
  EXPECT_EQ(q.CharAt(12, 80), 186);
  EXPECT_EQ(Cells(q, 24, 1, 5), "---->");
  EXPECT_EQ(Cells(q, 24, 76, 5), "<----");
  EXPECT_TRUE(Coloured(q, 24, 1, 5, 23, 0));
  EXPECT_TRUE(Coloured(q, 24, 76, 5, 23, 0));
  EXPECT_EQ(Cells(q, 24, 18, int(question.size())), question);
  EXPECT_TRUE(Coloured(q, 24, 18, int(question.size()), 7, 0));
  // The frame's bottom edge shows between the arrows and the question.
  EXPECT_EQ(Cells(q, 24, 6, 12), Repeat(12, 205));
  EXPECT_EQ(Cells(q, 24, 63, 13), Repeat(13, 205));
  // Leaving ends the program on a clear screen.
  EXPECT_EQ(rig.scr().RowText(24), Repeat(80, ' '));
}

// Hooks run in order: the merge after the company-file check and before the colour file is
// read; the preparation before the first main screen.
TEST(StartUpOrder, HooksInOrder) {
  {
    TempShopDir shop;
    shop.Write("VRN.CMP", WholeCompanyFile());
    shop.Write("VRN.CLR", "Y\r\n");
    Rig rig;
    Probe probe;
    RunFor(rig, kLayaway, probe);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"before_colors", "prepare", "main"}));
    EXPECT_EQ(probe.answer_before_colors, "");
  }
  {
    TempShopDir shop;
    shop.Write("VRN.CLR", "Y\r\n");
    shop.Write("VRN.CMP", WholeCompanyFile());
    Rig rig;
    Probe probe;
    RunFor(rig, kTicket, probe);
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"prepare", "main"}));  // no merge hook
  }
  {
    // A refused layaway start runs no hook at all.
    TempShopDir shop;
    Rig rig(Keys({kEnter}));
    Probe probe;
    RunFor(rig, kLayaway, probe);
    EXPECT_TRUE(probe.calls.empty());
  }
}

// The main screen starts on a cleared screen in the normal colours with window rows 1 to 24.
TEST(RestartPoint, MainScreenStartsClean) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  shop.Write("VRN.CMP", WholeCompanyFile());
  Rig rig;
  Probe probe;
  int fg = -1, bg = -1, top = -1, bottom = -1;
  probe.main_action = [&](Session& s, int) {
    fg = s.scr.Fg(), bg = s.scr.Bg(), top = s.scr.WindowTop(), bottom = s.scr.WindowBottom();
    EXPECT_EQ(s.scr.Border(), 1);
    EXPECT_EQ(s.scr.At(1, 1), (Cell{' ', 11, 1, false}));
  };
  RunFor(rig, kTicket, probe);
  EXPECT_EQ(fg, 11);
  EXPECT_EQ(bg, 1);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 24);
}

// A failure in the main screen shows the error screen with its location, then the restart point
// closes the files, puts the window back to rows 1 to 24 and shows the main screen again.
TEST(RestartPoint, AfterFailureInMainScreen) {
  for (ProgramKind kind : {kTicket, kReport, kLayaway}) {
    TempShopDir shop;
    shop.Write("VRN.CLR", "N\r\n");
    shop.Write("VRN.CMP", WholeCompanyFile());
    Rig rig(Keys({kEnter}));
    Probe probe;
    bool file_open_at_second = true;
    int top = 0, bottom = 0;
    OpenFiles clients;  // held past the failure: the restart point must close it
    probe.main_action = [&](Session& s, int run) {
      if (run == 1) {
        clients = s.files.OpenClientFile();
        s.scr.SetWindow(13, 21);  // a scrolling list was on the screen
        SetStep(123);
        throw Failure(FailureKind::kFileNotFound, "test");
      }
      file_open_at_second = s.files.File(DataFiles::kClients).IsOpen();
      top = s.scr.WindowTop(), bottom = s.scr.WindowBottom();
    };
    Outcome out = RunFor(rig, kind, probe);
    EXPECT_EQ(probe.MainRuns(), 2);
    const Screen& error = rig.before_key.at(0);
    EXPECT_EQ(Cells(error, 1, 1, 28), "Dangerous error 53  in 123 .");
    EXPECT_EQ(error.WindowBottom(), 25);
    EXPECT_FALSE(file_open_at_second);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 24);
    EXPECT_EQ(out.main_system, true);
  }
}

// A failure in the preparation goes to the error screen and then to the restart point.
TEST(RestartPoint, AfterFailureInPreparation) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  shop.Write("VRN.CMP", WholeCompanyFile());
  Rig rig(Keys({kEnter}));
  Probe probe;
  ProgramHooks hooks = probe.Hooks();
  hooks.prepare = [](Session&) { throw Failure(FailureKind::kDeviceIo, "test"); };
  EXPECT_THROW(RunProgram(rig.s, kTicket, hooks), MainSystemStarted);
  EXPECT_EQ(Cells(rig.before_key.at(0), 1, 1, 26), "Dangerous error 57  in 6 .");
  EXPECT_EQ(probe.MainRuns(), 1);
}

// The main system program cannot be started when leaving: the error screen (location of the
// leaving step), the restart point, and the main screen again.
TEST(Leaving, MainSystemNotStartedGoesToRestartPoint) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  shop.Write("VRN.CMP", WholeCompanyFile());
  Rig rig(Keys({kEnter}));
  rig.fake.programs.main_fails = true;
  Probe probe;
  probe.main_action = [&](Session&, int run) {
    if (run == 2) rig.fake.programs.main_fails = false;
  };
  Outcome out = RunFor(rig, kTicket, probe);
  EXPECT_EQ(Cells(rig.before_key.at(0), 1, 1, 26), "Dangerous error 80  in 9 .");
  EXPECT_EQ(probe.MainRuns(), 2);
  EXPECT_TRUE(out.main_system);
  EXPECT_EQ(rig.fake.programs.main_starts, 1);
}

// A refused start whose main system program cannot be started shows the error screen and ends
// the program: it never goes on to a main screen with nothing read.
TEST(Leaving, RefusalWithoutMainSystemEndsProgram) {
  struct RefusalCase {
    ProgramKind kind;
    bool clr, cmp;
    std::vector<std::string> keys;  // the refusal's key(s), then ENTER for the error screen
  };
  const RefusalCase cases[] = {
      {kTicket, false, false, Keys({"x", kEnter})},
      {kLayaway, true, false, Keys({kEnter, kEnter})},
  };
  for (const auto& c : cases) {
    TempShopDir shop;
    if (c.clr) shop.Write("VRN.CLR", "Y\r\n");
    if (c.cmp) shop.Write("VRN.CMP", WholeCompanyFile());
    Rig rig(c.keys);
    rig.fake.programs.main_fails = true;
    Probe probe;
    Outcome out = RunFor(rig, c.kind, probe);
    EXPECT_EQ(out.exit_code, std::optional<int>(1));
    EXPECT_EQ(probe.MainRuns(), 0);
    EXPECT_EQ(Cells(rig.before_key.back(), 1, 1, 18), "Dangerous error 80");
  }
}

// Leaving ends the print job (all files closed) before the main system program starts.
TEST(Leaving, PrintJobEndedFirst) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  Rig rig;
  Probe probe;
  int jobs_at_start = -1;
  probe.main_action = [&](Session& s, int) {
    s.printer.PrintLine("TOTAL");
    jobs_at_start = rig.fake.printer.jobs_;
  };
  Outcome out = RunFor(rig, kReport, probe);
  EXPECT_TRUE(out.main_system);
  EXPECT_GT(rig.fake.printer.jobs_, jobs_at_start);
  EXPECT_EQ(rig.fake.printer.bytes, "TOTAL\r\n");
}

}  // namespace
}  // namespace vrn::testing

namespace vrn::testing {
namespace {

// A "VRN.CMP" that is missing or short: the ticket and layaway programs, which write it back,
// refuse to start and name the file and the lines read; the report program, which only reads,
// goes on. Each row guards one way a damaged settings file used to be written back blank.
TEST(DamagedCompanyFile, RefusedByTheProgramsThatWriteIt) {
  std::string whole = WholeCompanyFile();
  std::string first420;  // the first 420 lines of a whole file
  for (size_t at = 0, n = 0; n < 420; ++n) at = whole.find("\r\n", at) + 2, first420 = whole.substr(0, at);
  struct Case {
    const char* name;
    ProgramKind kind;
    std::optional<std::string> cmp;
    std::vector<std::string> keys;
    std::string row2;  // the second refusal line (empty: the first line alone, or no refusal)
  };
  const Case cases[] = {
      {"ticket, short", kTicket, first420, Keys({kEnter}), "VRN.CMP IS SHORT: 420 OF ITS 456 LINES WERE READ."},
      {"ticket, missing", kTicket, {}, Keys({kEnter}), "VRN.CMP NOT FOUND: 0 OF ITS 456 LINES WERE READ."},
      {"ticket, one line", kTicket, "SHOP\r\n", Keys({kEnter}), "VRN.CMP IS SHORT: 1 OF ITS 456 LINES WERE READ."},
      {"layaway, short", kLayaway, first420, Keys({kEnter}), "VRN.CMP IS SHORT: 420 OF ITS 456 LINES WERE READ."},
      // A missing file keeps the layaway program's own message alone.
      {"layaway, missing", kLayaway, {}, Keys({kEnter}), ""},
      {"report, short", kReport, first420, {}, ""},
      {"report, missing", kReport, {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShopDir shop;
    shop.Write("VRN.CLR", "Y\r\n");
    if (c.cmp) shop.Write("VRN.CMP", *c.cmp);
    Rig rig(c.keys);
    Probe probe;
    Outcome out = RunFor(rig, c.kind, probe);
    EXPECT_TRUE(out.main_system);
    bool refused = c.kind != kReport;
    EXPECT_EQ(probe.MainRuns(), refused ? 0 : 1);
    if (refused) {
      const Screen& shown = rig.before_key.at(0);
      EXPECT_EQ(Cells(shown, 1, 1, int(kLayawayRefusal.size())), kLayawayRefusal);
      EXPECT_EQ(Cells(shown, 2, 1, 60), FieldText(c.row2, 60));
    }
    // The damaged file is left exactly as it was.
    if (c.cmp) {
      EXPECT_EQ(shop.Read("VRN.CMP"), *c.cmp);
    }
    EXPECT_EQ(rig.display.KeysLeft(), 0u);
  }
}

// The repair at start: a journal left by a stopped program is finished before anything else is
// read, and the line saying so waits for ENTER; a part record at the end of a layaway file is
// kept aside and the file cut to whole records.
TEST(RepairAtStart, TellsWhatWasRepaired) {
  TempShopDir shop;
  shop.Write("VRN.CLR", "Y\r\n");
  shop.Write("VRN.CMP", WholeCompanyFile());
  shop.Write("LAYAWAY.TMP", std::string(30, '1') + "12345");
  ChangeSet step("SALE OF TICKET 5");
  step.Append("VRN.HST", 0, "TICKET 5\r\n");
  shop.Write(kJournalFile, step.JournalText());
  Rig rig(Keys({kEnter}));
  Probe probe;
  std::string history_at_main;
  probe.main_action = [&](Session&, int) { history_at_main = shop.Read("VRN.HST"); };
  RunFor(rig, kTicket, probe);
  const Screen& shown = rig.before_key.at(0);
  EXPECT_EQ(Trimmed(shown.RowText(10)),
            "REPAIRED: INTERRUPTED SALE OF TICKET 5 NOW STORED IN FULL.");
  EXPECT_EQ(Trimmed(shown.RowText(11)),
            "LAYAWAY.TMP ENDED IN 5 BYTES OF A PART RECORD; COPY KEPT AS LAYAWAY.TMP.KEPT");
  EXPECT_EQ(history_at_main, "TICKET 5\r\n");
  EXPECT_FALSE(FileExists(kJournalFile));
  EXPECT_EQ(shop.Read("LAYAWAY.TMP"), std::string(30, '1'));
  EXPECT_EQ(shop.Read("LAYAWAY.TMP.KEPT"), std::string(30, '1') + "12345");
  EXPECT_EQ(probe.MainRuns(), 1);
}

}  // namespace
}  // namespace vrn::testing
