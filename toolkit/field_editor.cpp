// The masked field editor. One routine serves both editors of the system: the standard one at a
// given row and column with its key bar from column 11, and the layaway program's one that starts
// at the cursor and writes its own bar from column 1. The field is edited position by position;
// literals of the mask are filled in by themselves, and every key that does not fit a position
// sounds the bell and is ignored.
#include "toolkit/field_editor.h"

#include <algorithm>
#include <string>

#include "platform/keyboard.h"

namespace vrn {

namespace {

constexpr char kFill = char(176);     // an empty editable position
constexpr char kErased = char(219);   // the position just erased by backspace
constexpr int kHighlightFg = 0;       // intact initial text under the cursor: black ...
constexpr int kHighlightBg = 7;       // ... on white

constexpr std::string_view kStandardBar =
    "F1-EXIT  F2-BACK  F3-SCREEN  F4-PRINTER  F5-SKIP  F6-GO/SAVE";
constexpr std::string_view kLayawayBar =
    "     F1 EXIT   F2 BACK   F3 SCREEN DISPLAY   F4 PRINT   F5 SKIP   F6 SAVE";

bool Editable(char m) { return m == 'X' || m == '9'; }

}  // namespace

std::string EditField(Session& s, std::string_view mask, std::string_view initial, int row,
                      int col, KeyBar bar) {
  Screen& scr = s.scr;
  const int L = int(mask.size());                          // field length
  const int IL = std::min(int(initial.size()), L);         // initial text length, at most L
  std::string E;                                           // entered text, literals included
  bool intact = true;                                      // the initial text is still in place
  bool last_enter = false;                                 // the loop was left by ENTER
  auto mask_at = [&](int p) { return mask[size_t(p - 1)]; };  // mask character at position p

  // Field colours, the key bar on row 25 (PrintAt on that row, which lies outside
  // the text window and never scrolls), the field itself.
  s.Field();
  s.EditStatus = EditEnter;
  if (bar == KeyBar::kStandard) {
    scr.PrintAt(25, 11, kStandardBar);
  } else {
    scr.PrintAt(25, 1, kLayawayBar);
  }
  if (IL > 0) {
    // The whole initial text, even a longer one than the mask, then fill for the rest.
    scr.PrintAt(row, col, initial);
    scr.Print(std::string(size_t(L - IL), kFill));
  } else {
    std::string drawn;
    for (char m : mask) drawn += Editable(m) ? kFill : m;
    scr.PrintAt(row, col, drawn);
  }

  // Position by position.
  int P = 1;
  while (P <= L) {
    if (!Editable(mask_at(P))) {
      // A literal is written and taken by itself; it is never typed.
      scr.Locate(row, col + P - 1);
      scr.Print(std::string(1, mask_at(P)));
      E += mask_at(P);
      ++P;
      continue;
    }

    bool leave = false;  // a function key or ENTER ends the field
    while (true) {
      // The wait: the cursor stands on position P, and while the initial text is intact its
      // character there is shown black on white.
      if (intact && P <= int(initial.size())) {
        scr.SetColor(kHighlightFg, kHighlightBg);
        scr.PrintAt(row, col + P - 1, std::string(1, initial[size_t(P - 1)]));
        s.Field();
      }
      scr.Locate(row, col + P - 1);
      std::string k = s.con.WaitKey();
      if (k.empty()) continue;

      const int scan = key::ScanOf(k);
      unsigned char c = scan < 0 ? (unsigned char)k[0] : 0;
      if (scan < 0 && c >= 'a' && c <= 'z') c = (unsigned char)(c - 32);

      if (scan < 0 && c > 'z') {
        scr.Bell();
        continue;
      }
      if (scan < 0 && (c == 8 || c == 29)) {
        // Backspace is refused while no typed position lies before P: at the first position, or
        // with only the automatic leading literal in the field.
        bool typed_before = false;
        for (int p = 1; p < P; ++p) typed_before = typed_before || Editable(mask_at(p));
        if (!typed_before) {
          scr.Bell();
          continue;
        }
        --P;
        E.pop_back();
        // The character removed was an automatic literal: the typed one before it goes too.
        // (Masks in use never hold two literals in a row; the loop keeps such a mask sane.)
        while (P > 1 && !Editable(mask_at(P))) {
          scr.PrintAt(row, col + P, std::string(1, kFill));
          --P;
          E.pop_back();
        }
        scr.PrintAt(row, col + P, std::string(1, kFill));
        scr.PrintAt(row, col + P - 1, std::string(1, kErased));
        continue;  // the wait places the cursor on col + P - 1
      }
      if (scan == key::kF1) {
        s.EditStatus = EditExit;
        if (intact) {
          s.Normal();
          scr.PrintAt(row, col, initial);
          s.Field();
        }
        leave = true;
        break;
      }
      if (scan >= key::kF2 && scan <= key::kF6) {
        s.EditStatus = scan - key::kF1 + 1;
        leave = true;
        break;
      }
      if (scan < 0 && c == 13) {
        s.EditStatus = EditEnter;
        last_enter = true;
        leave = true;
        break;
      }
      if (mask_at(P) == 'X' && (scan >= 0 || c < 32 || c > 'Z')) {
        scr.Bell();
        continue;
      }
      if (mask_at(P) == '9' && (scan >= 0 || c < '-' || c > '9')) {
        scr.Bell();
        continue;
      }
      // Accepted.
      s.EditStatus = EditEnter;
      E += char(c);
      intact = false;
      scr.Locate(row, col + P - 1);
      scr.Print(std::string(1, char(c)));
      if ((P == 1 || P == 2) && IL > 0) {
        // The first character typed over an initial value clears the rest of it.
        scr.Print(std::string(size_t(L - int(E.size())), kFill));
        scr.Locate(row, col + int(E.size()));
      }
      break;
    }
    if (leave) break;
    ++P;
  }

  // The ending code: ENTER with nothing typed, or with only the leading literal, is empty.
  if (last_enter && E.size() == 1 && !Editable(mask[0])) s.EditStatus = EditEmpty;
  if (s.EditStatus == EditEnter && E.empty()) s.EditStatus = EditEmpty;

  // The field redrawn in the normal colours (left as it stands after F1).
  s.Normal();
  if (s.EditStatus != EditExit) {
    scr.PrintAt(row, col, E + std::string(size_t(L - int(E.size())), ' '));
  }
  if (s.EditStatus == EditEmpty) {
    // A field left unchanged shows its initial value again (nothing once it was discarded).
    std::string shown = intact ? std::string(initial) : std::string();
    scr.PrintAt(row, col, shown + std::string(size_t(L - IL), ' '));
  }
  return E;
}

std::string FieldEditor(Session& s, std::string_view mask, std::string_view initial, int row,
                        int col) {
  return EditField(s, mask, initial, row, col, KeyBar::kStandard);
}

std::string FieldEditorHere(Session& s, std::string_view mask, std::string_view initial) {
  return EditField(s, mask, initial, s.scr.Row(), s.scr.Col(), KeyBar::kLayaway);
}

}  // namespace vrn
