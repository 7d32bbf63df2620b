// Runs the report program without a terminal, for the benchmark: the report library over a
// scripted keyboard with the real devices (the printer stream of VRN_PRINTER, the clock of
// VRN_CLOCK). Each argument is a key: "F1" to "F10", "ENTER", or text typed one key a character.
// The program runs until the script has no more keys for a question (normally the menu after the
// report), then ends with exit code 0; the menu has closed all files and ended the print job.
// Usage: vrnrept_driver F D F4 ENTER
#include <cstdio>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/testing/fakes.h"
#include "toolkit/session.h"
#include "vrnrept/report.h"

int main(int argc, char** argv) {
  std::vector<std::string> keys;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "ENTER") {
      keys.push_back("\r");
    } else if (a.size() >= 2 && a[0] == 'F' && a.find_first_not_of("0123456789", 1) == std::string::npos) {
      keys.push_back(vrn::key::F(std::stoi(a.substr(1))));
    } else {
      for (char c : a) keys.emplace_back(1, c);
    }
  }
  vrn::testing::ScriptedDisplay display(keys);
  vrn::Console console(display);
  vrn::RealDevices real(&display);
  vrn::Session s(console, real.devices());
  try {
    vrn::report::RunReportProgram(s);
  } catch (const vrn::KeysExhausted&) {
    return 0;  // the script is done
  }
  std::fprintf(stderr, "vrnrept_driver: the program ended before the script did\n");
  return 1;
}
