// The form engine: the fields of one screen asked one after the other with the field editor, as
// the maintenance screens, the manual layaway entry and the ticket history search ask them.
// ENTER goes on, F2 goes back a field and F1 leaves; what a form does at its ends, with F5, F6
// and with ENTER on nothing, and which answers it takes, are its rules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/field_editor.h"
#include "toolkit/session.h"

namespace vrn {

struct FormField {
  std::string label;
  int row, label_col, field_col;
  std::string mask;
  std::string text;       // the value shown, kept by ENTER with nothing typed
  bool editable = true;   // false: shown only
};

// Each field's label, then its value blank-filled to the length of its mask.
void DrawForm(Session& s, const std::vector<FormField>& form);

enum class FormEnd {
  Saved,   // F6, and the form's save took it
  Filled,  // the last field answered, on a form that does not wrap around
  Back,    // F2 at the first field, on a form that F2 leaves there
  Exit,    // F1
};

// How one form's keys work; the defaults are the maintenance forms' rules. Field indexes are
// indexes into the form.
struct FormRules {
  KeyBar bar = KeyBar::kStandard;
  bool wraps = true;         // after the last field the first again; false: FormEnd::Filled
  bool back_leaves = true;   // F2 at the first field leaves the form; false: the bell
  bool skip_clears = false;  // F5 blanks the field's value and goes on; false: the bell
  // Called before field i is asked (each time it is asked).
  std::function<void(size_t i)> asking;
  // A typed answer of field i: "" takes it (as check may have changed it), else why not.
  // None: every answer is taken.
  std::function<std::string(size_t i, std::string& typed)> check;
  // ENTER with nothing typed at field i: true goes on (empty may fill the field in and show
  // it), false sounds the bell and asks again. None: the value shown is kept.
  std::function<bool(size_t i, FormField& f)> empty;
  // F6: "" once saved, else why not. None: F6 sounds the bell.
  std::function<std::string()> save;
  // Says why an answer or a save was refused; the field is asked again. None: the bell.
  std::function<void(const std::string& why)> refuse;
};

// Edits the form's editable fields in order from the field at index first (an editable one).
// Function keys a form has no use for (F3, F4, and F5 and F6 unless the rules give them one)
// sound the bell.
FormEnd EditForm(Session& s, std::vector<FormField>& form, const FormRules& rules,
                 size_t first = 0);

}  // namespace vrn
