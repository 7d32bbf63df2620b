// The menu's "B  BACK OFFICE": the end of the day with the cash count (and the week, month or
// year close when the day ends one), backups to a folder with the list of the backups there,
// restoring one of them, and the exports of the items, the clients and the sales journal. The
// screens run the VRN commands themselves (close-day, backup, restore, the exports), so a screen
// and its command do the same; each command takes the single-program lock only for its own step,
// never while the screens wait for a key.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/session.h"
#include "vrn/shop/manager_code.h"
#include "vrn/shop/shop.h"

namespace vrn::menu {

// Runs a command line of VRN ({"VRN", "close-day", ...}) as the shell does, through the command
// table of the program above the menu; its exit code.
using CommandRunner = std::function<int(const std::vector<std::string>&, shop::ShopContext&)>;

// The back office, behind the manager code when one is set, until F1 or "Q". Returns what the
// main menu is to say ("" nothing).
std::string BackOffice(Session& s, const shop::LockTaker& lock, const CommandRunner& run);

}  // namespace vrn::menu
