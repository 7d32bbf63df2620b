// The Session every screen of a program works on: the program-wide values (program_values.h)
// with what the screens add, the colour shortcuts and the ending code of the last field. A test
// builds a Session over the scripted display and fake devices.
#pragma once

#include "toolkit/program_values.h"

namespace vrn {

class Session : public ProgramValues {
 public:
  Session(Console& console, Devices devices) : ProgramValues(console, devices) {}

  int EditStatus = 0;  // ending code of the last FieldEditor call

  // Colour shortcuts: normal text (border too) and field colours.
  void Normal() {
    scr.SetColor(colors.NormalFg, colors.NormalBg);
    scr.SetBorder(colors.NormalBg);
  }
  void Field() { scr.SetColor(colors.FieldFg, colors.FieldBg); }
};

}  // namespace vrn
