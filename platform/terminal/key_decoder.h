// Turns what the terminal library reports (characters and its function-key codes) into the keys
// the programs receive: one byte for an ordinary key, a zero and the PC scan code for an extended
// key. Escape followed within half a second by a digit is taken as a function key (Escape 1 is
// F1, ..., Escape 0 is F10), because some terminals keep the real F1 for themselves; a lone
// Escape is delivered once the half second has passed. The decoder does no input of its own: it
// is fed codes and the time they arrived, so it can be tested without a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vrn::term {

// One input as the terminal library reported it.
struct TermInput {
  enum Kind { kChar, kFunction };
  Kind kind;     // kChar: a character; kFunction: a key code of the terminal library (KEY_F(1), ...)
  int32_t code;  // Unicode code point for kChar, the library's key code for kFunction
};

class KeyDecoder {
 public:
  static constexpr int64_t kEscapeWindowMs = 500;  // how long an Escape waits for a digit

  // Feeds one input that arrived at now_ms (a steady clock in milliseconds). Returns the keys it
  // completes, oldest first: none (an Escape now waiting, or an input that is no key of the
  // system), one, or two (an Escape given up on, then the key that followed it).
  std::vector<std::string> Feed(TermInput input, int64_t now_ms);
  // Called when no input came: the waiting Escape once its half second is over.
  std::vector<std::string> Tick(int64_t now_ms);
  // Whether an Escape is waiting for a digit.
  bool Pending() const { return escape_at_ >= 0; }
  // Milliseconds until the waiting Escape is given up on (0 when due); -1 when none waits.
  int64_t MsUntilDeadline(int64_t now_ms) const;

 private:
  int64_t escape_at_ = -1;  // arrival time of the waiting Escape, -1 when none
};

// The key of one input taken alone (no Escape rule): "" when the input is no key of the system.
std::string TranslateInput(TermInput input);

// The code page 437 byte shown as the Unicode character cp, or -1 when it has none.
int UnicodeToCp437(char32_t cp);

}  // namespace vrn::term
