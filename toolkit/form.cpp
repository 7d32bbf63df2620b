// The form engine: one loop over the editable fields of a form, asking each with the field
// editor and going on, back or out by how it was left and by the form's rules.
#include "toolkit/form.h"

#include "vrninc/records.h"

namespace vrn {

void DrawForm(Session& s, const std::vector<FormField>& form) {
  for (const auto& f : form) {
    s.scr.PrintAt(f.row, f.label_col, f.label);
    s.scr.PrintAt(f.row, f.field_col, FieldText(f.text, f.mask.size()));
  }
}

FormEnd EditForm(Session& s, std::vector<FormField>& form, const FormRules& rules, size_t first) {
  std::vector<size_t> order;  // the editable fields
  size_t at = 0;              // the one asked, in order
  for (size_t i = 0; i < form.size(); ++i) {
    if (!form[i].editable) continue;
    if (i == first) at = order.size();
    order.push_back(i);
  }
  const auto refuse = [&](const std::string& why) {
    if (rules.refuse) {
      rules.refuse(why);
    } else {
      s.scr.Bell();
    }
  };
  while (true) {
    const size_t i = order[at];
    FormField& f = form[i];
    if (rules.asking) rules.asking(i);
    auto [typed, status] = EditField(s, f.mask, f.text, f.row, f.field_col, rules.bar);
    switch (status) {
      case EditEnter: {
        const std::string why = rules.check ? rules.check(i, typed) : std::string();
        if (!why.empty()) {
          refuse(why);
          continue;
        }
        f.text = typed;
        break;
      }
      case EditEmpty:
        if (rules.empty && !rules.empty(i, f)) {
          s.scr.Bell();
          continue;
        }
        break;
      case EditBack:
        if (at > 0) {
          --at;
        } else if (rules.back_leaves) {
          return FormEnd::Back;
        } else {
          s.scr.Bell();
        }
        continue;
      case EditExit: return FormEnd::Exit;
      case EditSkip:
        if (!rules.skip_clears) {
          s.scr.Bell();
          continue;
        }
        f.text.clear();
        s.scr.PrintAt(f.row, f.field_col, std::string(f.mask.size(), ' '));
        break;
      case EditSave: {
        if (!rules.save) {
          s.scr.Bell();
          continue;
        }
        // What was typed in this field before F6 is its answer, checked as ENTER checks it
        // (nothing typed, or only a leading literal, keeps the value shown).
        if (TypedSomething(f.mask, typed)) {
          const std::string bad = rules.check ? rules.check(i, typed) : std::string();
          if (!bad.empty()) {
            refuse(bad);
            continue;
          }
          f.text = typed;
        }
        const std::string why = rules.save();
        if (why.empty()) return FormEnd::Saved;
        refuse(why);
        continue;
      }
      default: s.scr.Bell(); continue;
    }
    // The field is answered: the next one.
    if (++at < order.size()) continue;
    if (!rules.wraps) return FormEnd::Filled;
    at = 0;
  }
}

}  // namespace vrn
