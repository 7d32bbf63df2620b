// The form engine over the scripted screen: a table of rules and keys with how the form ended,
// the values it kept, the fields it asked in turn, the bells and the refusals; then what F5
// leaves on the screen and where the layaway form's fields and key bar stand.
#include <gtest/gtest.h>

#include "tests/toolkit/rig.h"
#include "toolkit/form.h"

namespace vrn::testing {
namespace {

// Four fields: a text, one shown only (never asked), a number that refuses "00", a text whose
// trailing blanks are cut.
std::vector<FormField> Fields() {
  return {
      {"A:", 5, 1, 10, "XX", "", true},
      {"B:", 6, 1, 10, "XXXXX", "SHOWN", false},
      {"C:", 7, 1, 10, "99", "", true},
      {"D:", 8, 1, 10, "XX", "QQ", true},
  };
}

enum class Save { kNone, kRefuses, kTakes };

struct FormCase {
  const char* name;
  bool wraps, back_leaves, skip_clears;
  bool empty_hook;  // ENTER on nothing: the bell at A, "ZZ" filled in at D
  Save save;
  bool refuse_hook;  // refusals are told to the hook (no bell) instead of the bell
  size_t first;
  std::vector<std::string> keys;
  FormEnd end;
  std::vector<std::string> texts;  // of A, B, C, D afterwards
  std::vector<size_t> asked;       // the fields asked, in turn
  int bells;
  std::vector<std::string> refused;  // what the refuse hook was told
};

// The maintenance rules are the defaults: wrap around, F2 at the first field leaves.
const std::vector<FormCase> kCases = {
    // ENTER goes on past the shown-only field; after the last field the first again.
    {"AnswersGoOnAndWrap", true, true, false, false, Save::kNone, true, 0,
     Keys({"a", kEnter, "12", "x", kEnter, F(1)}), FormEnd::Exit, {"A", "SHOWN", "12", "X"},
     {0, 2, 3, 0}, 0, {}},
    // A form that does not wrap is filled after its last field.
    {"LastFieldFillsForm", false, true, false, false, Save::kNone, true, 0,
     Keys({"a", kEnter, "12", "x", kEnter}), FormEnd::Filled, {"A", "SHOWN", "12", "X"},
     {0, 2, 3}, 0, {}},
    // F2 goes back a field, past the shown-only one; at the first field it leaves the form...
    {"BackThenBackOut", true, true, false, false, Save::kNone, true, 0,
     Keys({"a", kEnter, F(2), F(2)}), FormEnd::Back, {"A", "SHOWN", "", "QQ"}, {0, 2, 0}, 0, {}},
    // ... or, where F2 does not leave, sounds the bell and asks it again.
    {"BackAtFirstRings", false, false, false, false, Save::kNone, true, 0,
     Keys({F(2), F(1)}), FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {0, 0}, 1, {}},
    // A refused answer is told and asked again; the value stays as it was.
    {"RefusedAnswerAskedAgain", false, true, false, false, Save::kNone, true, 2,
     Keys({"00", "07", kEnter}), FormEnd::Filled, {"", "SHOWN", "07", "QQ"}, {2, 2, 3}, 0,
     {"zero"}},
    // Without a refuse hook a refusal is the bell.
    {"RefusedWithoutHookRings", false, true, false, false, Save::kNone, false, 2,
     Keys({"00", F(1)}), FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {2, 2}, 1, {}},
    // The check may change what it takes: D loses its trailing blank.
    {"CheckChangesAnswer", false, true, false, false, Save::kNone, true, 3, Keys({"x "}),
     FormEnd::Filled, {"", "SHOWN", "", "X"}, {3}, 0, {}},
    // ENTER on nothing keeps the value shown and goes on.
    {"EmptyKeepsValue", false, true, false, false, Save::kNone, true, 0,
     Keys({kEnter, "12", kEnter}), FormEnd::Filled, {"", "SHOWN", "12", "QQ"}, {0, 2, 3}, 0, {}},
    // With an empty hook: refused at A (the bell), filled in at D.
    {"EmptyHookRingsOrFills", false, true, false, true, Save::kNone, true, 0,
     Keys({kEnter, "a", kEnter, "12", kEnter}), FormEnd::Filled, {"A", "SHOWN", "12", "ZZ"},
     {0, 0, 2, 3}, 1, {}},
    // F5 blanks the value and goes on where the rules say so, else rings; F3 and F4 always ring.
    {"SkipClears", false, true, true, false, Save::kNone, true, 3, Keys({F(5)}), FormEnd::Filled,
     {"", "SHOWN", "", ""}, {3}, 0, {}},
    {"SkipRingsByDefault", false, true, false, false, Save::kNone, true, 3,
     Keys({F(5), F(3), F(4), F(1)}), FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {3, 3, 3, 3}, 3, {}},
    // F6 with no save rings; a refused save is told and the same field asked again; a save
    // taken ends the form with the answers so far.
    {"SaveNoneRings", true, true, false, false, Save::kNone, true, 0, Keys({F(6), F(1)}),
     FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {0, 0}, 1, {}},
    {"SaveRefusedStays", true, true, false, false, Save::kRefuses, true, 0,
     Keys({"a", kEnter, F(6), F(1)}), FormEnd::Exit, {"A", "SHOWN", "", "QQ"}, {0, 2, 2}, 0,
     {"cannot save"}},
    {"SaveTaken", true, true, false, false, Save::kTakes, true, 0, Keys({"a", kEnter, F(6)}),
     FormEnd::Saved, {"A", "SHOWN", "", "QQ"}, {0, 2}, 0, {}},
    // What is typed in the field F6 is pressed in is saved with it, checked as ENTER checks it
    // (it was dropped: the screen showed the typed value, the save kept the old one); F6 on
    // nothing typed keeps the value shown.
    {"SaveTakesTheFieldTyped", true, true, false, false, Save::kTakes, true, 2, Keys({"1", F(6)}),
     FormEnd::Saved, {"", "SHOWN", "1", "QQ"}, {2}, 0, {}},
    {"SaveRefusesABadFieldTyped", true, true, false, false, Save::kTakes, true, 0,
     Keys({"y", F(6), F(1)}), FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {0, 0}, 0, {"no y"}},
    {"SaveOnNothingTypedKeepsTheValue", true, true, false, false, Save::kTakes, true, 3,
     Keys({F(6)}), FormEnd::Saved, {"", "SHOWN", "", "QQ"}, {3}, 0, {}},
    // The form may start at a later field; F2 from there goes back to the earlier ones.
    {"StartsAtFirstGiven", false, false, false, false, Save::kNone, true, 3,
     Keys({F(2), F(2), F(1)}), FormEnd::Exit, {"", "SHOWN", "", "QQ"}, {3, 2, 0}, 0, {}},
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class FormTable : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormTable, EndsKeepsAndAsks) {
  const FormCase& c = GetParam();
  Rig rig(c.keys);
  std::vector<FormField> form = Fields();
  std::vector<size_t> asked;
  std::vector<std::string> refused;
  FormRules rules;
  rules.wraps = c.wraps;
  rules.back_leaves = c.back_leaves;
  rules.skip_clears = c.skip_clears;
  rules.asking = [&](size_t i) { asked.push_back(i); };
  rules.check = [](size_t i, std::string& typed) {
    if (i == 2 && typed == "00") return std::string("zero");
    if (i == 0 && typed == "Y") return std::string("no y");
    if (i == 3 && typed.back() == ' ') typed.pop_back();
    return std::string();
  };
  if (c.empty_hook) {
    rules.empty = [](size_t i, FormField& f) {
      if (i == 0) return false;
      if (i == 3) f.text = "ZZ";
      return true;
    };
  }
  if (c.save != Save::kNone)
    rules.save = [&] { return c.save == Save::kRefuses ? std::string("cannot save") : std::string(); };
  if (c.refuse_hook) rules.refuse = [&](const std::string& why) { refused.push_back(why); };

  EXPECT_EQ(EditForm(rig.s, form, rules, c.first), c.end);
  std::vector<std::string> texts;
  for (const FormField& f : form) texts.push_back(f.text);
  EXPECT_EQ(texts, c.texts);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(rig.scr().Bells(), c.bells);
  EXPECT_EQ(refused, c.refused);
  EXPECT_EQ(rig.display.KeysLeft(), 0u) << "the form ended before the last key";
}

INSTANTIATE_TEST_SUITE_P(Cases, FormTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The form drawn: labels, then values blank-filled to their masks; F5 blanks the field on the
// screen as well.
TEST(FormScreen, DrawnAndSkipBlanksField) {
  Rig rig(Keys({F(5)}));
  std::vector<FormField> form = Fields();
  DrawForm(rig.s, form);
  EXPECT_EQ(Cells(rig.scr(), 6, 1, 14), "B:       SHOWN");
  EXPECT_EQ(Cells(rig.scr(), 8, 10, 3), "QQ ");
  FormRules rules;
  rules.wraps = false;
  rules.skip_clears = true;
  EXPECT_EQ(EditForm(rig.s, form, rules, 3), FormEnd::Filled);
  EXPECT_EQ(Cells(rig.scr(), 8, 10, 2), "  ");
}

// The layaway form's key bar on row 25 from column 1, its field where the form puts it.
TEST(FormScreen, LayawayBarAndField) {
  Rig rig(Keys({"7", F(1)}));
  std::vector<FormField> form = {{"AMOUNT: ", 5, 32, 40, "999", "", true}};
  FormRules rules;
  rules.bar = KeyBar::kLayaway;
  EXPECT_EQ(EditForm(rig.s, form, rules), FormEnd::Exit);
  const Screen& waiting = rig.before_key.at(1);
  EXPECT_EQ(Cells(waiting, 25, 1, 12), "     F1 EXIT");
  EXPECT_EQ(Cells(waiting, 5, 40, 1), "7");
  EXPECT_EQ(waiting.Col(), 41);
}

}  // namespace
}  // namespace vrn::testing
