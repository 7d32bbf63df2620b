// The search lists of the ticket program's stock number prompt and of the maintenance screens:
// the search question, the line of an item, and the pages of 20 lines with the "Press C to
// continue, S to stop" prompt, the S key ending the list at once.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/listing.h"
#include "toolkit/session.h"
#include "vrninc/records.h"

namespace vrn {

inline constexpr int kSearchListPageLines = 20;  // lines of a page before the page prompt
inline constexpr std::string_view kItemSearchPrompt = "Enter DESCRIPTION search string or ENTER for all: ";

// Clears the screen and asks the search text: the prompt centred on row 1, a field of 30
// characters at row 2, column 25. ENTER on an empty field asks for all (search ""); F2 to F6
// sound the bell and ask again, the screen as it is. False when the clerk leaves with F1.
bool AskSearchText(Session& s, std::string_view prompt, std::string& search);

// An item as the search lists show it: stock number, description, quantity on hand, unit and
// first price.
std::string ItemListLine(const InventoryRecord& item);

// Lists the records that next(record) gives on a cleared screen from row 1, line_of(record,
// line) giving each one's line (false: the record is not listed). The page prompt comes before
// the record after a full page is examined, whether it is listed or not; S between two records
// ends the list at once; other keys are discarded.
template <typename Record, typename Next, typename LineOf>
void SearchList(Session& s, Next&& next, LineOf&& line_of) {
  s.scr.Clear();
  s.scr.Locate(1, 1);
  Listing listing(s, ListingKeys{PauseKeys::kNone, StopKey::kAtOnce});
  WalkRecords<Record>(listing, next, [&](const Record& record) {
    if (listing.Lines() == kSearchListPageLines && !listing.ContinueOrStop()) return false;
    std::string line;
    if (!line_of(record, line)) return true;
    s.scr.PrintLine(line);
    listing.Count();
    return true;
  });
}

// The end of a search list: the whole screen the window again, row 25 blanked (79 columns), then
// "Press ENTER to continue.".
void EndSearchList(Session& s);

}  // namespace vrn
