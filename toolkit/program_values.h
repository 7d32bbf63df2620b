// The program-wide values of one run of an interactive program: its screen and keyboard, its
// devices, the four screen colours, the record files, the company totals and the colour answer.
// Session (session.h) adds what the screens and the field editor keep; every program works on one
// Session.
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/devices.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn {

struct Colors {
  int NormalFg = 7;  // ordinary text, prompts, redrawn fields
  int NormalBg = 0;  // background of ordinary text and the border
  int FieldFg = 0;   // a field being edited, the key bar, "Press ENTER to continue."
  int FieldBg = 7;
  void SetColour() { *this = Colors{11, 1, 7, 4}; }  // colour screen ("Y")
  void SetMono() { *this = Colors{}; }              // monochrome screen ("N"), the start values
};

class ProgramValues {
 public:
  ProgramValues(Console& console, Devices devices)
      : con(console), scr(console.screen()), dev(devices), printer(*devices.printer_port),
        list_printer(devices.ListPort()) {
    // A printer that keeps the program waiting shows the screen as it stands, not an old one.
    printer.BeforeWait([&c = console] { c.Refresh(); });
    list_printer.BeforeWait([&c = console] { c.Refresh(); });
  }

  Console& con;
  Screen& scr;
  Devices dev;
  Printer printer;       // tickets, payment records, the day's close
  Printer list_printer;  // the wide listings: the printer of its own when there is one
  Colors colors;
  DataFiles files;
  CompanyTotals cmp;
  std::string ColorAnswer;  // first value of "VRN.CLR": "Y", "N", other, or empty when unreadable

  // Closes every record file and ends any print job.
  void CloseAllFiles() {
    files.CloseAll();
    printer.EndJob();
    if (dev.list_printer_port) list_printer.EndJob();
  }
  std::string Date() { return dev.clock->Date(); }
  std::string Time() { return dev.clock->Time(); }
};

}  // namespace vrn
