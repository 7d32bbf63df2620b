// VRN, the stand-in for the main system program. Bare "VRN" is the menu; every other command
// line is a command of the command table (vrn/commands.h) that keeps the shop or sets it up.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/posix/environment.h"
#include "platform/posix/run.h"
#include "vrn/commands.h"
#include "vrn/history/output.h"
#include "vrn/menu/menu.h"
#include "vrn/shop/shop.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (args.size() <= 1) return vrn::menu::RunMenuOnTerminal();
  std::unique_ptr<vrn::RealDevices> real;  // made only when a command needs the devices
  vrn::shop::ShopContext ctx{std::cout, std::cerr, {}, {}, {}};
  try {
    ctx.program_dir = vrn::ProgramDirectory();
  } catch (const std::exception&) {
    ctx.program_dir = ".";
  }
  ctx.devices = [&real]() {
    if (!real) real = std::make_unique<vrn::RealDevices>(nullptr);
    return real->devices();
  };
  ctx.read_secret = [](const std::string& prompt) { return vrn::ReadSecretLine(prompt); };
  ctx.lock = []() { return vrn::ProgramLock::Hold(false, vrn::ShopUser::kCommand); };
  ctx.lock_whole = [](std::string& holder) {
    return vrn::ProgramLock::Hold(true, vrn::ShopUser::kCommand, &holder);
  };
  const vrn::shop::ShopOutcome outcome = vrn::RunCommand(args, ctx);
  // A command that opens a shop (demo) shows its menu only on a terminal: run from a script,
  // the shop is made and the command has done its work.
  if (outcome.run_menu && outcome.exit_code == 0 && vrn::OnTerminal()) return vrn::menu::RunMenuOnTerminal();
  // What the command wrote must have reached its standard output (a full disk, a closed pipe).
  return vrn::history::FinishStandardOutput(outcome.exit_code, args[1], std::cout, std::cerr);
}
