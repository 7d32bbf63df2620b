// The maintenance commands of VRN: item, item-add, item-delete, receive, stock-take,
// price-change, client, client-add, client-delete, footer and "import-items --update". Each
// checks its whole input first, refuses a fault with a message and changes nothing then, takes
// the single-program lock, and prints what it changed.
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::maint {

// Whether args (args[0] the program, args[1] the command) is a maintenance command.
bool IsMaintCommand(const std::vector<std::string>& args);
// Runs it; returns the exit code (0 done, 1 refused or failed).
int RunMaintCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);

}  // namespace vrn::maint
