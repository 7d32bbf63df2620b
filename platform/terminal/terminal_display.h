// The terminal backend of the screen and keyboard: shows the 25 x 80 cell buffer in the top-left
// corner of a terminal through ncursesw (code page 437 as Unicode, the PC's 16 foreground and 8
// background colours, blink) and reads keys as the PC keyboard delivers them. Only the cells that
// changed since the last refresh are drawn. The terminal is given back on every way the program
// ends (destructor, exit(), an ending signal, an uncaught exception) and by Suspend before another
// program takes it; the next Refresh or ReadKey after a Suspend takes it again and redraws.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/terminal/key_decoder.h"

namespace vrn {

class TerminalDisplay : public Display {
 public:
  // Takes the terminal of standard input and output. Throws std::runtime_error when there is
  // none that ncursesw can drive (not a terminal, unknown TERM) or when another TerminalDisplay
  // exists in the process.
  TerminalDisplay();
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void Refresh(const Screen& screen) override;
  // Throws std::runtime_error when the terminal has gone away (hung up with SIGHUP ignored).
  std::string ReadKey(bool wait) override;
  // Gives the terminal back (normal screen, modes as found) until the next Refresh or ReadKey.
  void Suspend() override;

  // How colours are shown on this terminal (decided once at start).
  enum class ColourMode { kSixteen, kEightBold, kMono };
  ColourMode Colours() const { return colour_mode_; }

 private:
  void Resume();
  void WaitForSize();
  void DrawCell(int row, int col, const Cell& cell);
  void DrawAll();
  void PlaceCursor();
  void SetCursorVisible(bool visible);
  int ReadInput(int timeout_ms, term::TermInput& input);

  ColourMode colour_mode_ = ColourMode::kMono;
  bool suspended_ = false;       // the terminal is given back (Suspend) and not yet taken again
  bool cursor_visible_ = false;  // cursor state last set on the terminal
  bool have_shown_ = false;      // shown_ holds a buffer that was drawn
  std::array<std::array<Cell, Screen::kCols>, Screen::kRows> shown_;  // cells on the terminal now
  int cursor_row_ = 1, cursor_col_ = 1;  // buffer cursor at the last refresh (1-based)
  int bells_seen_ = 0;                   // Screen::Bells() at the last refresh
  term::KeyDecoder decoder_;
  std::deque<std::string> ready_;  // keys decoded and not yet read
};

}  // namespace vrn
