// The field editor driven through the scripted screen: a table of masks, initial texts and keys
// with the text returned, the ending code, the bells and the field as it stands afterwards; then
// the cells drawn while the editor waits (fill characters, the highlight of the intact initial
// text, the block after backspace, the key bars) and the colours of the final redraw.
#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "tests/toolkit/rig.h"
#include "toolkit/field_editor.h"

namespace vrn::testing {
namespace {

constexpr int kRow = 10, kCol = 20;  // where the table's fields stand
const std::string kPhone = "(999)999-9999";
const std::string kText10 = "XXXXXXXXXX";
const std::string BS = "\b";
const std::string Up = Ext(key::kUp), Down = Ext(key::kDown), Left = Ext(key::kLeft),
                  Right = Ext(key::kRight), Home = Ext(key::kHome), Del = Ext(key::kDel);

struct EditCase {
  const char* name;
  std::string mask, initial;
  std::vector<std::string> keys;
  std::string text;   // result text
  int status;         // EditStatus
  int bells;          // bells sounded
  std::string shown;  // the field's cells afterwards (mask length, or longer for a long initial)
};

const std::vector<EditCase> kCases = {
    // Literals filled in by themselves; the tenth digit ends the field without ENTER.
    {"PhoneTypedInFull", kPhone, "", Keys({"2175550100"}), "(217)555-0100", EditEnter, 0,
     "(217)555-0100"},
    // ENTER at once: only the leading literal, which is no answer; the field is blanked.
    {"PhoneEnterAtOnce", kPhone, "", Keys({kEnter}), "(", EditEmpty, 0, "             "},
    // ENTER with the initial text intact keeps it and shows it in normal colours.
    {"InitialKeptWithEnter", kText10, "ABC", Keys({kEnter}), "", EditEmpty, 0, "ABC       "},
    // The first typed key replaces the initial text; lower case becomes upper case.
    {"InitialLostWithFirstKey", kText10, "ABC", Keys({"q", kEnter}), "Q", EditEnter, 0,
     "Q         "},
    // Backspace right after the automatic ")" takes the ")" and the digit before it.
    {"BackspaceOverLiteral", kPhone, "", Keys({"123", BS, "94567890"}), "(129)456-7890", EditEnter,
     0, "(129)456-7890"},
    // Backspace right after the automatic hyphen of a date takes the month's second digit too.
    {"BackspaceOverDateHyphen", "99-99-9999", "", Keys({"03", BS, "1", "15", "2024"}),
     "01-15-2024", EditEnter, 0, "01-15-2024"},
    // Code 29 is a backspace too.
    {"Code29IsBackspace", "XXX", "", Keys({"AB", "\x1d", "C", kEnter}), "AC", EditEnter, 0, "AC "},
    // Backspace at the first position, and over the leading literal alone, is refused.
    {"BackspaceAtStartRefused", "XXX", "", Keys({BS, "A", kEnter}), "A", EditEnter, 1, "A  "},
    {"BackspaceOverLeadingLiteralRefused", kPhone, "", Keys({BS, kEnter}), "(", EditEmpty, 1,
     "             "},
    // Typing then erasing everything is an empty answer again.
    {"ErasedToEmptyIsEmpty", "XXX", "", Keys({"A", BS, kEnter}), "", EditEmpty, 0, "   "},
    // "999": a letter (also in lower case), a plus sign and a comma are refused; "-", "." and "/"
    // are taken.
    {"NineRefusesLettersPlusComma", "999", "", Keys({"A", "a", "+", ",", "-./"}), "-./", EditEnter,
     4, "-./"},
    {"NineTakesDigits", "999", "", Keys({"0", "9", "5"}), "095", EditEnter, 0, "095"},
    // "X": an opening brace is refused; a lower-case letter fills the field and ends it.
    {"XRefusesBrace", "X", "", Keys({"{", "q"}), "Q", EditEnter, 1, "Q"},
    // "X" takes blank to "Z" only: "[", "_" and control characters are refused.
    {"XRefusesAboveZ", "XX", "", Keys({"[", "_", "\x1b", "\t", " ", "Z"}), " Z", EditEnter, 4,
     " Z"},
    // Characters above "z" (code page 437 letters) are refused everywhere.
    {"HighCharactersRefused", "X9", "", Keys({"\x82", "A", "\xe1", "1"}), "A1", EditEnter, 2, "A1"},
    // Arrow keys and F7 to F10 sound the bell at "X" and at "9" positions.
    {"ArrowsAndF7ToF10RefusedAtX", "XX", "",
     Keys({Up, Down, Left, Right, Home, Del, F(7), F(8), F(9), F(10), "A", kEnter}), "A", EditEnter,
     10, "A "},
    {"ArrowsAndF7ToF10RefusedAtNine", "99", "",
     Keys({"1", Up, Down, Left, Right, F(7), F(8), F(9), F(10), "2"}), "12", EditEnter, 8, "12"},
    // F2 to F6 leave with their codes; the field is redrawn with what was typed.
    {"F2Back", kText10, "ABC", Keys({F(2)}), "", EditBack, 0, "          "},
    {"F3Screen", "XX", "", Keys({"A", F(3)}), "A", EditScreen, 0, "A "},
    {"F4Printer", "XX", "", Keys({F(4)}), "", EditPrinter, 0, "  "},
    {"F5Skip", "XX", "", Keys({F(5)}), "", EditSkip, 0, "  "},
    {"F6Save", "99", "", Keys({"7", F(6)}), "7", EditSave, 0, "7 "},
    // An initial text longer than the mask is shown in full and kept in full.
    {"InitialLongerThanMask", "XXX", "ABCDEF", Keys({kEnter}), "", EditEmpty, 0, "ABCDEF"},
    // A phone initial value typed over: the literals come back as the digits pass them.
    {"PhoneInitialTypedOver", kPhone, "(217)555-0100", Keys({"3095550102"}), "(309)555-0102",
     EditEnter, 0, "(309)555-0102"},
};

// Test names and failure messages show a case by its name.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditorTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditorTable, ReturnsTextStatusAndRedraw) {
  const EditCase& c = GetParam();
  Rig rig(c.keys);
  const auto [text, status] = FieldEditor(rig.s, c.mask, c.initial, kRow, kCol);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(rig.scr().Bells(), c.bells);
  EXPECT_EQ(Cells(rig.scr(), kRow, kCol, int(c.shown.size())), c.shown) << rig.scr().Dump();
  EXPECT_EQ(rig.display.KeysLeft(), 0u) << "the editor stopped before the last key";
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldEditorTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The colours of the tests below: a colour screen, so field (7 on 4), normal (11 on 1) and the
// highlight (0 on 7) all differ.
constexpr int kFieldFg = 7, kFieldBg = 4, kNormalFg = 11, kNormalBg = 1;

Rig ColourRig(std::vector<std::string> keys) {
  Rig rig(std::move(keys));
  rig.s.colors.SetColour();
  return rig;
}

// The empty phone field shows its literals and code 176 in the digit positions, with the opening
// parenthesis already taken and the cursor on the first digit.
TEST(FieldEditorCells, EmptyPhoneFieldWhileWaiting) {
  Rig rig = ColourRig(Keys({kEnter}));
  FieldEditor(rig.s, kPhone, "", kRow, kCol);
  const Screen& waiting = rig.before_key.at(0);
  std::string want = "(" + Repeat(3, 176) + ")" + Repeat(3, 176) + "-" + Repeat(4, 176);
  EXPECT_EQ(Cells(waiting, kRow, kCol, 13), want);
  EXPECT_TRUE(Coloured(waiting, kRow, kCol, 13, kFieldFg, kFieldBg));
  EXPECT_EQ(waiting.Row(), kRow);
  EXPECT_EQ(waiting.Col(), kCol + 1);
}

// After each digit the cursor moves on; after the third the ")" is already in place.
TEST(FieldEditorCells, PhoneLiteralsAppearAsDigitsPass) {
  Rig rig = ColourRig(Keys({"2175550100"}));
  FieldEditor(rig.s, kPhone, "", kRow, kCol);
  const Screen& before_fourth = rig.before_key.at(3);
  EXPECT_EQ(Cells(before_fourth, kRow, kCol, 6), "(217)" + Repeat(1, 176));
  EXPECT_EQ(before_fourth.Col(), kCol + 5);
  const Screen& before_seventh = rig.before_key.at(6);
  EXPECT_EQ(Cells(before_seventh, kRow, kCol, 10), "(217)555-" + Repeat(1, 176));
  // Afterwards: the result in normal colours, the border set to the normal background.
  EXPECT_TRUE(Coloured(rig.scr(), kRow, kCol, 13, kNormalFg, kNormalBg));
  EXPECT_EQ(rig.scr().Border(), kNormalBg);
  EXPECT_EQ(rig.scr().Fg(), kNormalFg);
}

// While the initial text is intact its character under the cursor is black on white; the rest is
// in the field colours, followed by fill.
TEST(FieldEditorCells, IntactInitialTextHighlighted) {
  Rig rig = ColourRig(Keys({Up, kEnter}));
  FieldEditor(rig.s, kText10, "ABC", kRow, kCol);
  for (const Screen& waiting : rig.before_key) {
    EXPECT_EQ(Cells(waiting, kRow, kCol, 10), "ABC" + Repeat(7, 176));
    EXPECT_TRUE(Coloured(waiting, kRow, kCol, 1, 0, 7));
    EXPECT_TRUE(Coloured(waiting, kRow, kCol + 1, 9, kFieldFg, kFieldBg));
  }
  // ENTER: the initial text again, in normal colours, blanks after it.
  EXPECT_EQ(Cells(rig.scr(), kRow, kCol, 10), "ABC       ");
  EXPECT_TRUE(Coloured(rig.scr(), kRow, kCol, 10, kNormalFg, kNormalBg));
}

// With a leading literal the highlight stands on the second position.
TEST(FieldEditorCells, HighlightAfterLeadingLiteral) {
  Rig rig = ColourRig(Keys({kEnter}));
  const auto [text, status] = FieldEditor(rig.s, kPhone, "(217)555-0100", kRow, kCol);
  const Screen& waiting = rig.before_key.at(0);
  EXPECT_EQ(Cells(waiting, kRow, kCol, 13), "(217)555-0100");
  EXPECT_TRUE(Coloured(waiting, kRow, kCol + 1, 1, 0, 7));
  EXPECT_TRUE(Coloured(waiting, kRow, kCol, 1, kFieldFg, kFieldBg));
  EXPECT_EQ(text, "(");
  EXPECT_EQ(status, EditEmpty);
  EXPECT_EQ(Cells(rig.scr(), kRow, kCol, 13), "(217)555-0100");
}

// The first typed key clears the old value: the letter, then nine fill characters.
TEST(FieldEditorCells, FirstKeyClearsInitialText) {
  Rig rig = ColourRig(Keys({"q", kEnter}));
  FieldEditor(rig.s, kText10, "ABC", kRow, kCol);
  const Screen& after_q = rig.before_key.at(1);
  EXPECT_EQ(Cells(after_q, kRow, kCol, 10), "Q" + Repeat(9, 176));
  EXPECT_TRUE(Coloured(after_q, kRow, kCol, 10, kFieldFg, kFieldBg));
  EXPECT_EQ(after_q.Col(), kCol + 1);
}

// F1 with the initial text intact writes it back in normal colours over the field; the fill
// behind it stays in the field colours.
TEST(FieldEditorCells, F1WithInitialIntact) {
  Rig rig = ColourRig(Keys({F(1)}));
  const auto [text, status] = FieldEditor(rig.s, kText10, "ABC", kRow, kCol);
  EXPECT_EQ(text, "");
  EXPECT_EQ(status, EditExit);
  EXPECT_EQ(Cells(rig.scr(), kRow, kCol, 10), "ABC" + Repeat(7, 176));
  EXPECT_TRUE(Coloured(rig.scr(), kRow, kCol, 3, kNormalFg, kNormalBg));
  EXPECT_TRUE(Coloured(rig.scr(), kRow, kCol + 3, 7, kFieldFg, kFieldBg));
}

// F1 after typing: the initial text is gone for good, so the typed letter stays on the screen in
// the field colours and nothing is redrawn.
TEST(FieldEditorCells, F1AfterTypingLeavesTypedText) {
  Rig rig = ColourRig(Keys({"q", F(1)}));
  const auto [text, status] = FieldEditor(rig.s, kText10, "ABC", kRow, kCol);
  EXPECT_EQ(text, "Q");
  EXPECT_EQ(status, EditExit);
  EXPECT_EQ(Cells(rig.scr(), kRow, kCol, 10), "Q" + Repeat(9, 176));
  EXPECT_TRUE(Coloured(rig.scr(), kRow, kCol, 10, kFieldFg, kFieldBg));
  EXPECT_EQ(rig.scr().Fg(), kNormalFg);  // the editor still returns in the normal colours
}

// Backspace after the automatic ")": the ")" position shows fill again, the digit's position the
// full block, and the cursor stands on the block.
TEST(FieldEditorCells, BackspaceAfterLiteralMarksDigitPosition) {
  Rig rig = ColourRig(Keys({"123", BS, kEnter}));
  const auto [text, status] = FieldEditor(rig.s, kPhone, "", kRow, kCol);
  const Screen& after_bs = rig.before_key.at(4);
  EXPECT_EQ(Cells(after_bs, kRow, kCol, 7), "(12" + Repeat(1, 219) + Repeat(3, 176));
  EXPECT_TRUE(Coloured(after_bs, kRow, kCol, 7, kFieldFg, kFieldBg));
  EXPECT_EQ(after_bs.Row(), kRow);
  EXPECT_EQ(after_bs.Col(), kCol + 3);
  EXPECT_EQ(text, "(12");
  EXPECT_EQ(status, EditEnter);
}

// An initial text longer than the mask is drawn in full with no fill after it.
TEST(FieldEditorCells, LongInitialShownInFull) {
  Rig rig = ColourRig(Keys({kEnter}));
  rig.scr().PrintAt(kRow, kCol + 6, "#");  // marks the cell after the long text
  FieldEditor(rig.s, "XXX", "ABCDEF", kRow, kCol);
  const Screen& waiting = rig.before_key.at(0);
  EXPECT_EQ(Cells(waiting, kRow, kCol, 7), "ABCDEF#");
}

// The standard key bar from column 11 of row 25, the layaway bar from column 1, both in the field
// colours, both left on the screen; writing row 25 never scrolls the text window.
TEST(FieldEditorCells, KeyBars) {
  const std::string standard = "F1-EXIT  F2-BACK  F3-SCREEN  F4-PRINTER  F5-SKIP  F6-GO/SAVE";
  const std::string layaway =
      "     F1 EXIT   F2 BACK   F3 SCREEN DISPLAY   F4 PRINT   F5 SKIP   F6 SAVE";
  Rig rig = ColourRig(Keys({kEnter, kEnter}));
  rig.scr().PrintAt(1, 1, "TOP ROW");
  rig.scr().PrintAt(24, 1, "ROW 24");
  FieldEditor(rig.s, "XX", "", kRow, kCol);
  EXPECT_EQ(Cells(rig.scr(), 25, 1, 10), Repeat(10, ' '));
  EXPECT_EQ(Cells(rig.scr(), 25, 11, int(standard.size())), standard);
  EXPECT_TRUE(Coloured(rig.scr(), 25, 11, int(standard.size()), kFieldFg, kFieldBg));

  rig.scr().SetColor(kNormalFg, kNormalBg);
  rig.scr().ClearRow(25);
  rig.scr().PrintAt(5, 1, "AMOUNT: ");
  FieldEditorHere(rig.s, "999", "");
  EXPECT_EQ(Cells(rig.scr(), 25, 1, int(layaway.size())), layaway);
  EXPECT_TRUE(Coloured(rig.scr(), 25, 1, int(layaway.size()), kFieldFg, kFieldBg));
  EXPECT_EQ(Cells(rig.scr(), 1, 1, 7), "TOP ROW");
  EXPECT_EQ(Cells(rig.scr(), 24, 1, 6), "ROW 24");
}

// The layaway copy puts the field where the prompt left the cursor.
TEST(FieldEditorCells, LayawayCopyStartsAtCursor) {
  Rig rig = ColourRig(Keys({"12", kEnter}));
  rig.scr().PrintAt(7, 3, "AMOUNT PAID: ");
  const std::string text = FieldEditorHere(rig.s, "9999", "").text;
  const Screen& waiting = rig.before_key.at(0);
  EXPECT_EQ(Cells(waiting, 7, 16, 4), Repeat(4, 176));
  EXPECT_EQ(waiting.Col(), 16);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(Cells(rig.scr(), 7, 3, 17), "AMOUNT PAID: 12  ");
}

// A field on row 24 ending in column 80 fills its last cell without scrolling the window.
TEST(FieldEditorCells, FieldEndingInLastColumnDoesNotScroll) {
  Rig rig = ColourRig(Keys({"AB"}));
  rig.scr().PrintAt(1, 1, "TOP ROW");
  const std::string text = FieldEditor(rig.s, "XX", "", 24, 79).text;
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(Cells(rig.scr(), 24, 79, 2), "AB");
  EXPECT_EQ(Cells(rig.scr(), 1, 1, 7), "TOP ROW");
}

}  // namespace
}  // namespace vrn::testing
