// LAYAWAY, the layaway program: the real terminal and devices around the layaway library.
#include "layaway/layaway.h"
#include "platform/posix/run.h"
#include "toolkit/session.h"

int main() {
  return vrn::RunInteractive("LAYAWAY", [](vrn::Console& console, vrn::Devices& devices) {
    vrn::Session s(console, devices);
    return vrn::layaway::RunLayawayProgram(s);
  });
}
