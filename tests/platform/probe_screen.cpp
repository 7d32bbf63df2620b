// The probe screen of the terminal tests.
#include "tests/platform/probe_screen.h"

#include <string>

namespace vrn::probe {

namespace {

// A frame in code page 437 line characters: corners tl, tr, bl, br, horizontal h, vertical v.
void Frame(Screen& s, int top, int left, int bottom, int right, uint8_t tl, uint8_t tr, uint8_t bl,
           uint8_t br, uint8_t h, uint8_t v) {
  std::string line(size_t(right - left - 1), char(h));
  s.PrintAt(top, left, std::string(1, char(tl)) + line + char(tr));
  for (int r = top + 1; r < bottom; ++r) {
    s.PrintAt(r, left, std::string(1, char(v)));
    s.PrintAt(r, right, std::string(1, char(v)));
  }
  s.PrintAt(bottom, left, std::string(1, char(bl)) + line + char(br));
}

std::string Bytes(int from, int to) {
  std::string out;
  for (int b = from; b <= to; ++b) out += char(b);
  return out;
}

}  // namespace

void DrawProbeScreen(Screen& s) {
  s.SetWindow(1, 25);
  s.SetColor(7, 0);
  s.Clear();
  s.SetColor(15, 1);
  s.PrintAt(1, 30, " TERMINAL PROBE ");
  s.SetColor(14, 4);
  Frame(s, 2, 1, 6, 40, 201, 187, 200, 188, 205, 186);  // double lines
  s.PrintAt(4, 3, "double frame");
  s.SetColor(10, 0);
  Frame(s, 2, 42, 6, 80, 218, 191, 192, 217, 196, 179);  // single lines, reaching column 80
  s.PrintAt(4, 44, "single frame");
  s.SetColor(7, 0);
  s.PrintAt(7, 1, Bytes(176, 178) + Bytes(219, 223) + " " + Bytes(179, 218));  // shades, blocks, lines
  // Row 9 + bg: the hex digit of each foreground 0 to 15 on background bg, three columns apart.
  const char* hex = "0123456789ABCDEF";
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      s.SetColor(fg, bg);
      s.PrintAt(9 + bg, 1 + fg * 3, std::string(1, hex[fg]) + "#");
    }
  }
  s.SetColor(23, 0);  // blinking light grey on black
  s.PrintAt(18, 1, "BLINK");
  s.SetColor(30, 1);  // blinking yellow on blue
  s.PrintAt(18, 10, "ALERT");
  s.SetColor(7, 0);
  s.PrintAt(19, 1, Bytes(128, 175));
  s.PrintAt(20, 1, Bytes(224, 254));
  s.PrintAt(21, 1, Bytes(1, 31) + char(127) + char(156));
  s.SetColor(0, 7);
  s.PrintAt(24, 1, " F1 EXIT  F2 BACK  F3 SCREEN  F4 PRINTER  F5 SKIP  F6 GO ");
  s.SetColor(12, 0);
  s.PrintAt(25, 70, "CORNER    Z");  // the last character is the bottom-right cell
  s.SetColor(7, 0);
  s.PrintAt(kCursorRow, 1, "Type a key:");
  s.Locate(kCursorRow, kCursorCol);
}

}  // namespace vrn::probe
