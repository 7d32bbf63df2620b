// The menu of the VRN stand-in for the main system program: the screen a user lands on in a
// shop's data directory, whose keys start the ticket, report and layaway programs in place of the
// menu, and to which each of them hands back control when the user leaves it.
#pragma once

#include <string>

#include "toolkit/session.h"

namespace vrn::menu {

// Names of the programs the menu starts, found beside the VRN program.
inline constexpr const char* kTicketProgram = "VRNTKT";
inline constexpr const char* kReportProgram = "VRNREPT";
inline constexpr const char* kLayawayProgram = "LAYAWAY";

// Shows the menu and reads keys until the user quits ("Q": returns 0, the screen cleared) or a
// program is started ("T", "R", "L": the menu is replaced and does not return). A program that
// cannot be started is told on the menu's message line and the menu stays.
int RunMenu(Session& s);

// Draws the menu screen (used by RunMenu; a test looks at it).
void DrawMenu(Session& s, const std::string& message);

// The menu on the real terminal and devices, from main(). It takes no lock: the menu changes no
// file, and the program it starts takes the data directory's lock itself.
int RunMenuOnTerminal();

}  // namespace vrn::menu
