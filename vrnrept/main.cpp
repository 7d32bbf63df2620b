// VRNREPT, the report program: the report library on the terminal and the real devices.
#include "platform/posix/run.h"
#include "toolkit/session.h"
#include "vrnrept/report.h"

int main() {
  return vrn::RunInteractive("VRNREPT", [](vrn::Console& console, vrn::Devices& devices) {
    vrn::Session s(console, devices);
    return vrn::report::RunReportProgram(s);
  });
}
