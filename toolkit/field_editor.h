// The masked field editor: every typed answer of the programs goes through it. A mask says, per
// position, what may be typed ("X" any character from blank to "Z", letters taken as capitals;
// "9" a digit or "-", "." or "/"; "x" any character from blank to "z" as typed, small letters
// kept, for a folder's name) or which literal is filled in by itself. It returns the text
// entered together with how the field was left, its EditStatus.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/session.h"

namespace vrn {

// How a field was left: its ending code.
enum EditStatus : int {
  EditEnter = 0,    // ENTER after typing, or the last position filled
  EditExit = 1,     // F1
  EditBack = 2,     // F2
  EditScreen = 3,   // F3
  EditPrinter = 4,  // F4
  EditSkip = 5,     // F5
  EditSave = 6,     // F6
  EditEmpty = 7,    // ENTER with nothing typed (or only the leading literal)
};

// What the editor returns: the text entered (literals included) and how the field was left.
struct FieldAnswer {
  std::string text;
  EditStatus status = EditEnter;
};

// The two editors differ only in where the field is and which key bar row 25 shows.
enum class KeyBar {
  kStandard,  // "F1-EXIT  F2-BACK ..." from column 11; field at the given row and column
  kLayaway,   // "     F1 EXIT   F2 BACK ..." from column 1; field at the cursor
};

// Edits a field at (row, col).
FieldAnswer FieldEditor(Session& s, std::string_view mask, std::string_view initial, int row,
                        int col);
// The standard editor for a secret (a manager code): no initial text, and every character typed
// is shown as "*", never as itself.
FieldAnswer HiddenField(Session& s, std::string_view mask, int row, int col);
// The layaway program's editor: the field starts at the cursor.
FieldAnswer FieldEditorHere(Session& s, std::string_view mask, std::string_view initial);

// Whether entered (a FieldAnswer's text) holds anything typed: false for nothing, or only the
// literal the mask begins with.
bool TypedSomething(std::string_view mask, std::string_view entered);

// Both, with the difference as a parameter.
FieldAnswer EditField(Session& s, std::string_view mask, std::string_view initial, int row,
                      int col, KeyBar bar);

}  // namespace vrn
