// The menu on the real terminal and devices. Unlike the three programs it takes the lock of the
// data directory only while its maintenance screens are open, so a second terminal may show the
// menu of the same shop.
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
    }, [](const std::vector<std::string>& args, shop::ShopContext& ctx) { return RunCommand(args, ctx).exit_code; });
  });
}

}  // namespace vrn::menu
