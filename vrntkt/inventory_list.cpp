// The inventory list of the stock number prompt: the items whose description holds a search text
// (or all of them), in stock-number order, 20 to a page with "Press C to continue, S to stop",
// the S key ending the list at any time; afterwards the characters of the ticket screen are put
// back row for row. Nothing is written to any file.
#include <array>
#include <string>

#include "numtext/numtext.h"
#include "toolkit/field_editor.h"
#include "toolkit/listing.h"
#include "toolkit/screens.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

constexpr int kPageLines = 20;
constexpr std::string_view kSearchPrompt = "Enter DESCRIPTION search string or ENTER for all: ";

// Asks the search text. False when the clerk leaves with F1 (nothing is listed).
bool AskSearch(Session& s, std::string& search) {
  s.scr.Clear();
  while (true) {
    CenterText(s, 1, kSearchPrompt);
    search = FieldEditor(s, std::string(30, 'X'), "", 2, 25);
    switch (s.EditStatus) {
      case EditExit: return false;
      case EditEmpty: search.clear(); return true;
      case EditEnter: return true;
      default: s.scr.Bell(); break;  // F2 to F6: the prompt again, the screen as it is
    }
  }
}

// S ends the list at once, without the item in hand; other keys are discarded.
constexpr ListingKeys kListKeys{PauseKeys::kNone, StopKey::kAtOnce};

// Lists the matching items page by page until the index ends or the clerk stops the list. The
// page prompt comes before the item after a full page is examined, whether it matches or not.
void ListItems(Session& s, const std::string& search) {
  s.scr.Clear();
  s.scr.Locate(1, 1);
  Listing listing(s, kListKeys);
  int64_t n = 0;  // index entry in hand
  auto next = [&](InventoryRecord& item) {
    if (++n > s.files.IndexCount) return false;
    item = s.files.ReadInventory(RecordNumber(s.files.ReadIndex(n).IndexRecNo));
    return true;
  };
  WalkRecords<InventoryRecord>(listing, next, [&](const InventoryRecord& item) {
    if (listing.Lines() == kPageLines && !listing.ContinueOrStop()) return false;
    if (!search.empty() && item.Description.find(search) == std::string::npos) return true;
    s.scr.PrintLine(item.StockNo + " " + item.Description +
                    Using(" #####.## ", NumValue(item.QtyOnHand)) + item.Unit + " " +
                    Using("$###,###.##", NumValue(item.Price1)));
    listing.Count();
    return true;
  });
}

}  // namespace

Step InventoryList(TicketProgram& p) {
  SetStep(1190);
  Session& s = p.s;
  s.scr.PrintAt(23, 1, "WORKING...");
  std::array<std::string, Screen::kRows> saved;  // the characters of rows 1 to 25
  for (int row = 1; row <= Screen::kRows; ++row) saved[size_t(row - 1)] = s.scr.RowText(row);

  std::string search;
  if (AskSearch(s, search)) ListItems(s, search);

  s.scr.ResetWindow();
  s.scr.PrintAt(25, 1, kBlankRow);
  PressEnter(s);
  // The characters come back in the colours now in force; the captions blink again when asked.
  for (int row = 1; row <= Screen::kRows; ++row) s.scr.PrintAt(row, 1, saved[size_t(row - 1)]);
  s.scr.PrintAt(23, 1, std::string(10, ' '));
  return Step::StockNo;
}

}  // namespace vrn::ticket
