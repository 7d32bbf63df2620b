// The colour file answer and colours.
#include <gtest/gtest.h>

#include "platform/testing/fakes.h"
#include "toolkit/colors.h"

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
    ProgramValues s(con, fake.devices());
    EXPECT_EQ(ReadColorFile(s), c.answer) << (c.content ? c.content : "(missing)");
    EXPECT_EQ(s.ColorAnswer, c.answer);
    EXPECT_EQ(s.colors.NormalFg, c.normal_fg);
  }
}

}  // namespace
}  // namespace vrn
