// The colour file answer and colours, and the error screen's text.
#include <gtest/gtest.h>

#include "platform/testing/fakes.h"
#include "vrninc/colors.h"

namespace vrn {
namespace {

using namespace vrn::testing;

struct ColorCase {
  const char* content;  // nullptr: no file
  const char* answer;
  int normal_fg;  // 11 colour, 7 monochrome
};

TEST(ColorFile, Answers) {
  const ColorCase cases[] = {
      {"Y\r\n", "Y", 11},  {"N\r\n", "N", 7},     {"y\r\n", "y", 7},  // lower case: runs, mono
      {"YES\r\n", "YES", 7}, {"  Y,X\r\n", "Y", 11},  // leading blanks skipped, comma ends
      {"", "", 7},         // empty file: reading fails
      {nullptr, "", 7},    // missing
  };
  for (const auto& c : cases) {
    TempShopDir dir;
    if (c.content) dir.Write("VRN.CLR", c.content);
    ScriptedDisplay display;
    Console con(display);
    FakeDevices fake;
    Session s(con, fake.devices());
    EXPECT_EQ(ReadColorFile(s), c.answer) << (c.content ? c.content : "(missing)");
    EXPECT_EQ(s.ColorAnswer, c.answer);
    EXPECT_EQ(s.colors.NormalFg, c.normal_fg);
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
  EXPECT_EQ(scr.Text(24, 29, 24), "Press ENTER to continue.");
  EXPECT_EQ(scr.WindowTop(), 1);
  EXPECT_EQ(scr.WindowBottom(), 25);
  EXPECT_EQ(scr.Bells(), 3 + 1);  // three for the error, one for the "x" refused at the wait
  EXPECT_EQ(display.KeysLeft(), 0u);
}

}  // namespace
}  // namespace vrn
