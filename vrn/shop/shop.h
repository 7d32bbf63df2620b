// What every VRN command works with and checks first: the context a command runs in (its output,
// the devices, the lock) and its outcome, a shop in the current directory, and the single-program
// lock with the repair it begins with; and the settings written as one step. The set-up commands
// are vrn/shop_commands.h, the command table of VRN vrn/commands.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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
  // Takes the run lock of the current directory shared and returns its holder (the lock is
  // released when the last copy goes); empty when a command that needs the shop to itself holds
  // it. RunCommand puts in its place, for the command's run, the run lock exclusive (lock_whole)
  // for a command that changes the shop, the shared one for one that reads beside the counters.
  std::function<std::shared_ptr<void>()> lock;
  // Takes the run lock exclusive for a command that changes the shop; empty (refused) while
  // another program runs, holder then naming which kind. None: lock as above (a test's shop).
  std::function<std::shared_ptr<void>(std::string& holder)> lock_whole = nullptr;
  // Why the lock was refused, when it was ("" for the message of a command holding the shop).
  std::string busy = "";
  // Set once the charge tickets waiting for their layaway registration have been named on err,
  // so that a command taking the lock more than once names them once.
  bool pending_told = false;
  // Writes a prompt on the terminal and reads a line there without echo (a manager code); none
  // when there is no terminal.
  std::function<std::optional<std::string>(const std::string&)> read_secret = nullptr;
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

// The current directory as the messages name it ("." when it cannot be told).
std::string CurrentDir();

// What a stopped restore leaves of its own in the shop's folder: the staging folder of the
// archive's files, and the dated folders ("VRN-OLD-YYYYMMDD-HHMMSS") of the files it replaced.
inline constexpr const char* kRestoreStaging = "VRN-RESTORE.TMP";
inline constexpr const char* kRestoreAsidePrefix = "VRN-OLD-";
// Removes those work files once no step of the journal is pending: the staging folder and any
// dated folder left empty. Called by every command after its repair; nothing else is touched.
void ClearRestoreLeftovers();

struct SettingsOptions;
// Writes "VRN.CMP" from t and, when o names a colour, "VRN.CLR" (t already changed by
// ApplySettings(o, t, false)); the new colour file goes in place with the totals.
void WriteSettings(const SettingsOptions& o, CompanyTotals& t);

}  // namespace vrn::shop
