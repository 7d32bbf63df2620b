// The layaway menu drawn cell by cell, its keys, the instructions through the pager, and the
// program's own start and end (company file check, monitor question, leaving).
#include <unistd.h>

#include <cstring>

#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

std::string Repeat(int ch, int n) { return std::string(size_t(n), char(ch)); }

TEST(Menu, DrawnExactly) {
  LayawayShop shop;
  shop.Type({"Q"});
  ASSERT_TRUE(shop.Run());
  ASSERT_FALSE(shop.display.shown.empty());
  const Screen& m = shop.display.shown[0];
  // Frames: double over rows 1 to 3, single over 4 to 22, shaded over 22 to 24.
  EXPECT_EQ(m.RowText(1), char(201) + Repeat(205, 78) + char(187));
  EXPECT_EQ(m.RowText(3), char(200) + Repeat(205, 78) + char(188));
  EXPECT_EQ(m.RowText(4), char(218) + Repeat(196, 78) + char(191));
  EXPECT_EQ(m.RowText(22), Repeat(177, 80));
  EXPECT_EQ(m.RowText(23), char(177) + Repeat(' ', 78) + char(177));
  EXPECT_EQ(m.RowText(24), Repeat(177, 80));
  EXPECT_EQ(m.Text(2, 26, 27), "ZOVARIC LAYAWAY SYSTEM vH.3");
  EXPECT_EQ(m.CharAt(2, 1), 186);
  EXPECT_EQ(m.CharAt(2, 80), 186);
  // Key frames and letters, and the texts beside them.
  struct Item {
    int row, col;  // top left of the key frame
    const char* key;
    const char* text;
  };
  const Item items[] = {{5, 3, " M ", " MANUAL LAYAWAY ENTRY "},
                        {8, 3, " E ", " ENTER LAYAWAY INFO (TICKET)"},
                        {11, 3, " D ", " DELETE LAYAWAY "},
                        {14, 3, " V ", " VIEW LAYAWAYS "},
                        {5, 40, " P ", " PRINT LAYAWAY STATUS "},
                        {14, 40, " ! ", " INSTRUCTIONS"},
                        {18, 40, " Q ", " Quit "}};
  for (const Item& it : items) {
    SCOPED_TRACE(it.text);
    EXPECT_EQ(m.Text(it.row, it.col, 5), char(201) + Repeat(205, 3) + char(187));
    EXPECT_EQ(m.Text(it.row + 1, it.col, 5), char(186) + std::string(it.key) + char(186));
    EXPECT_EQ(m.Text(it.row + 2, it.col, 5), char(200) + Repeat(205, 3) + char(188));
    EXPECT_EQ(m.Text(it.row + 1, it.col + 6, int(strlen(it.text))), it.text);
    const Cell& letter = m.At(it.row + 1, it.col + 2);
    EXPECT_EQ(letter.fg, 7);  // normal colours
    EXPECT_EQ(letter.bg, 0);
    const Cell& text = m.At(it.row + 1, it.col + 6);
    EXPECT_EQ(text.fg, 0);  // field colours
    EXPECT_EQ(text.bg, 7);
  }
  EXPECT_EQ(m.Text(6, 9 + 22, 1), " ") << "nothing after the text";
}

TEST(Menu, ColourShopUsesTheColourValues) {
  LayawayShop shop("Y");
  shop.Type({"Q"});
  ASSERT_TRUE(shop.Run());
  const Screen& m = shop.display.shown[0];
  EXPECT_EQ(m.At(6, 5).fg, 11);
  EXPECT_EQ(m.At(6, 5).bg, 1);
  EXPECT_EQ(m.At(6, 9).fg, 7);
  EXPECT_EQ(m.At(6, 9).bg, 4);
}

