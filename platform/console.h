// The screen and keyboard of a program: the cell buffer it draws into plus the backend that shows
// it and delivers keys. The terminal backend and the scripted test backend both implement Display.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace vrn {

// A backend: shows the buffer and reads keys.
class Display {
 public:
  virtual ~Display() = default;
  // Brings what is shown up to date with the buffer (and sounds any new bells).
  virtual void Refresh(const Screen& screen) = 0;
  // The next key: "" when none is waiting (wait == false), else one or two characters.
  virtual std::string ReadKey(bool wait) = 0;
  // Gives the terminal back before another program replaces this one or the program ends.
  virtual void Suspend() {}
};

// Thrown by the test backend when a script has no more keys: a test that expected the program to
// finish ends with an error instead of blocking.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("scripted keys ran out") {}
};

class Console {
 public:
  explicit Console(Display& display) : display_(display) {}
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Display& display() { return display_; }

  // Waits for a key (showing the screen first).
  std::string WaitKey();
  // A key if one is waiting, else "" (the screen is shown first).
  std::string PollKey();
  void Refresh() { display_.Refresh(screen_); }

 private:
  Screen screen_;
  Display& display_;
};

}  // namespace vrn
