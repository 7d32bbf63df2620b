// The inventory list of the stock number prompt: the items whose description holds a search text
// (or all of them), in stock-number order, 20 to a page with "Press C to continue, S to stop",
// the S key ending the list at any time; afterwards the characters of the ticket screen are put
// back row for row. Nothing is written to any file.
#include <array>
#include <string>

#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

constexpr int kPageLines = 20;
constexpr std::string_view kSearchPrompt = "Enter DESCRIPTION search string or ENTER for all: ";
constexpr std::string_view kPagePrompt = "Press C to continue, S to stop";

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

// The page pause: true to go on ("C"), false to stop ("S").
bool NextPage(Session& s) {
  s.scr.ResetWindow();
  while (true) {
    s.scr.PrintAt(25, 26, kPagePrompt);
    s.scr.Locate(24, 1);
    std::string key = s.con.WaitKey();
    if (key == "S" || key == "s" || key == "C" || key == "c") {
      s.scr.PrintAt(25, 26, std::string(32, ' '));
      s.scr.Clear();
      return key == "C" || key == "c";
    }
    s.scr.Bell();
  }
}

// Lists the matching items page by page until the index ends or the clerk stops the list.
void ListItems(Session& s, const std::string& search) {
  s.scr.Clear();
  s.scr.Locate(1, 1);
  int lines = 0;
  for (int64_t n = 1; n <= s.files.IndexCount; ++n) {
    InventoryIndexEntry entry = s.files.ReadIndex(n);
    InventoryRecord item = s.files.ReadInventory(RecordNumber(entry.IndexRecNo));
    std::string key = s.con.PollKey();
    if (key == "S" || key == "s") return;
    if (lines == kPageLines) {
      lines = 0;
      if (!NextPage(s)) return;
    }
    if (!search.empty() && item.Description.find(search) == std::string::npos) continue;
    s.scr.PrintLine(item.StockNo + " " + item.Description +
                    Using(" #####.## ", NumValue(item.QtyOnHand)) + item.Unit + " " +
                    Using("$###,###.##", NumValue(item.Price1)));
    ++lines;
  }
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
