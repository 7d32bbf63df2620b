// A session over the scripted display and the fake devices, for the toolkit's tests: keys go in
// through the script, and every screen shown before a key is read is kept, so a test can look at
// the field as it stood while the editor waited for that key.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "toolkit/session.h"

namespace vrn::testing {

struct Rig {
  ScriptedDisplay display;
  Console con{display};
  FakeDevices fake;
  Session s{con, fake.devices()};
  std::vector<Screen> before_key;  // the screen as shown just before each key was read

  Rig() {
    display.on_key = [this](const Screen& shown, const std::string&) { before_key.push_back(shown); };
  }
  explicit Rig(std::vector<std::string> keys) : Rig() { display.Add(std::move(keys)); }

  Screen& scr() { return s.scr; }
};

// The characters of n cells from (row, col), as code page 437 bytes.
inline std::string Cells(const Screen& scr, int row, int col, int n) { return scr.Text(row, col, n); }

// True when n cells from (row, col) all have these colours.
inline bool Coloured(const Screen& scr, int row, int col, int n, int fg, int bg) {
  for (int c = col; c < col + n; ++c) {
    const Cell& cell = scr.At(row, c);
    if (cell.fg != (fg & 15) || cell.bg != bg || cell.blink != ((fg & 16) != 0)) return false;
  }
  return true;
}

// n copies of one code page 437 character.
inline std::string Repeat(int n, int ch) { return std::string(size_t(n), char(ch)); }

}  // namespace vrn::testing
