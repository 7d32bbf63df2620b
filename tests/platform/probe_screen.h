// The fixed screen the terminal tests draw: frames of both line styles, shades and blocks, every
// foreground colour on every background, blinking text, accented and Greek letters, the symbols
// of codes 1 to 31, and the bottom-right cell. The probe program draws it through the terminal
// backend and the tests draw it into a Screen, so the two can be compared cell by cell.
#pragma once

#include "platform/screen.h"

namespace vrn::probe {

void DrawProbeScreen(Screen& screen);

// The cursor position the probe screen leaves (where the terminal must show it).
constexpr int kCursorRow = 23, kCursorCol = 41;

}  // namespace vrn::probe
