// The command-line set-up of a shop by the VRN stand-in: "VRN init", "settings", the CSV imports
// and exports, the period closes and the demonstration shop, and what every command needs of the
// world (ShopContext). The command table of VRN (vrn/commands.h) runs them.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "vrninc/company.h"

namespace vrn::shop {

// What a command needs of the world outside the data directory.
struct ShopContext {
  std::ostream& out;        // what the command reports
  std::ostream& err;        // what went wrong
  std::string program_dir;  // directory of the installed programs (LAYAWAY for "LAYAWAY.EXE")
  // The printer and clock, made only when a close needs them.
  std::function<Devices()> devices;
  // Takes the single-program lock of the current directory and returns its holder (the lock is
  // released when the last copy goes); empty when another program of the system holds it.
  // Commands that change files take it first and let it go before they return.
  std::function<std::shared_ptr<void>()> lock;
  // Set once the charge tickets waiting for their layaway registration have been named on err,
  // so that a command taking the lock more than once names them once.
  bool pending_told = false;
};

struct ShopOutcome {
  int exit_code = 0;      // 0 done, 1 failed
  bool run_menu = false;  // "VRN demo": the current directory is now the shop; open the menu
};

// The checks every command that reads or changes a shop makes first: a shop in the current
// directory (else a message and false), and the single-program lock (else a message and an empty
// holder).
bool NeedShop(ShopContext& ctx);
std::shared_ptr<void> TakeLock(ShopContext& ctx);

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
struct SettingsOptions;
int InitShop(const SettingsOptions& options, const std::string& footer, ShopContext& ctx);
// Writes "VRN.CMP" from t and, when o names a colour, "VRN.CLR" (t already changed by
// ApplySettings(o, t, false)); the new colour file goes in place with the totals.
void WriteSettings(const SettingsOptions& o, CompanyTotals& t);

}  // namespace vrn::shop
