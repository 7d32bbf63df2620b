// The cell buffer of the text screen: cursor movement, the scrolling text window and the code
// page 437 to Unicode table that displays and dumps share.
#include "platform/screen.h"

#include <algorithm>

namespace vrn {

Screen::Screen() {
  for (auto& row : cells_) row.fill(Cell{});
}

// The masks keep both values in range for any int: fg 20 stays 20, which is colour 4 plus the
// blink bit 16, and bg 9 becomes 1.
void Screen::SetColor(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 7;
}

void Screen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
}

void Screen::ScrollWindow() {
  // Copies upwards from the top, so each row is read before it is overwritten. Index r is row r +
  // 1, since the array counts from 0. In a window of one row nothing is copied and the row is just
  // blanked.
  for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
  Cell blank{' ', uint8_t(fg_ & 15), uint8_t(bg_), false};
  cells_[bottom_ - 1].fill(blank);
}

void Screen::NewLine() {
  col_ = 1;
  // Only a cursor exactly on the window's last row scrolls. Below the window it moves down without
  // scrolling, and on row 25 it stays there, so further text overwrites that row from column 1.
  if (row_ == bottom_) {
    ScrollWindow();
  } else if (row_ < kRows) {
    ++row_;
  }
}

void Screen::PutChar(uint8_t ch) {
  // Carries out the wrap left pending by the character written in column 80. It must come before
  // the store, as col_ is then 81 and would index past the row.
  if (col_ > kCols) NewLine();
  cells_[row_ - 1][col_ - 1] = Cell{ch, uint8_t(fg_ & 15), uint8_t(bg_), (fg_ & 16) != 0};
  ++col_;  // may stand at kCols + 1 until the next character: writing column 80 never scrolls
}

void Screen::Print(std::string_view text) {
  for (unsigned char ch : text) PutChar(ch);
}

void Screen::PrintAt(int row, int col, std::string_view text) {
  Locate(row, col);
  Print(text);
}

void Screen::PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void Screen::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  // Clamped against the top_ just set, so the window has at least one row: SetWindow(10, 5) gives
  // rows 10 to 10.
  bottom_ = std::clamp(bottom, top_, kRows);
  row_ = top_;
  col_ = 1;
}

void Screen::Clear() {
  Cell blank{' ', uint8_t(fg_ & 15), uint8_t(bg_), false};
  for (int r = top_; r <= bottom_; ++r) cells_[r - 1].fill(blank);
  row_ = top_;
  col_ = 1;
}

void Screen::ClearRow(int row) {
  Cell blank{' ', uint8_t(fg_ & 15), uint8_t(bg_), false};
  // The row is not clamped here, unlike in Locate: the caller must pass 1 to 25.
  cells_[row - 1].fill(blank);
}

std::string Screen::RowText(int row) const { return Text(row, 1, kCols); }

std::string Screen::Text(int row, int col, int len) const {
  std::string out;
  // Stops at column 80, so the result may be shorter than len: from column 78 with len 10 it is 3
  // characters.
  for (int c = col; c < col + len && c <= kCols; ++c) out += char(cells_[row - 1][c - 1].ch);
  return out;
}

std::string Screen::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    // Trimming after the conversion cannot split a character, as bytes of multibyte UTF-8 are all
    // 0x80 or above. Code 0 converts to a space and is trimmed too; code 255 becomes a no-break
    // space and stays.
    std::string line = Cp437ToUtf8(RowText(r));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

namespace {
// Code page 437: 0 to 31 shown as their graphic forms, 127 as a house, 128 to 255 as listed.
constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Three bytes are enough because both tables stay below 0x10000. For example, 0x2502 becomes E2 94
// 82.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}
}  // namespace

char32_t Cp437ToUnicode(uint8_t ch) {
  if (ch < 32) return kLow[ch];
  if (ch == 127) return 0x2302;
  if (ch < 128) return ch;
  return kHigh[ch - 128];
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  for (unsigned char ch : cp437) AppendUtf8(out, Cp437ToUnicode(ch));
  return out;
}

}  // namespace vrn
