// Frames, centred and right-aligned labels, the ENTER wait, the one-key reader and the error
// screen, checked on the cell buffer: the full-width frames of the programs' screens, the
// half-to-even centring, and the keys each wait refuses.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "tests/toolkit/rig.h"
#include "toolkit/screens.h"

namespace vrn::testing {
namespace {

// A double frame over rows 1 to 3 and the full width: 78 double lines between the corners, sides
// in columns 1 and 80, the inside untouched, nothing scrolled by the last column.
TEST(DrawBox, DoubleFrameFullWidth) {
  Rig rig;
  rig.scr().PrintAt(2, 2, "INSIDE");
  rig.scr().PrintAt(4, 1, "BELOW");
  DrawBox(rig.s, 1, 1, 3, 80, 1);
  EXPECT_EQ(Cells(rig.scr(), 1, 1, 80), Repeat(1, 201) + Repeat(78, 205) + Repeat(1, 187));
  EXPECT_EQ(Cells(rig.scr(), 3, 1, 80), Repeat(1, 200) + Repeat(78, 205) + Repeat(1, 188));
  EXPECT_EQ(rig.scr().CharAt(2, 1), 186);
  EXPECT_EQ(rig.scr().CharAt(2, 80), 186);
  EXPECT_EQ(Cells(rig.scr(), 2, 2, 6), "INSIDE");
  EXPECT_EQ(Cells(rig.scr(), 4, 1, 5), "BELOW");
}

// The shaded frame over rows 22 to 24: full rows of 177 top and bottom, row 23 only at its ends.
// The bottom line ends in row 24, column 80, the last cell of the window, without scrolling it.
TEST(DrawBox, ShadedFrameAtBottomOfWindow) {
  Rig rig;
  rig.scr().PrintAt(1, 1, "TOP ROW");
  DrawBox(rig.s, 22, 1, 24, 80, 3);
  EXPECT_EQ(Cells(rig.scr(), 22, 1, 80), Repeat(80, 177));
  EXPECT_EQ(Cells(rig.scr(), 24, 1, 80), Repeat(80, 177));
  EXPECT_EQ(Cells(rig.scr(), 23, 1, 80), Repeat(1, 177) + Repeat(78, ' ') + Repeat(1, 177));
  EXPECT_EQ(Cells(rig.scr(), 1, 1, 7), "TOP ROW");
}

// Each style's characters on a small frame, drawn in the colours in force.
TEST(DrawBox, StylesCharactersAndColours) {
  struct StyleCase {
    int style;
    std::string top, side, bottom;
  };
  const StyleCase cases[] = {
      {1, Repeat(1, 201) + Repeat(3, 205) + Repeat(1, 187), Repeat(1, 186), Repeat(1, 200) + Repeat(3, 205) + Repeat(1, 188)},
      {2, Repeat(1, 218) + Repeat(3, 196) + Repeat(1, 191), Repeat(1, 179), Repeat(1, 192) + Repeat(3, 196) + Repeat(1, 217)},
      {3, Repeat(5, 177), Repeat(1, 177), Repeat(5, 177)},
      {4, Repeat(5, 219), Repeat(1, 219), Repeat(5, 219)},
      {9, Repeat(5, 219), Repeat(1, 219), Repeat(5, 219)},  // any other value is solid
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.scr().SetColor(14, 2);
    DrawBox(rig.s, 5, 10, 8, 14, c.style);
    EXPECT_EQ(Cells(rig.scr(), 5, 10, 5), c.top) << "style " << c.style;
    for (int row : {6, 7}) {
      EXPECT_EQ(Cells(rig.scr(), row, 10, 1), c.side) << "style " << c.style;
      EXPECT_EQ(Cells(rig.scr(), row, 14, 1), c.side) << "style " << c.style;
      EXPECT_EQ(Cells(rig.scr(), row, 11, 3), "   ") << "style " << c.style;
    }
    EXPECT_EQ(Cells(rig.scr(), 8, 10, 5), c.bottom) << "style " << c.style;
    EXPECT_TRUE(Coloured(rig.scr(), 5, 10, 5, 14, 2));
  }
}

// Two columns wide, two rows high: corners only, no edge or side characters.
TEST(DrawBox, SmallestFrame) {
  Rig rig;
  DrawBox(rig.s, 1, 1, 2, 2, 1);
  EXPECT_EQ(Cells(rig.scr(), 1, 1, 3), Repeat(1, 201) + Repeat(1, 187) + " ");
  EXPECT_EQ(Cells(rig.scr(), 2, 1, 3), Repeat(1, 200) + Repeat(1, 188) + " ");
}

// CenterText starts at 40 - length / 2 with a half going to the even neighbour.
TEST(CenterText, HalfToEven) {
  struct CenterCase {
    size_t length;
    int column;
  };
  const CenterCase cases[] = {
      {45, 18},  // 22.5 -> 22: also the monitor question
      {24, 28},  // exact
      {35, 22},  // 17.5 -> 18: the menu title
      {46, 17},
      {1, 40},   // 0.5 -> 0
      {3, 38},   // 1.5 -> 2
      {0, 40},
      {80, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CenterColumn(c.length), c.column) << c.length;

  // A full-width text starts in column 1 and fills the row exactly, nothing wrapped.
  {
    Rig rig;
    std::string full(80, 'W');
    CenterText(rig.s, 5, full);
    EXPECT_EQ(rig.scr().RowText(5), full);
    EXPECT_EQ(rig.scr().CharAt(6, 1), ' ');
  }

  Rig rig;
  std::string text(45, 'A');
  CenterText(rig.s, 12, text);
  EXPECT_EQ(rig.scr().CharAt(12, 17), ' ');
  EXPECT_EQ(Cells(rig.scr(), 12, 18, 45), text);
  EXPECT_EQ(rig.scr().CharAt(12, 63), ' ');
}

// RightLabel ends its label in column 39.
TEST(RightLabel, EndsInColumn39) {
  Rig rig;
  RightLabel(rig.s, 6, "AMOUNT PAID: ");
  EXPECT_EQ(Cells(rig.scr(), 6, 27, 13), "AMOUNT PAID: ");
  EXPECT_EQ(rig.scr().CharAt(6, 26), ' ');
  EXPECT_EQ(rig.scr().CharAt(6, 40), ' ');
}

// PressEnter: its line on row 24 in the field colours; keys other than ENTER sound the bell;
// it returns in the normal colours with the line still shown.
TEST(PressEnter, WaitsForEnterOnly) {
  Rig rig(Keys({"x", F(1), " ", kEnter}));
  rig.s.colors.SetColour();
  PressEnter(rig.s);
  EXPECT_EQ(rig.scr().Bells(), 3);
  EXPECT_EQ(Cells(rig.scr(), 24, 29, 24), "Press ENTER to continue.");
  EXPECT_TRUE(Coloured(rig.scr(), 24, 29, 24, 7, 4));
  EXPECT_EQ(rig.scr().Fg(), 11);
  EXPECT_EQ(rig.scr().Bg(), 1);
  EXPECT_EQ(rig.display.KeysLeft(), 0u);
}

// GetKey takes blank to "z" and refuses ENTER, Escape, function and arrow keys and characters
// above "z"; letters come back in upper case.
TEST(GetKey, RefusedAndAcceptedKeys) {
  struct KeyCase {
    std::vector<std::string> keys;
    char got;
    int bells;
  };
  const KeyCase cases[] = {
      {Keys({kEnter, "q"}), 'Q', 1},
      {Keys({"\x1b", F(1), Ext(key::kUp), "{", "\x81", "7"}), '7', 5},
      {Keys({" "}), ' ', 0},
      {Keys({"z"}), 'Z', 0},
      {Keys({"`"}), '`', 0},
  };
  for (const auto& c : cases) {
    Rig rig(c.keys);
    EXPECT_EQ(GetKey(rig.s), c.got);
    EXPECT_EQ(rig.scr().Bells(), c.bells);
    EXPECT_EQ(rig.display.KeysLeft(), 0u);
  }
}

TEST(ErrorScreen, TextsAndWholeScreen) {
  TempShopDir dir;
  ScriptedDisplay display(Keys({"x", kEnter}));
  Console con(display);
  FakeDevices fake;
  Session s(con, fake.devices());
  s.scr.SetWindow(4, 22);  // a list was scrolling in a band
  SetStep(310);
  ErrorScreen(s, Failure(FailureKind::kDeviceNotReady, "printer"));
  const Screen& scr = s.scr;
  EXPECT_EQ(Trimmed(scr.RowText(1)), "Dangerous error 25  in 310 .");
  EXPECT_EQ(Trimmed(scr.RowText(2)), "");
  EXPECT_EQ(Trimmed(scr.RowText(3)), "Perhaps the program isn't installed correctly.  It could be that");
  EXPECT_EQ(Trimmed(scr.RowText(6)), "Please call tech support for assistance.");
  EXPECT_EQ(Trimmed(scr.RowText(7)), "");
  EXPECT_EQ(Trimmed(scr.RowText(8)), "PRINTER NOT READY");  // the kind in words
  EXPECT_EQ(scr.Text(24, 29, 24), "Press ENTER to continue.");
  EXPECT_EQ(scr.WindowTop(), 1);
  EXPECT_EQ(scr.WindowBottom(), 25);
  EXPECT_EQ(scr.Bells(), 3 + 1);  // three for the error, one for the "x" refused at the wait
  EXPECT_EQ(display.KeysLeft(), 0u);
}

// The kind in words tells a full disk from a printer that is not ready.
TEST(ErrorScreen, KindInWords) {
  const std::pair<FailureKind, const char*> cases[] = {
      {FailureKind::kDiskFull, "DISK FULL"},
      {FailureKind::kFileNotFound, "FILE NOT FOUND"},
      {FailureKind::kBadRecordNumber, "BAD RECORD NUMBER"},
      {FailureKind::kInputPastEnd, "FILE TOO SHORT"},
  };
  for (const auto& [kind, words] : cases) {
    TempShopDir dir;
    ScriptedDisplay display(Keys({kEnter}));
    Console con(display);
    FakeDevices fake;
    Session s(con, fake.devices());
    ErrorScreen(s, Failure(kind, "x"));
    EXPECT_EQ(Trimmed(s.scr.RowText(8)), words);
  }
}

}  // namespace
}  // namespace vrn::testing
