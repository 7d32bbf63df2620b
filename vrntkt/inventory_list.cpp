// The inventory list of the stock number prompt: the items whose description holds a search text
// (or all of them), in stock-number order, 20 to a page with "Press C to continue, S to stop",
// the S key ending the list at any time; afterwards the characters of the ticket screen are put
// back row for row. Nothing is written to any file.
#include <array>
#include <string>

#include "toolkit/search_list.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

// Lists the matching items page by page until the index ends or the clerk stops the list.
void ListItems(Session& s, const std::string& search) {
  int64_t n = 0;  // index entry in hand
  auto next = [&](InventoryRecord& item) {
    if (++n > s.files.IndexCount) return false;
    item = s.files.ReadInventory(RecordNumber(s.files.ReadIndex(n).IndexRecNo));
    return true;
  };
  SearchList<InventoryRecord>(s, next, [&](const InventoryRecord& item, std::string& line) {
    if (!search.empty() && item.Description.find(search) == std::string::npos) return false;
    line = ItemListLine(item);
    return true;
  });
}

}  // namespace

Step InventoryList(TicketProgram& p) {
  SetStep(kStepInventoryList);
  Session& s = p.s;
  s.scr.PrintAt(23, 1, "WORKING...");
  std::array<std::string, Screen::kRows> saved;  // the characters of rows 1 to 25
  for (int row = 1; row <= Screen::kRows; ++row) saved[size_t(row - 1)] = s.scr.RowText(row);

  std::string search;
  if (AskSearchText(s, kItemSearchPrompt, search)) ListItems(s, search);

  EndSearchList(s);
  // The characters come back in the colours now in force; the captions blink again when asked.
  for (int row = 1; row <= Screen::kRows; ++row) s.scr.PrintAt(row, 1, saved[size_t(row - 1)]);
  s.scr.PrintAt(23, 1, std::string(10, ' '));
  return Step::StockNo;
}

}  // namespace vrn::ticket
