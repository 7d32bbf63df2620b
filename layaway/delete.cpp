// Deleting a finished layaway: its client record leaves "LAYAWAY.CLI" and all its entries leave
// "LAYAWAY.DAT" once the clerk confirms with F6. No money total changes.
#include "layaway/layaway.h"
#include "layaway/layaway_screens.h"
#include "toolkit/field_editor.h"
#include "toolkit/listing.h"
#include "toolkit/screens.h"

namespace vrn::layaway {

namespace {

enum class Step { Lookup, Confirm, Remove, Menu };

Step AskLookup(Session& s, FoundLayaway& f) {
  SetStep(kStepDeleteLookup);
  switch (LookUpLayaway(s, "DELETE LAYAWAY", f)) {
    case Lookup::kMenu: return Step::Menu;
    case Lookup::kAgain: return Step::Lookup;
    case Lookup::kFound: return Step::Confirm;
  }
  return Step::Menu;
}

Step AskConfirm(Session& s) {
  SetStep(kStepDeleteConfirm);
  ShowKeyHint(s, hints::kExitBackDelete);
  const EditStatus status = FieldEditorHere(s, "X", "").status;
  switch (status) {
    case EditExit: return Step::Menu;
    case EditBack: return Step::Lookup;
    case EditSave: return Step::Remove;
    default: s.scr.Bell(); return Step::Confirm;  // only F6 deletes
  }
}

Step Remove(Session& s, const FoundLayaway& f) {
  RemoveLayaway(s, f.position, f.number);
  CenterText(s, 20, "DELETED!");
  PressEnter(s);
  return Step::Menu;
}

}  // namespace

void DeleteLayaway(Session& s) {
  FoundLayaway f;
  Step at = Step::Lookup;
  while (at != Step::Menu) {
    switch (at) {
      case Step::Lookup: at = AskLookup(s, f); break;
      case Step::Confirm: at = AskConfirm(s); break;
      case Step::Remove: at = Remove(s, f); break;
      case Step::Menu: break;
    }
  }
}

}  // namespace vrn::layaway
