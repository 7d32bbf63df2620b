// A test-only program: draws the probe screen through the terminal backend, waits for one key
// and ends with the key's code as its exit status (the scan code for an extended key). Settings
// the tests give it:
//   PROBE_PIDFILE   its process id is written there before it draws (for the signal tests)
//   PROBE_SUSPEND   it first shows "SUSPENDING", gives the terminal back for a moment, then goes
//                   on (the display must take the terminal again and redraw)
//   PROBE_BELLS     the number of bells it rings with the probe screen (shown twice, so that a
//                   refresh with no new bell can be seen to ring none)
//   PROBE_POLL      it reads the key by polling (no wait) every 10 ms, as a listing does
//   PROBE_PAGER     after the key it runs the pager on the file named here, shows "PAGER <result>"
//                   above the probe screen and waits for another key, whose code it ends with
//   PROBE_EXEC      after the key it starts the main system program (VRN_MAIN); when that fails
//                   it shows "EXEC FAILED <error number>", waits for a key and ends with 99
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/posix/run.h"
#include "tests/platform/probe_screen.h"

int main() {
  return vrn::RunInteractive("SCREEN_PROBE", [](vrn::Console& console, vrn::Devices& devices) {
    if (const char* pidfile = std::getenv("PROBE_PIDFILE")) {
      if (FILE* f = std::fopen(pidfile, "w")) {
        std::fprintf(f, "%d\n", int(::getpid()));
        std::fclose(f);
      }
    }
    if (std::getenv("PROBE_SUSPEND")) {
      console.screen().PrintAt(1, 1, "SUSPENDING");
      console.Refresh();
      console.display().Suspend();
      ::usleep(200 * 1000);
    }
    vrn::probe::DrawProbeScreen(console.screen());
    if (const char* bells = std::getenv("PROBE_BELLS")) {
      for (int i = std::atoi(bells); i > 0; --i) console.screen().Bell();
      console.Refresh();
    }
    std::string k;
    if (std::getenv("PROBE_POLL")) {
      while ((k = console.PollKey()).empty()) ::usleep(10 * 1000);
    } else {
      k = console.WaitKey();
    }
    if (const char* file = std::getenv("PROBE_PAGER")) {
      bool shown = devices.programs->RunPager(file);
      console.screen().SetColor(7, 0);
      console.screen().PrintAt(1, 1, shown ? "PAGER OK" : "PAGER FAILED");
      k = console.WaitKey();
    }
    if (std::getenv("PROBE_EXEC")) {
      try {
        devices.programs->StartMainSystem();
      } catch (const vrn::Failure& f) {
        vrn::Screen& s = console.screen();
        s.SetColor(7, 0);
        s.Clear();
        s.PrintAt(1, 1, "EXEC FAILED " + std::to_string(int(f.kind)));
        console.WaitKey();
        return 99;
      }
    }
    int scan = vrn::key::ScanOf(k);
    return scan >= 0 ? scan : int((unsigned char)k[0]);
  });
}
