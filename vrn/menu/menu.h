// The menu of the VRN stand-in for the main system program: the screen a user lands on in a
// shop's data directory, whose keys start the ticket, report and layaway programs in place of the
// menu, and to which each of them hands back control when the user leaves it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolkit/session.h"
#include "vrn/menu/back_office.h"

namespace vrn::menu {

// Names of the programs the menu starts, found beside the VRN program.
inline constexpr const char* kTicketProgram = "VRNTKT";
inline constexpr const char* kReportProgram = "VRNREPT";
inline constexpr const char* kLayawayProgram = "LAYAWAY";

// Takes the run lock of the data directory shared and returns its holder; empty when a command
// that has the shop to itself holds it.
using LockTaker = std::function<std::shared_ptr<void>()>;
// Takes the whole shop (the run lock exclusive) and returns its holder; empty while another
// program runs in the shop, holder then naming its kind ("the ticket program (VRNTKT)").
using WholeLockTaker = std::function<std::shared_ptr<void>(std::string& holder)>;

// Shows the menu and reads keys until the user quits ("Q": returns 0, the screen cleared) or a
// program is started ("T", "R", "L": the menu is replaced and does not return). A program that
// cannot be started is told on the menu's message line and the menu stays. "M" opens the
// maintenance screens, which change the shop from records read earlier: they hold the whole shop
// (whole) for as long as they are open, and are refused, naming the kind of program, while any
// other runs there (no whole taker: lock's holder; neither: no lock is needed). "B" opens the
// back office, whose screens run the VRN commands through run (none given: they cannot run, and
// say so). When a manager code is set, B, M and the history's print ask for it first, before
// any lock (lock is taken for each check of a code only).
int RunMenu(Session& s, const LockTaker& lock = {}, const CommandRunner& run = {},
            const WholeLockTaker& whole = {});

// Draws the menu screen (used by RunMenu; a test looks at it).
void DrawMenu(Session& s, const std::string& message);

// The menu on the real terminal and devices, from main(). It takes the whole shop only while the
// maintenance screens are open: the menu itself changes no file, and the program it starts takes
// the data directory's lock itself.
int RunMenuOnTerminal();

}  // namespace vrn::menu
