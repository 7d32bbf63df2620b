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
constexpr char kHiddenChar = '*';    // a typed character of a hidden field
constexpr int kHighlightFg = 0;       // intact initial text under the cursor: black ...
constexpr int kHighlightBg = 7;       // ... on white

constexpr std::string_view kStandardBar =
    "F1-EXIT  F2-BACK  F3-SCREEN  F4-PRINTER  F5-SKIP  F6-GO/SAVE";
constexpr std::string_view kLayawayBar =
    "     F1 EXIT   F2 BACK   F3 SCREEN DISPLAY   F4 PRINT   F5 SKIP   F6 SAVE";

bool Editable(char m) { return m == 'X' || m == 'x' || m == '9'; }

// One key as the editor sees it: an extended key's scan code, or an ordinary character with
// letters taken as capitals.
struct Key {
  bool none = false;    // the keyboard gave nothing
  int scan = -1;        // scan code of an extended key, -1 for an ordinary character
  unsigned char c = 0;  // the ordinary character (0 for an extended key)
  unsigned char raw = 0;  // the character as typed, letters not made capitals
};

Key Decode(const std::string& k) {
  Key key;
  key.none = k.empty();
  if (key.none) return key;
  key.scan = key::ScanOf(k);
  if (key.scan < 0) key.c = key.raw = (unsigned char)k[0];
  if (key.c >= 'a' && key.c <= 'z') key.c = (unsigned char)(key.c - 32);
  return key;
}

// Where a key leaves the editor.
enum class Next {
  kWait,     // wait for another key at the position (now) under the cursor
  kAdvance,  // the position is filled: on to the next one
  kLeave,    // the field is ended (a function key or ENTER)
};

// One field being edited, from the first drawing to the redrawing when it is left.
class FieldEdit {
 public:
  FieldEdit(Session& s, std::string_view mask, std::string_view initial, int row, int col,
            bool hidden = false)
      : s_(s), scr_(s.scr), hidden_(hidden), mask_(mask), initial_(initial), row_(row), col_(col),
        length_(int(mask.size())), initial_length_(std::min(int(initial.size()), length_)) {}

  FieldAnswer Run(KeyBar bar) {
    DrawKeyBar(bar);
    DrawField();
    EditPositions();
    SetEndingCode();
    RedrawField();
    return {entered_, status_};
  }

 private:
  using Handler = Next (FieldEdit::*)(const Key&);
  enum class Kind { kNone, kChar, kScan };
  // A row of the key table: the keys of one kind from first to last, and what they do.
  struct KeyRow {
    Kind kind;
    int first, last;
    Handler handle;
  };
  // The key table (below the class).
  static const KeyRow kKeys[];

  char MaskAt(int p) const { return mask_[size_t(p - 1)]; }

  // Field colours and the key bar on row 25 (PrintAt on that row, which lies outside the text
  // window and never scrolls).
  void DrawKeyBar(KeyBar bar) {
    s_.Field();
    if (bar == KeyBar::kStandard) {
      scr_.PrintAt(25, 11, kStandardBar);
    } else {
      scr_.PrintAt(25, 1, kLayawayBar);
    }
  }

  // The whole initial text, even a longer one than the mask, then fill for the rest; with no
  // initial text the mask's literals and fill.
  void DrawField() {
    if (initial_length_ > 0) {
      scr_.PrintAt(row_, col_, initial_);
      scr_.Print(std::string(size_t(length_ - initial_length_), kFill));
    } else {
      std::string drawn;
      for (char m : mask_) drawn += Editable(m) ? kFill : m;
      scr_.PrintAt(row_, col_, drawn);
    }
  }

  // Position by position: literals are taken by themselves, the others wait for keys.
  void EditPositions() {
    while (pos_ <= length_) {
      if (!Editable(MaskAt(pos_))) {
        TakeLiteral();
        continue;
      }
      Next next = HandleKey(WaitForKey());
      if (next == Next::kLeave) return;
      if (next == Next::kAdvance) ++pos_;
    }
  }

  // A literal is written and taken by itself; it is never typed.
  void TakeLiteral() {
    scr_.Locate(row_, col_ + pos_ - 1);
    scr_.Print(std::string(1, MaskAt(pos_)));
    entered_ += MaskAt(pos_);
    ++pos_;
  }

  // The wait: the cursor stands on the position, and while the initial text is intact its
  // character there is shown black on white.
  Key WaitForKey() {
    if (intact_ && pos_ <= int(initial_.size())) {
      scr_.SetColor(kHighlightFg, kHighlightBg);
      scr_.PrintAt(row_, col_ + pos_ - 1, std::string(1, initial_[size_t(pos_ - 1)]));
      s_.Field();
    }
    scr_.Locate(row_, col_ + pos_ - 1);
    return Decode(s_.con.WaitKey());
  }

  // The row of the key table that takes the key does what it does.
  Next HandleKey(const Key& key);

  Next Ignore(const Key&) { return Next::kWait; }

  Next Refuse(const Key&) {
    scr_.Bell();
    return Next::kWait;
  }

  // Backspace is refused while no typed position lies before this one: at the first position,
  // or with only the automatic leading literal in the field.
  Next Backspace(const Key& key) {
    bool typed_before = false;
    for (int p = 1; p < pos_; ++p) typed_before = typed_before || Editable(MaskAt(p));
    if (!typed_before) return Refuse(key);
    --pos_;
    entered_.pop_back();
    // The character removed was an automatic literal: the typed one before it goes too.
    // (Masks in use never hold two literals in a row; the loop keeps such a mask sane.)
    while (pos_ > 1 && !Editable(MaskAt(pos_))) {
      scr_.PrintAt(row_, col_ + pos_, std::string(1, kFill));
      --pos_;
      entered_.pop_back();
    }
    scr_.PrintAt(row_, col_ + pos_, std::string(1, kFill));
    scr_.PrintAt(row_, col_ + pos_ - 1, std::string(1, kErased));
    return Next::kWait;  // the wait places the cursor on the erased position
  }

