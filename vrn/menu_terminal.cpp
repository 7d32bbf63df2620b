// The menu on the real terminal and devices. It takes the run lock shared while its maintenance
// screens are open and for each check of the manager code, and each command of the back office
// takes its own (see RunCommand).
#include "platform/posix/run.h"
#include "vrn/commands.h"
#include "vrn/menu/menu.h"

namespace vrn::menu {

int RunMenuOnTerminal() {
  return RunOnTerminal("VRN", [](Console& console, Devices& devices) {
    Session s(console, devices);
    return RunMenu(s, []() -> std::shared_ptr<void> {
      auto lock = std::make_shared<ProgramLock>();
      if (!lock->Acquire()) return nullptr;
      return lock;
    }, [](const std::vector<std::string>& args, shop::ShopContext& ctx) {
      ctx.lock_whole = [](std::string& holder) { return ProgramLock::Hold(true, ShopUser::kCommand, &holder); };
      return RunCommand(args, ctx).exit_code;
    });
  });
}

}  // namespace vrn::menu
