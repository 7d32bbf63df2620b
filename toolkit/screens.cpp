// Frames, centred text, the ENTER wait, the one-key reader and the error screen's wait.
#include "toolkit/screens.h"

#include <algorithm>
#include <cmath>

#include "toolkit/colors.h"
#include "toolkit/field_editor.h"
#include "vrninc/records.h"

namespace vrn {

// Only the border is written, so what stands inside the frame stays. The corners belong to the top
// and bottom edges, and the sides fill the rows between them.
void DrawBox(Session& s, int t, int l, int b, int r, int style) {
  Screen& scr = s.scr;
  uint8_t tl, top, tr, side, bl, bottom, br;
  switch (style) {
    case 1: tl = 201, top = 205, tr = 187, side = 186, bl = 200, bottom = 205, br = 188; break;
    case 2: tl = 218, top = 196, tr = 191, side = 179, bl = 192, bottom = 196, br = 217; break;
    case 3: tl = top = tr = side = bl = bottom = br = 177; break;
    default: tl = top = tr = side = bl = bottom = br = 219; break;
  }
  auto edge = [&](int row, uint8_t left, uint8_t mid, uint8_t right) {
    std::string line(1, char(left));
    // Callers give left < right; a degenerate frame (left == right) draws no edge characters
    // rather than a run of the whole address space.
    line.append(size_t(std::max(0, r - l - 1)), char(mid));
    line += char(right);
    scr.PrintAt(row, l, line);
  };
  edge(t, tl, top, tr);
  for (int row = t + 1; row <= b - 1; ++row) {
    scr.PrintAt(row, l, std::string(1, char(side)));
    scr.PrintAt(row, r, std::string(1, char(side)));
  }
  edge(b, bl, bottom, br);
}

// The tie rule is that of the default rounding mode. Up to 78 characters start in column 1 or
// later; 79 give 39.5, which goes to 40 and so to column 0.
int CenterColumn(size_t length) {
  // Half to the even neighbour: 22.5 -> 22, 12 -> 12.
  return 40 - int(std::nearbyint(double(length) / 2.0));
}

void CenterText(Session& s, int row, std::string_view text) {
  s.scr.PrintAt(row, CenterColumn(text.size()), text);
}

void RightLabel(Session& s, int row, std::string_view label) {
  // A label of 5 characters starts in column 35 and ends in 39; one longer than 39 would start
  // before column 1.
  s.scr.PrintAt(row, 40 - int(label.size()), label);
}

void PressEnter(Session& s) {
  s.Field();
  s.scr.PrintAt(24, 29, "Press ENTER to continue.");
  while (true) {
    std::string k = s.con.WaitKey();
    if (k == "\r") break;
    s.scr.Bell();
  }
  s.Normal();
}

char GetKey(Session& s) {
  while (true) {
    std::string k = s.con.WaitKey();
    // Keys that come as an empty or longer string are refused, and so are the characters after
    // "z", such as "{". The cast keeps codes from 128 up from turning negative.
    if (k.size() == 1 && (unsigned char)k[0] >= 32 && (unsigned char)k[0] <= 'z') {
      char c = k[0];
      // Callers need to compare with capitals only: "q" (113) comes back as "Q" (81).
      if (c >= 'a' && c <= 'z') c = char(c - 32);
      return c;
    }
    s.scr.Bell();
  }
}

// The width must be at least 1, or the cutting loop would not end. Empty text gives no rows at
// all, not one empty row.
std::vector<std::string> WrapRows(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  std::string row;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    // Two blanks in a row give an empty word, which still adds its blank, so wider gaps inside a
    // row are kept while blanks at the start of a row are dropped.
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!row.empty() && row.size() + 1 + word.size() > width) {
      rows.push_back(row);
      row.clear();
    }
    if (!row.empty()) row += ' ';
    row += word;
    // At width 10 a word of 23 characters fills two rows, and its last 3 stay in row, where the
    // next word can join them.
    while (row.size() > width) {
      rows.push_back(row.substr(0, width));
      row.erase(0, width);
    }
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

void ErrorScreen(Session& s, const Failure& f) {
  ShowErrorScreen(s.scr, f);
  PressEnter(s);
}

void DrawKeepingFrame(Session& s, std::string_view title) {
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.ClearRow(25);
  DrawBox(s, 1, 1, 3, 80, 1);
  DrawBox(s, 4, 1, 22, 80, 2);
  // Drawn after the work area's frame because both use row 22: the shaded edge replaces the single
  // line there.
  DrawBox(s, 22, 1, 24, 80, 3);
  CenterText(s, 2, title);
}

void KeepingMessage(Session& s, std::string_view text) { s.scr.PrintAt(23, 2, FieldText(text, 78)); }

YesNo AskYesNo(Session& s, int row, int col, std::string_view prompt) {
  s.scr.PrintAt(row, col, prompt);
  // The field follows the prompt directly, so a blank between them has to be part of the prompt.
  const int field = col + int(prompt.size());
  while (true) {
    FieldAnswer a = FieldEditor(s, "X", "", row, field);
    if (a.status == EditExit) return YesNo::kExit;
    if (a.status == EditBack) return YesNo::kBack;
    // Only a capital Y or N confirmed with ENTER ends the question here; an empty or other answer
    // sounds the bell and the field is asked again.
    if (a.status == EditEnter && (a.text == "Y" || a.text == "N")) return a.text == "Y" ? YesNo::kYes : YesNo::kNo;
    s.scr.Bell();
  }
}

}  // namespace vrn