  // F1: an intact initial text is shown again in the normal colours.
  Next Exit(const Key&) {
    status_ = EditExit;
    if (intact_) {
      s_.Normal();
      scr_.PrintAt(row_, col_, initial_);
      s_.Field();
    }
    return Next::kLeave;
  }

  Next FunctionKey(const Key& key) {
    status_ = EditStatus(key.scan - key::kF1 + 1);
    return Next::kLeave;
  }

  Next Enter(const Key&) {
    status_ = EditEnter;
    last_enter_ = true;
    return Next::kLeave;
  }

  // An ordinary character: "X" takes blank to "Z", "9" takes "-" to "9" (the digits, "-", "."
  // and "/").
  Next Type(const Key& key) {
    const char m = MaskAt(pos_);
    const unsigned char c = m == 'x' ? key.raw : key.c;
    const bool fits = m == 'X' ? c >= 32 && c <= 'Z' : m == 'x' ? c >= 32 : c >= '-' && c <= '9';
    if (!fits) return Refuse(key);
    status_ = EditEnter;
    entered_ += char(c);
    intact_ = false;
    scr_.Locate(row_, col_ + pos_ - 1);
    scr_.Print(std::string(1, hidden_ ? kHiddenChar : char(c)));
    if ((pos_ == 1 || pos_ == 2) && initial_length_ > 0) {
      // The first character typed over an initial value clears the rest of it.
      scr_.Print(std::string(size_t(length_ - int(entered_.size())), kFill));
      scr_.Locate(row_, col_ + int(entered_.size()));
    }
    return Next::kAdvance;
  }

  // ENTER with nothing typed, or with only the leading literal, is the empty ending.
  void SetEndingCode() {
    if (last_enter_ && entered_.size() == 1 && !Editable(mask_[0])) status_ = EditEmpty;
    if (status_ == EditEnter && entered_.empty()) status_ = EditEmpty;
  }

  // The field redrawn in the normal colours (left as it stands after F1); a field left
  // unchanged shows its initial value again (nothing once it was discarded).
  void RedrawField() {
    s_.Normal();
    if (status_ != EditExit)
      scr_.PrintAt(row_, col_, (hidden_ ? std::string(entered_.size(), kHiddenChar) : entered_) +
                                   std::string(size_t(length_ - int(entered_.size())), ' '));
    if (status_ == EditEmpty) {
      std::string shown = intact_ ? std::string(initial_) : std::string();
      scr_.PrintAt(row_, col_, shown + std::string(size_t(length_ - initial_length_), ' '));
    }
  }

  Session& s_;
  Screen& scr_;
  const bool hidden_;           // a secret: each typed character is shown as kHiddenChar
  const std::string_view mask_;
  const std::string_view initial_;
  const int row_, col_;         // screen position of the field's first character
  const int length_;            // field length: the mask's length
  const int initial_length_;    // initial text length, at most the field length
  std::string entered_;         // entered text, literals included
  EditStatus status_ = EditEnter;  // how the field is being left
  int pos_ = 1;                 // position being edited, 1 to length_
  bool intact_ = true;          // the initial text is still in place
  bool last_enter_ = false;     // the field was left by ENTER
};

// The key table. Rows do not overlap; a key no row takes (arrows, F7 to F10) is refused.
const FieldEdit::KeyRow FieldEdit::kKeys[] = {
  {Kind::kNone, 0, 0, &FieldEdit::Ignore},          // nothing read: wait again, no bell
  {Kind::kChar, 'z' + 1, 255, &FieldEdit::Refuse},  // beyond "z"
  {Kind::kChar, 8, 8, &FieldEdit::Backspace},
  {Kind::kChar, 29, 29, &FieldEdit::Backspace},
  {Kind::kChar, 13, 13, &FieldEdit::Enter},
  {Kind::kScan, key::kF1, key::kF1, &FieldEdit::Exit},
  {Kind::kScan, key::kF2, key::kF6, &FieldEdit::FunctionKey},
  {Kind::kChar, 0, 'z', &FieldEdit::Type},  // the mask position decides
};

Next FieldEdit::HandleKey(const Key& key) {
  const Kind kind = key.none ? Kind::kNone : key.scan >= 0 ? Kind::kScan : Kind::kChar;
  const int code = kind == Kind::kScan ? key.scan : key.c;
  for (const KeyRow& row : kKeys)
    if (row.kind == kind && code >= row.first && code <= row.last) return (this->*row.handle)(key);
  return Refuse(key);
}

}  // namespace

bool TypedSomething(std::string_view mask, std::string_view entered) {
  return !entered.empty() && !(entered.size() == 1 && !mask.empty() && !Editable(mask[0]));
}

FieldAnswer EditField(Session& s, std::string_view mask, std::string_view initial, int row,
                      int col, KeyBar bar) {
  return FieldEdit(s, mask, initial, row, col).Run(bar);
}

FieldAnswer FieldEditor(Session& s, std::string_view mask, std::string_view initial, int row,
                        int col) {
  return EditField(s, mask, initial, row, col, KeyBar::kStandard);
}

FieldAnswer HiddenField(Session& s, std::string_view mask, int row, int col) {
  return FieldEdit(s, mask, "", row, col, true).Run(KeyBar::kStandard);
}

FieldAnswer FieldEditorHere(Session& s, std::string_view mask, std::string_view initial) {
  return EditField(s, mask, initial, s.scr.Row(), s.scr.Col(), KeyBar::kLayaway);
}

}  // namespace vrn
