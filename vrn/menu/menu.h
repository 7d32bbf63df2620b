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

// Shows the menu and reads keys until the user quits ("Q": returns 0, the screen cleared) or a
// program is started ("T", "R", "L": the menu is replaced and does not return). A program that
// cannot be started is told on the menu's message line and the menu stays. "M" opens the
// maintenance screens, which run beside the counters: they hold the run lock (lock) shared for
// as long as they are open (none given: no lock is needed), and each save takes the step lock
// only while it reads the records it changes and stores them. "B" opens the
// back office, whose screens run the VRN commands through run (none given: they cannot run, and
// say so). When a manager code is set, B, M and the history's print ask for it first, before
// any lock (lock is taken for each check of a code only).
int RunMenu(Session& s, const LockTaker& lock = {}, const CommandRunner& run = {});

// Draws the menu screen (used by RunMenu; a test looks at it).
void DrawMenu(Session& s, const std::string& message);

// The menu on the real terminal and devices, from main(). It holds the run lock shared while the
// maintenance screens are open and for each check of the manager code: the menu itself changes
// no file, and the program it starts takes the data directory's lock itself.
int RunMenuOnTerminal();

}  // namespace vrn::menu
