// The command table of VRN: every command's name, its lines of "VRN --help" and its handler, and
// the one dispatch over it, which takes the lock first where the command wants it and is the one
// place a failure of a file or a device is caught and told. The bare "VRN" is the menu (main).
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn {

// Runs the command of args (args[0] the program name, args[1] the command); an unknown command
// gets its message and exit code 1.
shop::ShopOutcome RunCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);

// The text of "VRN --help": the usage lines of the table, then what the options and files take.
std::string HelpText();

}  // namespace vrn
