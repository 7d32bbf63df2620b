// The command line of the VRN stand-in: "VRN init", "settings", the CSV imports and exports, the
// period closes and the demonstration shop, and the dispatch of every command line to its command
// (the history and backup commands of vrn/history included). The bare "VRN" is the menu; main
// hands every other command line to RunShopCommand, or to the maintenance commands.
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::shop {

struct ShopOutcome {
  int exit_code = 0;      // 0 done, 1 failed
  bool run_menu = false;  // "VRN demo": the current directory is now the shop; open the menu
};

// Runs the command of args (args[0] the program name, args[1] the command); an unknown command
// gets its message and exit code 1.
ShopOutcome RunShopCommand(const std::vector<std::string>& args, ShopContext& ctx);
// The text of "VRN --help".
std::string HelpText();

// "VRN init" in the current directory with these settings; footer is the text of "VRN.TKT".
// Returns the exit code.
int InitShop(const SettingsOptions& options, const std::string& footer, ShopContext& ctx);

}  // namespace vrn::shop
