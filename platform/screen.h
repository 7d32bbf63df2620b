// The 25 x 80 text screen every program draws into: a buffer of code page 437 characters with
// colour attributes, a cursor, the current colours and a scrolling text window. Only a display
// backend turns this buffer into terminal output; program logic never knows which backend runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrn {

// One screen position: a code page 437 character and its colours.
struct Cell {
  uint8_t ch = ' ';  // code page 437 character code
  uint8_t fg = 7;    // foreground colour 0 to 15
  uint8_t bg = 0;    // background colour 0 to 7
  bool blink = false;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  static constexpr int kRows = 25;  // rows 1 to 25
  static constexpr int kCols = 80;  // columns 1 to 80

  Screen();

  // Colours: fg 0 to 31 (16 added means blinking), bg 0 to 7 (higher values use the low 3 bits).
  void SetColor(int fg, int bg);
  int Fg() const { return fg_; }
  int Bg() const { return bg_; }
  void SetBorder(int colour) { border_ = colour; }  // kept for completeness; terminals have none
  int Border() const { return border_; }

  // Cursor, 1-based. Locate outside the screen is clamped into it.
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_; }

  // Writes text at the cursor in the current colours. After column 80 the next character goes
  // to column 1 of the next row; a write below the bottom of the text window scrolls the window.
  void Print(std::string_view text);
  void PrintAt(int row, int col, std::string_view text);
  // Moves to column 1 of the next row, scrolling the window when the cursor is on its last row.
  void NewLine();
  // Print followed by NewLine: a line of output inside the window.
  void PrintLine(std::string_view text);

  // Text window: rows top to bottom take scrolling and clearing. Default is rows 1 to 24.
  void SetWindow(int top, int bottom);
  void ResetWindow() { SetWindow(1, 24); }
  int WindowTop() const { return top_; }
  int WindowBottom() const { return bottom_; }

  // Clears the text window in the current background and puts the cursor at its top left.
  void Clear();
  // Clears one row (1 to 25) in the current colours without moving the cursor.
  void ClearRow(int row);

  // Read back of what is on the screen.
  uint8_t CharAt(int row, int col) const { return cells_[row - 1][col - 1].ch; }
  const Cell& At(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The characters of one row (80 code page 437 bytes) or a part of it.
  std::string RowText(int row) const;
  std::string Text(int row, int col, int len) const;
  // Whole screen as 25 lines of UTF-8 text, for test failure messages and dumps.
  std::string Dump() const;

  // Puts a cell back exactly (used to restore a saved screen).
  void SetCell(int row, int col, const Cell& c) { cells_[row - 1][col - 1] = c; }

  // The bell: counted here, sounded by the display backend at its next refresh.
  void Bell() { ++bells_; }
  int Bells() const { return bells_; }

 private:
  void PutChar(uint8_t ch);
  void ScrollWindow();

  std::array<std::array<Cell, kCols>, kRows> cells_;
  int row_ = 1, col_ = 1;  // cursor; col_ may be kCols + 1 right after writing column 80
  int fg_ = 7, bg_ = 0, border_ = 0;
  int top_ = 1, bottom_ = 24;  // text window rows
  int bells_ = 0;              // bells sounded since the program started
};

// Unicode code point of a code page 437 character, as a display shows it.
char32_t Cp437ToUnicode(uint8_t ch);
// UTF-8 text of a run of code page 437 characters.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace vrn
