// Small screen helpers every program uses: frames, centred and right-aligned labels, the wait for
// ENTER, the one-key reader and the error screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "toolkit/session.h"

namespace vrn {

// Frame styles: 1 double line, 2 single line, 3 shaded, anything else solid.
void DrawBox(Session& s, int top, int left, int bottom, int right, int style);
// Writes text on a row centred on column 40: it starts at 40 - length / 2, a half going to the
// even neighbour (45 characters start in column 18, 24 characters in column 28).
void CenterText(Session& s, int row, std::string_view text);

// The frame of the keeping screens (maintenance, back office): a cleared screen in the normal
// colours, the title centred in a band over rows 1 to 3, the work area over rows 4 to 22 and a
// message band over rows 22 to 24; row 25 cleared.
void DrawKeepingFrame(Session& s, std::string_view title);
// The message row inside the keeping frame's shaded box (row 23): text (code page 437), cut or
// blank-filled to its 78 columns.
void KeepingMessage(Session& s, std::string_view text);

// The answer to a "(Y/N)" question of the keeping screens.
enum class YesNo { kYes, kNo, kBack, kExit };
// Writes prompt at row and col and asks Y or N in the field after it: F2 back, F1 leave;
// anything else the bell.
YesNo AskYesNo(Session& s, int row, int col, std::string_view prompt);
// The column where CenterText starts a text of this length.
int CenterColumn(size_t length);
// Writes a label whose last character stands in column 39, before a field at column 40.
void RightLabel(Session& s, int row, std::string_view label);
// "Press ENTER to continue." on row 24, column 29 in the field colours; waits for ENTER (other
// keys sound the bell); returns in the normal colours.
void PressEnter(Session& s);
// Waits for one printable key (blank to "z"); others sound the bell. Letters come back upper case.
char GetKey(Session& s);
// Text broken at blanks into rows of up to width columns (a word longer than a row is cut).
std::vector<std::string> WrapRows(const std::string& text, size_t width);
// The error screen for a failure (drawn by ShowErrorScreen), then the wait for ENTER. Returns when
// ENTER was pressed; the caller then goes to its restart point.
void ErrorScreen(Session& s, const Failure& f);

}  // namespace vrn