TEST(Menu, OtherKeysRingTheBellWithoutRedrawing) {
  LayawayShop shop;
  shop.Type({"X", "1", "e", F(1), "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.s.scr.Bells(), 2);
  ASSERT_GE(shop.display.shown.size(), 3u);
  // A lower-case "e" starts the payment entry.
  EXPECT_EQ(shop.display.shown[3].Text(2, 34, 13), "ENTER LAYAWAY");
  EXPECT_EQ(shop.fakes.programs.main_starts, 1) << "Q leaves through the main system program";
}

// Records each pager run with the screen's colours and whether the screen was cleared.
struct PagerSpy : Programs {
  explicit PagerSpy(Session& session) : s(session) {}
  void StartMainSystem() override { throw vrn::testing::MainSystemStarted(); }
  void ExecSibling(const std::string&) override {}
  bool RunPager(const std::string& file) override {
    files.push_back(file);
    colours.push_back({s.scr.Fg(), s.scr.Bg()});
    blank = blank && Trimmed(s.scr.RowText(1)).empty() && Trimmed(s.scr.RowText(6)).empty();
    return works;
  }
  Session& s;
  std::vector<std::string> files;
  std::vector<std::pair<int, int>> colours;
  bool blank = true;
  bool works = true;
};

// The two instruction files of a shop.
void WriteInstructionFiles(const LayawayShop& shop) {
  shop.dir.Write("INSTRUCT.DOC", "HOW TO\r\n");
  shop.dir.Write("LAYAWAY.DOC", "WHAT IS\r\n");
}

TEST(Menu, InstructionsRunThePagerOnBothFilesInLightGreyOnBlack) {
  LayawayShop shop("Y");
  WriteInstructionFiles(shop);
  PagerSpy spy(shop.s);
  shop.s.dev.programs = &spy;
  shop.Type({"!", "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(spy.files, (std::vector<std::string>{"INSTRUCT.DOC", "LAYAWAY.DOC"}));
  EXPECT_EQ(spy.colours, (std::vector<std::pair<int, int>>{{7, 0}, {7, 0}}));
  EXPECT_TRUE(spy.blank);
  EXPECT_EQ(shop.display.shown.size(), 2u) << "the menu follows at once";
}

TEST(Menu, InstructionsThroughTheRecordingStarter) {
  LayawayShop shop;
  WriteInstructionFiles(shop);
  shop.Type({"!", "!", "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.fakes.programs.pager_files,
            (std::vector<std::string>{"INSTRUCT.DOC", "LAYAWAY.DOC", "INSTRUCT.DOC", "LAYAWAY.DOC"}));
}

TEST(Menu, PagerThatCannotRunIsToldAndTheMenuFollowsEnter) {
  LayawayShop shop;
  WriteInstructionFiles(shop);
  shop.fakes.programs.pager_works = false;
  shop.Type({"!", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* told = shop.display.ShownWith("THE INSTRUCTIONS COULD NOT BE SHOWN");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(told->Text(24, 29, 24), "Press ENTER to continue.");
}

// A missing instruction file is named; the pager is not started on it (it would only fail and
// read as a pager that cannot run), and the file that is there is still shown.
TEST(Menu, MissingInstructionFileIsNamedAndNotPaged) {
  LayawayShop shop;
  shop.dir.Write("LAYAWAY.DOC", "WHAT IS\r\n");
  shop.Type({"!", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.fakes.programs.pager_files, (std::vector<std::string>{"LAYAWAY.DOC"}));
  const Screen* told = shop.display.ShownWith("NOT IN THIS DIRECTORY: INSTRUCT.DOC.");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(shop.display.ShownWith("THE PAGER PROGRAM DID NOT START"), nullptr);
}

TEST(Start, WithoutTheCompanyFileTheProgramRefusesAndMergesNothing) {
  LayawayShop shop;
  ASSERT_EQ(::unlink("VRN.CMP"), 0);
  shop.WritePending({{" 5", " 10", "03-01-2024"}});
  shop.Type({kEnter});
  ASSERT_TRUE(shop.Run());
  const Screen* told = shop.display.ShownWith("NEED TO CHECK YOUR COMPANY INFO IN MAIN VRN PROGRAM.");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(shop.fakes.programs.main_starts, 1);
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP").size(), 30u);
  EXPECT_FALSE(shop.Exists("LAYAWAY.DAT"));
}

TEST(Start, WithoutTheColourFileTheMonitorQuestionAndQuitBackToTheSystem) {
  for (const char* answer : {"q", "Q"}) {
    LayawayShop shop("");
    shop.WritePending({{" 5", " 10", "03-01-2024"}});
    shop.Type({"x", answer});
    ASSERT_TRUE(shop.Run());
    EXPECT_NE(shop.display.ShownWith("Enter monitor type:  C-color  M-mono   Q-quit"), nullptr);
    EXPECT_EQ(shop.fakes.programs.main_starts, 0) << "ends back to the operating system";
    EXPECT_EQ(shop.exit_code, 0);
    EXPECT_EQ(shop.s.scr.Bells(), 1);
    EXPECT_EQ(shop.Entries().size(), 1u) << "the merge came before the question";
  }
}

TEST(Start, MonochromeChosenThenQuitAtTheMenuEndsWithoutTheMainSystem) {
  LayawayShop shop("");
  shop.Type({"m", "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.fakes.programs.main_starts, 0);
  EXPECT_EQ(shop.exit_code, 0);
  ASSERT_EQ(shop.display.shown.size(), 2u);
  EXPECT_EQ(shop.display.shown[1].Text(2, 26, 27), "ZOVARIC LAYAWAY SYSTEM vH.3");
}

// A short "VRN.CMP" is refused at start and never written back: a payment would have rewritten it
// from the few lines read, blanking the shop's settings.
TEST(Start, AShortCompanyFileIsRefusedAndLeftAsItIs) {
  LayawayShop shop;
  const std::string short_file = "SHORT CO\r\n2 ROAD\r\nTOWN\r\n555\r\n";
  shop.dir.Write("VRN.CMP", short_file);
  shop.WriteClients({Layaway(" 1")});
  shop.WriteEntries({{" 1", " 10", "03-01-2024"}});
  shop.Type({kEnter});
  shop.Run();
  EXPECT_NE(shop.display.ShownWith("VRN.CMP IS SHORT: 4 OF ITS 456 LINES WERE READ."), nullptr);
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), short_file);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

}  // namespace
}  // namespace vrn::layaway::testing
