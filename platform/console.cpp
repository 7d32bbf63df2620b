// Key reads through the display backend, showing the screen before each one.
#include "platform/console.h"

namespace vrn {

std::string Console::WaitKey() {
  display_.Refresh(screen_);
  return display_.ReadKey(true);
}

std::string Console::PollKey() {
  display_.Refresh(screen_);
  return display_.ReadKey(false);
}

}  // namespace vrn
