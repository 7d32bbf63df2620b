// The report menu: its screen, every outcome of the report, level and output questions, the
// defaults restored at each drawing, and the program around it: start-up, leaving, the error
// screen and the return to the menu, files closed after each report, no data file written, and
// a screen shown less often than the keyboard is read during a long listing.
#include <cstdio>

#include "platform/files.h"
#include "tests/vrnrept/fixture.h"
#include "toolkit/startup.h"
#include "toolkit/colors.h"
#include "vrnrept/conventions.h"

namespace vrn::report::testing {
namespace {

TEST(ReportMenu, ScreenLayout) {
  ReportShop shop;
  shop.Type({F(1)});
  ASSERT_TRUE(shop.RunMenu());
  ASSERT_FALSE(shop.waits.empty());
  const Screen& m = shop.waits.front();
  EXPECT_EQ(m.CharAt(1, 1), 201);   // double frame over rows 1 to 3
  EXPECT_EQ(m.CharAt(3, 80), 188);
  EXPECT_EQ(m.CharAt(4, 1), 218);   // single frame from row 4 ...
  EXPECT_EQ(m.CharAt(21, 80), 179);
  EXPECT_EQ(m.CharAt(22, 1), 177);  // ... whose bottom edge the shaded frame replaced
  EXPECT_EQ(m.CharAt(22, 40), 177);
  EXPECT_EQ(m.CharAt(23, 80), 177);
  EXPECT_EQ(m.CharAt(24, 80), 177);
  EXPECT_EQ(m.Text(2, 22, 37), "POINT-OF-SALE/INVENTORY REPORT SYSTEM");
  EXPECT_EQ(m.Text(7, 18, 46), "C CATALOG        F FULL         I COMPANY INFO");
  EXPECT_EQ(m.Text(8, 21, 40), "L CLIENT LIST    R  REORDERS     Q  QUIT");
  EXPECT_EQ(m.Text(11, 31, 19), "ENTER YOUR CHOICE: ");
  EXPECT_EQ(m.Text(11, 50, 1), "F");  // the default choice in the field
}

// What a run of keys at the menu led to, told by what the program did.
struct Outcome {
  int bells = 0;
  std::string ran;  // "" nothing; "IPD"/"IPS"/"IDD"/"IDS": company report, printer or display,
                    // detailed or summary; "Fq"/"Cq": the department or type question was asked
};

Outcome RunKeys(const std::vector<std::string>& keys) {
  ReportShop shop;
  shop.display.Add(keys);
  bool dept_q = false, type_q = false;
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    shop.waits.push_back(shown);
    if (shown.RowText(7).find("Enter the DEPARTMENTS") != std::string::npos) dept_q = true;
    if (shown.RowText(5).find("Enter inventory types") != std::string::npos) type_q = true;
  };
  EXPECT_TRUE(shop.RunMenu()) << "the keys ran out before the program was left";
  Outcome o;
  o.bells = shop.Bells();
  const std::string& bytes = shop.fakes.printer.bytes;
  if (!bytes.empty()) {
    o.ran = bytes.find("COMPANY NAME: ") != std::string::npos ? "IPD" : "IPS";
  } else {
    for (const auto& w : shop.waits) {
      if (w.Text(24, 29, 24) == "Press ENTER to continue." && w.Text(1, 1, 26) == "COMPANY INFORMATION REPORT")
        o.ran = w.Text(3, 1, 13) == "COMPANY NAME:" ? "IDD" : "IDS";
    }
  }
  if (dept_q) o.ran += "Fq";
  if (type_q) o.ran += "Cq";
  return o;
}

struct MenuCase {
  std::vector<std::string> keys;  // every row ends by leaving at the report question
  int bells;
  const char* ran;
  const char* why;
};

TEST(ReportMenu, EveryOutcomeOfTheThreeQuestions) {
  const MenuCase cases[] = {
      // Report question.
      {Keys({F(1)}), 0, "", "F1 leaves"},
      {Keys({"Q"}), 0, "", "Q leaves"},
      {Keys({"q"}), 0, "", "q is taken as Q"},
      {Keys({F(2), F(3), F(4), F(6), F(1)}), 4, "", "F2, F3, F4, F6 beep"},
      {Keys({"Z", "1", "-", F(1)}), 3, "", "letters not on the menu beep"},
      {Keys({F(5), F(1), F(1)}), 0, "Fq", "F5 at a fresh menu: the inventory master"},
      {Keys({kEnter, "S", F(4), F(1), F(1)}), 0, "Fq", "ENTER keeps the choice F"},
      // Level question.
      {Keys({"I", "D", F(4), F(1), F(1)}), 0, "IPD", "D, then F4 prints"},
      {Keys({"I", kEnter, F(4), F(1), F(1)}), 0, "IPD", "ENTER keeps D"},
      {Keys({"I", F(3), F(4), F(5), F(6), "X", "S", F(3), kEnter, F(1)}), 5, "IDS", "F3 to F6 and X beep"},
      {Keys({"C", F(2), F(5), F(1), F(1)}), 0, "Cq", "F2 shows the choice; F5 there runs it"},
      {Keys({"I", F(2), kEnter, "S", F(4), F(1), F(1)}), 0, "IPS", "F2 back; ENTER keeps I"},
      {Keys({"I", F(1), F(5), F(1), F(1)}), 0, "Fq", "F1 redraws the menu with the default F"},
      // Output question.
      {Keys({"I", "D", F(3), kEnter, F(1)}), 0, "IDD", "F3 is the screen"},
      {Keys({"I", "S", kEnter, kEnter, F(1)}), 0, "IDS", "ENTER is the screen"},
      {Keys({"I", "D", F(1), F(1)}), 0, "", "F1 back to the menu"},
      {Keys({"I", "D", F(2), "S", F(4), F(1), F(1)}), 0, "IPS", "F2 back to the level"},
      {Keys({"I", "S", "P", F(1)}), 1, "", "P beeps and returns to the menu"},
      {Keys({"I", "S", "S", F(1)}), 1, "", "S beeps and returns to the menu"},
      {Keys({"I", "S", F(5), F(1)}), 1, "", "F5 beeps and returns to the menu"},
      {Keys({"I", "S", F(6), F(1)}), 1, "", "F6 beeps and returns to the menu"},
  };
  for (const auto& c : cases) {
    Outcome o = RunKeys(c.keys);
    EXPECT_EQ(o.bells, c.bells) << c.why;
    EXPECT_EQ(o.ran, c.ran) << c.why;
  }
}

TEST(ReportMenu, LettersReturnToTheirDefaultsAtEachDrawing) {
  // A printed summary catalog, then F5 at the new menu: the inventory master, detailed, on the
  // screen, not the catalog in summary on the printer.
  ReportShop shop;
  shop.Type({"C", "S", F(4), kEnter, F(5), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  EXPECT_EQ(shop.AtPressEnter().Text(1, 1, 6), "STOCK#");
  EXPECT_EQ(shop.st.ReportChoice, "F");
  EXPECT_EQ(shop.st.DetailLevel, "D");
  EXPECT_EQ(shop.st.OutputTarget, "D");
}

TEST(ReportMenu, FilesAreClosedWhenTheMenuReturns) {
  ReportShop shop;
  bool open_at_menu = true;
  int menus = 0;
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    // The report question of a freshly drawn menu (no level prompt below it yet).
    if (shown.Text(11, 31, 19) == "ENTER YOUR CHOICE: " && shown.Text(13, 27, 8) == "        " &&
        ++menus == 2)
      open_at_menu = shop.s.files.File(DataFiles::kInventory).IsOpen() ||
                     shop.s.files.File(DataFiles::kIndex).IsOpen() ||
                     shop.s.files.File(DataFiles::kClients).IsOpen();
  };
  shop.display.poll_keys[2] = "S";  // a stopped report too
  shop.Type({"R", "D", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(menus, 2);
  EXPECT_FALSE(open_at_menu);
  EXPECT_GE(shop.fakes.printer.jobs_, 1);  // the print job was ended
}

TEST(ReportMenu, NoDataFileIsWritten) {
  ReportShop shop("7");
  const char* files[] = {"VRN.DAT", "VRN.ISM", "VRN.CLI", "VRN.CMP", "VRN.CLR"};
  std::vector<std::string> before;
  for (auto f : files) before.push_back(shop.dir.Read(f));
  shop.Type({"C", "D", F(4), kEnter, "C", "D", F(3), kEnter, kEnter,
             "F", "D", F(4), kEnter, "F", "D", F(3), kEnter, kEnter,
             "I", "D", F(4), "Y", "Y", "I", "D", F(3), kEnter,
             "L", "D", F(4), "0", kEnter, "Y", "L", "D", F(3), "0", kEnter, kEnter,
             "R", "D", F(4), kEnter, "R", "D", F(3), kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  for (size_t i = 0; i < std::size(files); ++i) EXPECT_EQ(shop.dir.Read(files[i]), before[i]) << files[i];
}

// The whole program through the common start-up, error screen and leaving.
class ReportProgram : public ::testing::Test {
 protected:
  ReportShop shop;
  int Run() {
    try {
      return RunReportProgram(shop.s, shop.st);
    } catch (const vrn::testing::MainSystemStarted&) {
      return -1;  // left through the main system program
    }
  }
  // The error line of the error screen as shown while it waited.
  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    for (const auto& w : shop.waits)
      if (w.Text(1, 1, 15) == "Dangerous error") lines.push_back(Trimmed(w.RowText(1)));
    return lines;
  }
};

TEST_F(ReportProgram, LeavingStartsTheMainSystem) {
  shop.Type({F(1)});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(shop.fakes.programs.main_starts, 1);
  EXPECT_EQ(Trimmed(shop.s.scr.RowText(1)), "EXITING...");
}

TEST_F(ReportProgram, RefusesWithoutTheColourFile) {
  std::remove("VRN.CLR");
  shop.Type({"x"});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(shop.fakes.programs.main_starts, 0);
  EXPECT_EQ(Trimmed(shop.s.scr.RowText(1)), "REPORT PROGRAM  MUST BE ENTERED VIA MAIN VRN SYSTEM.");
}

TEST_F(ReportProgram, MissingTotalsFileLeavesTheCompanyNameEmpty) {
  std::remove("VRN.CMP");
  shop.Type({"C", "S", F(4), "Z", kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(shop.PrintedLines().front(), "\x0f  CATALOG REPORT  03-15-2024  14:30:05");
}

TEST_F(ReportProgram, ShortTotalsFileKeepsWhatWasRead) {
  shop.dir.Write("VRN.CMP", "SHORT SHOP\r\n1 ROAD\r\n");
  shop.Type({"R", "S", F(4), "Z", kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(ErrorLines().empty());
  EXPECT_EQ(shop.PrintedLines().front(), "\x0fSHORT SHOP   REORDER REPORT    03-15-2024   14:30:05");
}

TEST_F(ReportProgram, PrinterNotReadyShowsTheErrorScreenThenTheMenu) {
  shop.fakes.printer.fail_on_write = 1;
  // The error screen waits for ENTER; the menu follows and F1 leaves.
  shop.Type({"F", "D", F(4), kEnter, kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  std::vector<std::string> expected = {ErrorLine(int(FailureKind::kDeviceNotReady), kStepMasterPrint)};
  EXPECT_EQ(ErrorLines(), expected);
  EXPECT_EQ(shop.waits.back().Text(11, 31, 19), "ENTER YOUR CHOICE: ");
}

TEST_F(ReportProgram, PrinterFailingInTheMiddleIsNotResumed) {
  shop.fakes.printer.fail_on_write = 6;  // after the title, heading and rule lines
  shop.Type({"C", "D", F(4), kEnter, kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  ASSERT_EQ(ErrorLines().size(), 1u);
  EXPECT_EQ(shop.fakes.printer.bytes.find("\x12\x0c"), std::string::npos);
  EXPECT_EQ(shop.fakes.programs.main_starts, 1);
}

TEST_F(ReportProgram, CompanyReportWithoutTheTotalsFileIsAnError) {
  shop.Type({"I", "D", F(3)});
  shop.display.on_key = [&](const Screen& shown, const std::string&) {
    shop.waits.push_back(shown);
    std::remove("VRN.CMP");  // gone after the program read it at start
  };
  shop.Type({kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  std::vector<std::string> expected = {ErrorLine(int(FailureKind::kFileNotFound), kStepCompanyScreen)};
  EXPECT_EQ(ErrorLines(), expected);
}

TEST_F(ReportProgram, IndexEntryOfRecordZeroIsABadRecordNumber) {
  InventoryIndexEntry e;
  e.IndexKey = Stock("A100");
  e.IndexRecNo = "";
  shop.dir.Write("VRN.ISM", e.Encode());
  shop.Type({"C", "D", F(4), kEnter, kEnter, F(1)});
  EXPECT_EQ(Run(), -1);
  std::vector<std::string> expected = {ErrorLine(int(FailureKind::kBadRecordNumber), kStepCatalogPrint)};
  EXPECT_EQ(ErrorLines(), expected);
}

// Sixty items of department A, all due for reorder, whose index entry 51 points at record 0.
void WriteSixtyItemsWithABadEntry(ReportShop& shop) {
  std::vector<ShopItem> items;
  for (int i = 0; i < 60; ++i) {
    ShopItem it = StandardItems()[0];
    it.StockNo = "S" + std::to_string(1000 + i);
    it.QtyOnHand = " 1";
    items.push_back(it);
  }
  shop.WriteItems(items);
  std::string ism = shop.dir.Read("VRN.ISM");
  InventoryIndexEntry bad;
  bad.IndexKey = Stock("S1050");
  bad.IndexRecNo = "";
  ism.replace(50 * InventoryIndexEntry::kLength, InventoryIndexEntry::kLength, bad.Encode());
  shop.dir.Write("VRN.ISM", ism);
}

size_t LineEnds(const std::string& bytes) {
  size_t n = 0;
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++n;
  return n;
}

TEST_F(ReportProgram, APrintedReportThatFailsPartWayKeepsWhatItListed) {
  struct Case {
    const char* why;                // the fault the row guards
    std::vector<std::string> keys;  // up to the report's start; ENTER at the error screen and F1 follow
    int step;                       // the location on the error line
    size_t line_ends;               // lines on paper when the error screen shows
    std::string last;               // the stock number or client of the last record listed
    bool read_fault = false;        // the 4th read of a client record fails (else the bad index entry)
  };
  const Case cases[] = {
      // The lines of records 1 to 50 were held for a block write and thrown away by the error.
      {"catalog: the 50 listed items reach the paper", Keys({"C", "S", F(4), kEnter}), kStepCatalogPrint,
       4 + 50, "S1049"},
      {"inventory master: 3 lines each of the 50 listed items", Keys({"F", "D", F(4), kEnter}),
       kStepMasterPrint, 5 + 3 * 50, "S1049"},
      {"reorder report: the 50 items due", Keys({"R", "D", F(4), kEnter}), kStepReorderPrint, 4 + 50,
       "S1049"},
      {"client list: the clients before the one that could not be read",
       Keys({"L", "D", F(4), "0", kEnter, "N"}), kStepClientPrint, 3, "ADAMS FARM", true},
  };
  for (const Case& c : cases) {
    ReportShop shop;
    WriteSixtyItemsWithABadEntry(shop);
    std::string on_paper;  // the printer's bytes when the error screen shows
    shop.display.on_key = [&](const Screen& shown, const std::string& next) {
      if (shown.Text(1, 1, 15) == "Dangerous error") {
        on_paper = shop.fakes.printer.bytes;
        shop.waits.push_back(shown);
      }
      // The client file is open and its count known once the label question is answered.
      if (c.read_fault && next == "N") faults::Arm(FileOp::kRead, 4, FailureKind::kDeviceIo);
    };
    shop.display.Add(c.keys);
    shop.Type({kEnter, F(1)});
    try {
      RunReportProgram(shop.s, shop.st);
    } catch (const vrn::testing::MainSystemStarted&) {
    }
    faults::Disarm();
    ASSERT_EQ(shop.waits.size(), 1u) << c.why;
    EXPECT_EQ(LineEnds(on_paper), c.line_ends) << c.why;
    std::vector<std::string> lines = vrn::testing::Lines(on_paper);
    std::string last_listed;
    for (const auto& l : lines)
      if (l.rfind(c.last.substr(0, 1), 0) == 0 || l.rfind("\x0f" + c.last.substr(0, 1), 0) == 0) last_listed = l;
    EXPECT_NE(last_listed.find(c.last), std::string::npos) << c.why << "\n" << on_paper;
    EXPECT_EQ(on_paper.find("\x12\x0c"), std::string::npos) << c.why << ": a failed report is not finished";
  }
}

TEST(ReportSlowPrinter, ListedLinesAreOnPaperBeforeTheNextRecord) {
  // A printer slow to take bytes gets every line of a record before the keyboard is looked at
  // for the next one: the stop key and the progress line keep in step with the paper.
  struct Case {
    const char* why;
    std::vector<std::string> keys;
    std::vector<size_t> line_ends;  // on paper at each look between records
  };
  const Case cases[] = {
      {"catalog lines were held up to 64 KB ahead of the paper", Keys({"C", "S", F(4), kEnter, F(1)}),
       {4, 5, 6, 7, 8, 9}},
      // Three lines an item; the blank stock number, first in the index, is no item on paper.
      {"inventory master lines were held", Keys({"F", "D", F(4), kEnter, F(1)}), {5, 5, 8, 11, 14, 17}},
      {"client list lines were held", Keys({"L", "D", F(4), "0", kEnter, "N", F(1)}), {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    ReportShop shop;
    shop.fakes.printer.slow = true;
    std::vector<size_t> at_look;  // line ends on paper at each look between records
    shop.display.on_poll = [&](int, const Screen&) { at_look.push_back(LineEnds(shop.fakes.printer.bytes)); };
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.RunMenu()) << c.why;
    EXPECT_EQ(at_look, c.line_ends) << c.why;
  }
}

TEST(ReportSlowPrinter, TheScreenIsShownBeforeAWriteThatMayWait) {
  // A printer that keeps the program waiting (a FIFO, an offline device) found the menu on the
  // terminal instead of the progress line.
  struct Case {
    std::vector<std::string> keys;
    int row, col;
    const char* shown;  // the progress text on the screen at the first write
  };
  const Case cases[] = {
      {Keys({"I", "D", F(4), F(1), F(1)}), 10, 25, "PRINTING COMPANY INFORMATION..."},
      {Keys({"C", "D", F(4), kEnter, F(1)}), 10, 20, "PRINTING INVENTORY # "},
      {Keys({"F", "S", F(4), kEnter, F(1)}), 10, 20, "PRINTING INVENTORY # "},
      {Keys({"R", "D", F(4), kEnter, F(1)}), 10, 27, "NOW PRINTING INVENTORY #: "},
      {Keys({"L", "D", F(4), "0", kEnter, "Y", F(1)}), 11, 29, "NOW PRINTING CLIENT # "},
  };
  for (const Case& c : cases) {
    ReportShop shop;
    shop.st.RefreshMs = 60000;  // the listing's own showings do not bring the screen up to date
    shop.fakes.printer.slow = true;
    std::vector<std::string> at_write;  // the progress text as shown at each write
    shop.fakes.printer.on_write = [&](std::string_view) {
      at_write.push_back(shop.display.LastShown().Text(c.row, c.col, int(std::string_view(c.shown).size())));
    };
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.RunMenu()) << c.shown;
    ASSERT_FALSE(at_write.empty()) << c.shown;
    for (const auto& t : at_write) EXPECT_EQ(t, c.shown);
  }
}

TEST(ReportPacing, ScreenShownLessOftenThanTheKeyboardIsRead) {
  // A listing of 200 items with the screen shown at most once a minute: the keyboard is still
  // read before every record, and a stop key at record 150 still ends the listing there.
  ReportShop shop;
  std::vector<ShopItem> many;
  for (int i = 0; i < 200; ++i) {
    ShopItem it = StandardItems()[0];
    it.StockNo = "S" + std::to_string(1000 + i);
    many.push_back(it);
  }
  shop.WriteItems(many);
  shop.st.RefreshMs = 60000;
  int refreshes_at_first = -1, refreshes_at_last = -1;
  shop.display.on_poll = [&](int n, const Screen&) {
    if (n == 1) refreshes_at_first = shop.display.Refreshes();
    refreshes_at_last = shop.display.Refreshes();
  };
  shop.display.poll_keys[150] = "S";
  shop.Type({"C", "S", F(4), kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.display.polls, 150);
  EXPECT_EQ(refreshes_at_last, refreshes_at_first);  // shown once, at the first look
  std::vector<std::string> lines = shop.PrintedLines();
  ASSERT_EQ(lines.size(), 4u + 150u + 1u);
  EXPECT_EQ(lines[153].substr(0, 5), "S1149");
}

}  // namespace
}  // namespace vrn::report::testing
