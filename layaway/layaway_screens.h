// Screen pieces the layaway functions share: the framed title of a function screen and the
// ticket-number lookup that the payment entry and the deletion both begin with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "layaway/layaway_files.h"
#include "toolkit/session.h"

namespace vrn::layaway {

// Clears the screen, frames rows 1 to 3 and centres the title on row 2.
void TitleScreen(Session& s, std::string_view title);

// The layaway a function works on, as the lookup found it.
struct FoundLayaway {
  std::string typed;     // the ticket number as typed
  double number = 0;     // its value
  int64_t position = 0;  // record of "LAYAWAY.CLI"
  DueSum due;            // what its entries add up to: the amount due shown
};

enum class Lookup {
  kMenu,   // F1 at the ticket number
  kAgain,  // refused (bell sounded): the function starts again
  kFound,  // the layaway is shown: client lines on rows 8 to 11, amount due on row 12
};

// The title screen, the "TICKET #: " question, the search of "LAYAWAY.CLI" and the display of
// the client and the amount due. Files are closed when it returns.
Lookup LookUpLayaway(Session& s, std::string_view title, FoundLayaway& found);

}  // namespace vrn::layaway
