// The search question, the item line and the end of the search lists.
#include "toolkit/search_list.h"

#include "numtext/numtext.h"
#include "toolkit/field_editor.h"
#include "toolkit/screens.h"

namespace vrn {

// The typed text goes into search before the status is examined, so the caller's string is
// overwritten even when the answer is false.
bool AskSearchText(Session& s, std::string_view prompt, std::string& search) {
  s.scr.Clear();
  while (true) {
    CenterText(s, 1, prompt);
    const auto [typed, status] = FieldEditor(s, std::string(30, 'X'), "", 2, 25);
    search = typed;
    switch (status) {
      case EditExit: return false;
      case EditEmpty: search.clear(); return true;
      case EditEnter: return true;
      default: s.scr.Bell(); break;
    }
  }
}

// Stock number, description and unit are joined as stored, with no trimming or padding here; only
// quantity and price pass through a numeric template.
std::string ItemListLine(const InventoryRecord& item) {
  return item.StockNo + " " + item.Description + " " + Using(kQuantityTemplate, NumValue(item.QtyOnHand)) + " " + item.Unit +
         " " + "$" + Using(kMoneyTemplate, NumValue(item.Price1));
}

// Blanking comes before the pause, so old row 25 text is gone while the clerk reads; column 80 is
// not written.
void EndSearchList(Session& s) {
  s.scr.ResetWindow();
  s.scr.PrintAt(25, 1, std::string(79, ' '));
  PressEnter(s);
}

}  // namespace vrn
