// The maintenance commands of VRN: item, item-add, item-delete, receive, stock-take,
// price-change, client, client-add, client-delete, footer and "import-items --update". Each
// checks its whole input first, refuses a fault with a message and changes nothing then, and
// prints what it changed.
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::maint {

// The commands, each given its command line (args[0] the program, args[1] the command) by the
// command table of VRN once a shop is here and the lock is held; a failure of a file or a device
// is told by the table. Each returns the exit code (0 done, 1 refused or failed).
using Args = std::vector<std::string>;
int ItemCommand(const Args& args, shop::ShopContext& ctx);
int ItemAddCommand(const Args& args, shop::ShopContext& ctx);
int ItemDeleteCommand(const Args& args, shop::ShopContext& ctx);
int ReceiveCommand(const Args& args, shop::ShopContext& ctx);
int StockTakeCommand(const Args& args, shop::ShopContext& ctx);
int PriceChangeCommand(const Args& args, shop::ShopContext& ctx);
int ClientCommand(const Args& args, shop::ShopContext& ctx);  // client, client-add, client-delete
int FooterCommand(const Args& args, shop::ShopContext& ctx);
int ImportUpdateCommand(const Args& args, shop::ShopContext& ctx);  // import-items --update

}  // namespace vrn::maint
