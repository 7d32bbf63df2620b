// VRNTKT, the ticket program: the real terminal and devices around the ticket library.
#include "platform/posix/run.h"
#include "toolkit/session.h"
#include "vrntkt/program.h"

int main() {
  return vrn::RunInteractive("VRNTKT", [](vrn::Console& console, vrn::Devices& devices) {
    vrn::Session s(console, devices);
    return vrn::ticket::RunTicketProgram(s);
  });
}
