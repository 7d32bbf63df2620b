// The function title screen and the ticket-number lookup.
#include "layaway/layaway_screens.h"

#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"

namespace vrn::layaway {

void TitleScreen(Session& s, std::string_view title) {
  s.scr.Clear();
  DrawBox(s, 1, 1, 3, 80, 1);
  CenterText(s, 2, title);
}

Lookup LookUpLayaway(Session& s, std::string_view title, FoundLayaway& found) {
  TitleScreen(s, title);
  RightLabel(s, 5, "TICKET #: ");
  auto [typed, status] = FieldEditorHere(s, "9999999999", "");
  if (status == EditExit) return Lookup::kMenu;
  if (status != EditEnter) {
    s.scr.Bell();
    return Lookup::kAgain;
  }
  // Cleared only once Enter is given, so a retry carries nothing over from an earlier ticket.
  found = FoundLayaway{};
  found.typed = typed;
  found.number = TicketValue(typed);
  // Declared at this level so that the client file FindLayaway opens is still open for the record
  // read below.
  OpenFiles clients;
  found.position = FindLayaway(s, found.number, clients);
  // Position 0 also covers a number that reads as 0.
  if (found.position == 0) {
    s.scr.Bell();
    return Lookup::kAgain;
  }
  LayawayClientRecord r = s.files.ReadLayawayClient(found.position);
  CenterText(s, 8, r.LayClientName);
  CenterText(s, 9, r.LayAddress);
  CenterText(s, 10, r.LayCityStZip);
  CenterText(s, 11, r.LayPhone);
  // The sum stays unrounded in found; Amount() rounds only the figure printed: entries of 100.00
  // and -40.00 show 60.00.
  found.due = AmountDue(s, found.number);
  s.scr.PrintAt(12, 30, "AMOUNT DUE: " + Using(kMoneyTemplate, found.due.Amount()));
  return Lookup::kFound;
}

}  // namespace vrn::layaway
