// The menu on the real terminal and devices. Unlike the three programs it takes no lock of the
// data directory: it changes no file, and a second terminal may show the menu of the same shop.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/devices.h"
#include "platform/terminal/terminal_display.h"
#include "vrn/menu.h"

namespace vrn::menu {

int RunMenuOnTerminal() {
  std::optional<TerminalDisplay> display;
  try {
    display.emplace();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VRN: %s\n", e.what());
    return 1;
  }
  std::unique_ptr<RealDevices> real;
  try {
    real = std::make_unique<RealDevices>(&*display);
  } catch (const std::exception& e) {  // a malformed setting such as VRN_CLOCK
    display.reset();
    std::fprintf(stderr, "VRN: %s\n", e.what());
    return 1;
  }
  std::string message;  // written once the terminal is given back
  int status = 0;
  try {
    Console console(*display);
    Session s(console, real->devices());
    status = RunMenu(s);
  } catch (const std::exception& e) {
    message = std::string("stopped by an unexpected error: ") + e.what();
    status = 2;
  } catch (...) {
    message = "stopped by an unexpected error";
    status = 2;
  }
  real.reset();
  display.reset();
  if (!message.empty()) std::fprintf(stderr, "VRN: %s\n", message.c_str());
  return status;
}

}  // namespace vrn::menu
