// The cell buffer's edge cases (column 80, the text window, clearing, colours and blink) and the
// test backend: a small screen driven through a Console on the scripted display, its dump
// compared with the text it must show.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/testing/fakes.h"
#include "tests/platform/probe_screen.h"

namespace vrn {
namespace {

// Fills every row with its own letter (row 1 "A...", row 2 "B...") so moves show.
void FillRows(Screen& s) {
  s.SetWindow(1, 25);
  for (int r = 1; r <= 25; ++r) s.PrintAt(r, 1, std::string(80, char('A' + r - 1)));
  s.ResetWindow();
}

std::string Row(char c) { return std::string(80, c); }
const std::string kBlank(80, ' ');

TEST(ScreenBuffer, WritingColumn80OfLastWindowRowDoesNotScroll) {
  Screen s;
  FillRows(s);
  s.PrintAt(24, 1, Row('x'));
  EXPECT_EQ(s.RowText(23), Row('W'));  // nothing moved up
  EXPECT_EQ(s.RowText(24), Row('x'));
  EXPECT_EQ(s.Row(), 24);
  s.Print("y");  // only the next character wraps, and that scrolls the window
  EXPECT_EQ(s.RowText(23), Row('x'));
  EXPECT_EQ(s.RowText(24), "y" + std::string(79, ' '));
  EXPECT_EQ(s.RowText(25), Row('Y'));  // row 25 is outside the window
}

TEST(ScreenBuffer, BottomRightCellWritesWithoutScrolling) {
  Screen s;
  FillRows(s);
  s.PrintAt(25, 80, "Z");
  EXPECT_EQ(s.CharAt(25, 80), 'Z');
  EXPECT_EQ(s.RowText(1), Row('A'));
  EXPECT_EQ(s.RowText(24), Row('X'));
}

TEST(ScreenBuffer, WindowScrollsOnlyItsRows) {
  Screen s;
  FillRows(s);
  s.SetWindow(13, 21);
  EXPECT_EQ(s.Row(), 13);
  s.Locate(21, 1);
  s.PrintLine("NEW");
  EXPECT_EQ(s.RowText(12), Row('L'));  // above the window: untouched
  EXPECT_EQ(s.RowText(13), Row('N'));  // row 14's text moved up
  EXPECT_EQ(s.Text(20, 1, 4), "NEW" + std::string(1, 'U'));
  EXPECT_EQ(s.RowText(21), kBlank);
  EXPECT_EQ(s.RowText(22), Row('V'));  // below the window: untouched
  EXPECT_EQ(s.Row(), 21);
  EXPECT_EQ(s.Col(), 1);
}

TEST(ScreenBuffer, LongTextWrapsAndScrollsInsideWindow) {
  Screen s;
  FillRows(s);
  s.SetWindow(4, 5);
  s.Locate(5, 75);
  s.Print("1234567890");  // 6 characters fit, 4 wrap onto a fresh last row
  EXPECT_EQ(s.RowText(3), Row('C'));
  EXPECT_EQ(s.Text(4, 75, 6), "123456");
  EXPECT_EQ(s.RowText(5), "7890" + std::string(76, ' '));
  EXPECT_EQ(s.RowText(6), Row('F'));
}

TEST(ScreenBuffer, ClearClearsOnlyTheWindowInTheCurrentBackground) {
  Screen s;
  FillRows(s);
  s.SetWindow(4, 22);
  s.SetColor(11, 1);
  s.Clear();
  EXPECT_EQ(s.RowText(3), Row('C'));
  EXPECT_EQ(s.RowText(23), Row('W'));
  for (int r = 4; r <= 22; ++r) EXPECT_EQ(s.RowText(r), kBlank) << "row " << r;
  EXPECT_EQ(s.At(10, 40).bg, 1);
  EXPECT_EQ(s.Row(), 4);
  EXPECT_EQ(s.Col(), 1);
}

TEST(ScreenBuffer, ClearRowLeavesCursor) {
  Screen s;
  FillRows(s);
  s.Locate(3, 7);
  s.ClearRow(25);
  EXPECT_EQ(s.RowText(25), kBlank);
  EXPECT_EQ(s.RowText(24), Row('X'));
  EXPECT_EQ(s.Row(), 3);
  EXPECT_EQ(s.Col(), 7);
}

TEST(ScreenBuffer, BlinkingColourIsForegroundPlusSixteen) {
  Screen s;
  s.SetColor(23, 9);  // blinking light grey; background 9 uses its low three bits
  s.PrintAt(1, 1, "B");
  EXPECT_EQ(s.At(1, 1), (Cell{'B', 7, 1, true}));
  s.SetColor(15, 0);
  s.PrintAt(1, 2, "N");
  EXPECT_EQ(s.At(1, 2), (Cell{'N', 15, 0, false}));
}

TEST(ScreenBuffer, LocateOutsideIsClamped) {
  Screen s;
  s.Locate(0, 200);
  EXPECT_EQ(s.Row(), 1);
  EXPECT_EQ(s.Col(), 80);
  s.Locate(99, -3);
  EXPECT_EQ(s.Row(), 25);
  EXPECT_EQ(s.Col(), 1);
}

// The test backend: a screen drawn through the Console and the scripted display is what the
// test sees at the key, characters as UTF-8 and trailing blanks left off.
TEST(ScriptedBackend, DrawsASmallScreenAndDumpsIt) {
  testing::ScriptedDisplay display(testing::Keys({"q"}));
  Console console(display);
  Screen& s = console.screen();
  s.PrintAt(1, 1, "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xbb");
  s.PrintAt(2, 1, "\xba TOTAL\xba");
  s.PrintAt(3, 1, "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xbc");
  s.PrintAt(4, 3, "\xb0\xb1\xb2\xdb 12\x9c 5\xf8");
  s.SetColor(0, 7);
  s.PrintAt(25, 71, "F1 EXIT  ");
  EXPECT_EQ(console.WaitKey(), "q");
  std::string expected =
      "╔══════╗\n"
      "║ TOTAL║\n"
      "╚══════╝\n"
      "  ░▒▓█ 12£ 5°\n" +
      std::string(20, '\n') + std::string(70, ' ') + "F1 EXIT\n";
  EXPECT_EQ(display.LastShown().Dump(), expected);
  EXPECT_EQ(display.LastShown().At(25, 71), (Cell{'F', 0, 7, false}));
  EXPECT_EQ(display.Refreshes(), 1);
}

// The probe screen that the terminal test compares with tmux, checked here against a few of its
// rows as text, so that a fault in drawing it does not pass in both places at once.
TEST(ScriptedBackend, ProbeScreenRows) {
  Screen s;
  probe::DrawProbeScreen(s);
  std::string dump = s.Dump();
  EXPECT_EQ(dump.substr(0, dump.find('\n')),
            std::string(29, ' ') + " TERMINAL PROBE");
  EXPECT_NE(dump.find("╔══════"), std::string::npos);
  EXPECT_NE(dump.find("░▒▓█▄▌▐▀ │┤╡"), std::string::npos);
  EXPECT_EQ(s.CharAt(25, 80), 'Z');
  EXPECT_EQ(s.Row(), probe::kCursorRow);
  EXPECT_EQ(s.Col(), probe::kCursorCol);
}

}  // namespace
}  // namespace vrn
