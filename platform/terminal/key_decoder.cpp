// Key decoding for the terminal backend: the terminal library's key codes to PC keys, and the
// Escape-digit rule with its half-second window. Only the library's key code constants are used
// here, none of its functions.
#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace vrn::term {

namespace {

const std::string kEscapeKey(1, key::kEscape);

// Scan code of a function-key code of the terminal library, or -1 when it is no key we deliver.
int ScanOfFunctionKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10)) return key::kF1 + (code - KEY_F(1));
  switch (code) {
    case KEY_F(11): return 133;  // the PC's F11 and F12
    case KEY_F(12): return 134;
    case KEY_UP: return key::kUp;
    case KEY_DOWN: return key::kDown;
    case KEY_LEFT: return key::kLeft;
    case KEY_RIGHT: return key::kRight;
    case KEY_HOME:
    case KEY_A1:      // keypad 7
    case KEY_FIND: return key::kHome;   // Home on terminals that send the editing-keypad "Find"
    case KEY_END:
    case KEY_C1:      // keypad 1
    case KEY_SELECT: return key::kEnd;  // End on terminals that send the editing-keypad "Select"
    case KEY_PPAGE:
    case KEY_A3: return key::kPgUp;     // keypad 9
    case KEY_NPAGE:
    case KEY_C3: return key::kPgDn;     // keypad 3
    case KEY_IC: return key::kIns;
    case KEY_DC: return key::kDel;
    case KEY_BTAB: return 15;           // Shift+Tab
    default: return -1;
  }
}

}  // namespace

int UnicodeToCp437(char32_t cp) {
  if (cp >= 32 && cp < 127) return int(cp);
  for (int b = 128; b < 256; ++b) {
    if (Cp437ToUnicode(uint8_t(b)) == cp) return b;
  }
  return -1;
}

std::string TranslateInput(TermInput in) {
  if (in.kind == TermInput::kFunction) {
    if (in.code == KEY_ENTER) return std::string(1, key::kEnter);
    if (in.code == KEY_BACKSPACE) return std::string(1, key::kBackspace);
    int scan = ScanOfFunctionKey(in.code);
    return scan < 0 ? std::string() : key::Extended(scan);
  }
  int32_t c = in.code;
  if (c == 0) return "";  // a zero byte would read as the start of an extended key
  if (c == '\n') return std::string(1, key::kEnter);  // terminals that send line feed for Enter
  if (c == 127) return std::string(1, key::kBackspace);
  if (c > 0 && c < 127) return std::string(1, char(c));
  int b = c < 0 ? -1 : UnicodeToCp437(char32_t(c));
  return b < 0 ? std::string() : std::string(1, char(b));
}

std::vector<std::string> KeyDecoder::Feed(TermInput in, int64_t now_ms) {
  std::vector<std::string> out;
  if (Pending()) {
    bool in_time = now_ms - escape_at_ < kEscapeWindowMs;
    escape_at_ = -1;
    if (in_time && in.kind == TermInput::kChar && in.code >= '0' && in.code <= '9') {
      int n = in.code == '0' ? 10 : in.code - '0';
      out.push_back(key::F(n));
      return out;
    }
    out.push_back(kEscapeKey);  // the Escape was a key of its own; the input is looked at afresh
  }
  if (in.kind == TermInput::kChar && in.code == key::kEscape) {
    escape_at_ = now_ms;
    return out;
  }
  std::string k = TranslateInput(in);
  if (!k.empty()) out.push_back(std::move(k));
  return out;
}

std::vector<std::string> KeyDecoder::Tick(int64_t now_ms) {
  if (Pending() && now_ms - escape_at_ >= kEscapeWindowMs) {
    escape_at_ = -1;
    return {kEscapeKey};
  }
  return {};
}

int64_t KeyDecoder::MsUntilDeadline(int64_t now_ms) const {
  if (!Pending()) return -1;
  return std::max<int64_t>(0, escape_at_ + kEscapeWindowMs - now_ms);
}

}  // namespace vrn::term
