// The menu on the real terminal and devices. Unlike the three programs it takes no lock of the
// data directory: it changes no file, and a second terminal may show the menu of the same shop.
#include "platform/posix/run.h"
#include "vrn/menu.h"

namespace vrn::menu {

int RunMenuOnTerminal() {
  return RunOnTerminal("VRN", [](Console& console, Devices& devices) {
    Session s(console, devices);
    return RunMenu(s);
  });
}

}  // namespace vrn::menu
