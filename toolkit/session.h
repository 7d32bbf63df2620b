// The Session every screen of a program works on: the program-wide values (program_values.h)
// with what the screens add and the colour shortcuts. A test builds a Session over the scripted
// display and fake devices.
#pragma once

#include "toolkit/program_values.h"

namespace vrn {

class Session : public ProgramValues {
 public:
  Session(Console& console, Devices devices) : ProgramValues(console, devices) {}

  // Colour shortcuts: normal text (border too) and field colours.
  void Normal() {
    scr.SetColor(colors.NormalFg, colors.NormalBg);
    scr.SetBorder(colors.NormalBg);
  }
  void Field() { scr.SetColor(colors.FieldFg, colors.FieldBg); }
};

}  // namespace vrn
