// The set-up commands of VRN: "VRN init", "settings", the CSV imports and exports, the period
// closes and the demonstration shop. They sit above the history (an export's output, a close's
// backup); the command table of VRN (vrn/commands.h) runs them.
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::shop {

// The commands of this part, each given its command line (args[0] the program name, args[1] the
// command) by the command table of VRN, which has taken the lock first where it should and tells
// a failure of a file or a device. Each returns the exit code.
int InitCommand(const std::vector<std::string>& args, ShopContext& ctx);
int SettingsCommand(const std::vector<std::string>& args, ShopContext& ctx);
int ImportCommand(const std::vector<std::string>& args, ShopContext& ctx, bool items);  // else clients
int ExportCommand(const std::vector<std::string>& args, ShopContext& ctx, bool items);
enum class Period;
int CloseCommand(std::vector<std::string> args, ShopContext& ctx, Period period);
ShopOutcome DemoCommand(const std::vector<std::string>& args, ShopContext& ctx);

// "VRN init" in the current directory with these settings; footer is the text of "VRN.TKT".
// Returns the exit code.
int InitShop(const SettingsOptions& options, const std::string& footer, ShopContext& ctx);

}  // namespace vrn::shop
