// The report program as a whole: the values its menu and its reports share, the preparation at
// start, the report menu with its three questions, and the run of the program through the common
// start-up and exit. main.cpp, the tests and the headless driver enter the program here.
#pragma once

#include <string>

#include "toolkit/startup.h"
#include "toolkit/session.h"

namespace vrn::report {

// The program-wide values of the menu and the report loop. The company name printed at the head
// of the inventory reports is s.cmp.CompanyName, read at start.
struct ReportState {
  std::string ReportChoice = "F";  // "C" catalog, "F" inventory master, "I" company information,
                                   // "L" client list, "R" reorders
  std::string DetailLevel = "D";   // "D" detailed, "S" summary
  std::string OutputTarget = "D";  // "D" the screen (display), "P" the printer
  std::string TypeSelection;       // inventory types of a catalog or reorder run; "ALL" every type
  // Least time in milliseconds between two showings of the screen while a listing runs. The
  // keyboard is still read before every record and the screen buffer takes every record; only
  // sending it to the terminal waits. 0 shows the screen before every record.
  int RefreshMs = 40;
};

// Reads "VRN.CMP" into s.cmp once at start. A missing or short file is not reported: the files
// are closed and the program goes on with what was read.
void ReadCompanyOnce(Session& s);

// The report menu and the reports it starts, one run after another, until the user leaves at
// the report question (F1 or "Q"). Every failure is thrown to the program loop.
void ReportMainScreen(Session& s, ReportState& st);

// The preparation and main-screen hooks of the program over one ReportState.
ProgramHooks ReportHooks(ReportState& st);

// The whole program on a session: start-up, the menu, leaving. Returns the exit code when the
// program ends back to the operating system.
int RunReportProgram(Session& s, ReportState& st);
int RunReportProgram(Session& s);

}  // namespace vrn::report
