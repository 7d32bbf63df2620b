// The key decoder: each row feeds a sequence of terminal inputs (or quiet moments) with their
// times and lists the keys the program must receive, in order.
#include "platform/terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace vrn::term {
namespace {

// One step of a row: an input arriving at a time, or nothing arriving by a time (a tick).
struct Step {
  bool tick;        // true: no input came, the decoder is asked at `at`
  TermInput input;  // the input when tick is false
  int64_t at;       // milliseconds
};
Step Ch(int32_t c, int64_t at = 0) { return {false, {TermInput::kChar, c}, at}; }
Step Fn(int32_t code, int64_t at = 0) { return {false, {TermInput::kFunction, code}, at}; }
Step Quiet(int64_t at) { return {true, {TermInput::kChar, 0}, at}; }

std::string S(char c) { return std::string(1, c); }

struct DecodeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> keys;
};

std::vector<DecodeCase> Cases() {
  using key::Extended;
  using key::F;
  return {
      // Ordinary keys are one byte each.
      {"letter", {Ch('a')}, {"a"}},
      {"digit", {Ch('7')}, {"7"}},
      {"ctrl_c_is_a_key_not_a_signal", {Ch(3)}, {S(3)}},
      // Enter, Backspace, Escape in the PC's codes, however the terminal sends them.
      {"enter_cr", {Ch('\r')}, {S(13)}},
      {"enter_lf", {Ch('\n')}, {S(13)}},  // terminals that send line feed must not lose Enter
      {"enter_keypad", {Fn(KEY_ENTER)}, {S(13)}},
      {"backspace_del_byte", {Ch(127)}, {S(8)}},  // most terminals send 127 for Backspace
      {"backspace_key_code", {Fn(KEY_BACKSPACE)}, {S(8)}},
      {"backspace_ctrl_h", {Ch(8)}, {S(8)}},
      // Extended keys: a zero and the scan code.
      {"f1", {Fn(KEY_F(1))}, {F(1)}},
      {"f5", {Fn(KEY_F(5))}, {F(5)}},
      {"f10", {Fn(KEY_F(10))}, {F(10)}},
      {"up", {Fn(KEY_UP)}, {Extended(72)}},
      {"down", {Fn(KEY_DOWN)}, {Extended(80)}},
      {"left", {Fn(KEY_LEFT)}, {Extended(75)}},
      {"right", {Fn(KEY_RIGHT)}, {Extended(77)}},
      {"home", {Fn(KEY_HOME)}, {Extended(71)}},
      {"end", {Fn(KEY_END)}, {Extended(79)}},
      {"pgup", {Fn(KEY_PPAGE)}, {Extended(73)}},
      {"pgdn", {Fn(KEY_NPAGE)}, {Extended(81)}},
      {"ins", {Fn(KEY_IC)}, {Extended(82)}},
      {"del", {Fn(KEY_DC)}, {Extended(83)}},
      {"keypad_home", {Fn(KEY_A1)}, {Extended(71)}},
      {"keypad_pgdn", {Fn(KEY_C3)}, {Extended(81)}},
      {"vt_find_is_home", {Fn(KEY_FIND)}, {Extended(71)}},
      // Inputs that are no key of the system give nothing (never a stray zero byte).
      {"nul_byte", {Ch(0)}, {}},
      {"unknown_function_key", {Fn(KEY_F(30))}, {}},
      {"resize_is_not_a_key", {Fn(KEY_RESIZE)}, {}},
      // Characters beyond ASCII arrive as their code page 437 byte.
      {"e_acute", {Ch(0xE9)}, {S(char(0x82))}},
      {"pound", {Ch(0xA3)}, {S(char(0x9C))}},
      {"euro_has_no_cp437_byte", {Ch(0x20AC)}, {}},
      // Escape and a digit within half a second: F1 to F9, F10 for 0.
      {"esc_1_is_f1", {Ch(27, 1000), Ch('1', 1010)}, {F(1)}},
      {"esc_9_is_f9", {Ch(27, 1000), Ch('9', 1200)}, {F(9)}},
      {"esc_0_is_f10", {Ch(27, 1000), Ch('0', 1001)}, {F(10)}},
      {"esc_digit_just_in_time", {Ch(27, 1000), Ch('5', 1499)}, {F(5)}},
      // Too late: the Escape is a key of its own and the digit another.
      {"esc_digit_too_late", {Ch(27, 1000), Ch('5', 1500)}, {S(27), "5"}},
      // A lone Escape is held back until the half second is over, then delivered once.
      {"lone_esc_waits", {Ch(27, 1000), Quiet(1499)}, {}},
      {"lone_esc_after_timeout", {Ch(27, 1000), Quiet(1500), Quiet(2000)}, {S(27)}},
      // Escape before something that is not a digit: both keys, in order.
      {"esc_letter", {Ch(27, 1000), Ch('a', 1010)}, {S(27), "a"}},
      {"esc_function_key", {Ch(27, 1000), Fn(KEY_UP, 1010)}, {S(27), Extended(72)}},
      {"esc_esc_digit", {Ch(27, 1000), Ch(27, 1010), Ch('2', 1020)}, {S(27), F(2)}},
      {"esc_enter", {Ch(27, 1000), Ch('\r', 1010)}, {S(27), S(13)}},
      // A digit with no Escape before it is a digit, also right after an Escape-digit pair.
      {"digit_after_pair", {Ch(27, 1000), Ch('3', 1010), Ch('3', 1020)}, {F(3), "3"}},
  };
}

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, DeliversTheKeys) {
  KeyDecoder d;
  std::vector<std::string> got;
  for (const Step& s : GetParam().steps) {
    auto keys = s.tick ? d.Tick(s.at) : d.Feed(s.input, s.at);
    got.insert(got.end(), keys.begin(), keys.end());
  }
  EXPECT_EQ(got, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyDecoderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The wait the terminal backend uses for the Escape's half second.
TEST(KeyDecoderDeadline, CountsDownFromTheEscape) {
  KeyDecoder d;
  EXPECT_EQ(d.MsUntilDeadline(0), -1);  // nothing waiting: wait for input without limit
  d.Feed({TermInput::kChar, 27}, 1000);
  EXPECT_TRUE(d.Pending());
  EXPECT_EQ(d.MsUntilDeadline(1200), 300);
  EXPECT_EQ(d.MsUntilDeadline(1700), 0);  // overdue: never a negative wait
  EXPECT_EQ(d.Tick(1700), std::vector<std::string>{std::string(1, 27)});
  EXPECT_FALSE(d.Pending());
}

// Every code page 437 character typed as its Unicode form comes back as the same byte.
TEST(KeyDecoderCp437, EveryHighCharacterRoundTrips) {
  for (int b = 128; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(b))), b) << "byte " << b;
  }
}

}  // namespace
}  // namespace vrn::term
