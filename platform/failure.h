// Failures of the platform and of the data files, as one exception type. Every step that is not
// allowed to fail lets it travel up to the program's loop, which shows the error screen and goes
// back to the restart point. The kind decides the error number shown; the location number is the
// program step that was running (see SetStep).
#pragma once

#include <stdexcept>
#include <string>

namespace vrn {

// Each kind of failure keeps one error number for ever: these numbers appear on the error screen
// and shops quote them on the telephone.
enum class FailureKind : int {
  kDeviceTimeout = 24,     // printer or port did not answer
  kOutOfPaper = 27,        // printer reports no paper
  kBadFileNumber = 52,     // a file used under a number that is not open
  kFileNotFound = 53,      // a file that must exist does not
  kDeviceIo = 57,          // a device or file failed while reading or writing
  kDiskFull = 61,          // no room left on the disk
  kInputPastEnd = 62,      // a text file ended before the program had read what it needs
  kBadRecordNumber = 63,   // a record number below 1
  kBadFileName = 64,       // a file name the system cannot use
  kDeviceUnavailable = 68, // a device that cannot be opened (printer target, serial port)
  kPermissionDenied = 70,  // the file exists but may not be opened or changed
  kPathNotFound = 76,      // a directory in the path does not exist
  kProgramNotStarted = 80, // another program of the system could not be started
  kDeviceNotReady = 25,    // printer not ready
};

struct Failure : std::runtime_error {
  Failure(FailureKind k, const std::string& what) : std::runtime_error(what), kind(k) {}
  FailureKind kind;
};

// The kind of failure in words for the error screen ("DISK FULL", "FILE NOT FOUND", ...), so a
// full disk is not taken for the printer.
const char* FailureWords(FailureKind kind);

// A failure of a file or a device in the shop's words: what happened, naming the file as the
// user knows it (a work file "X.NEW" as X) and never by an error number, and what to do. The one
// description of a failure for the commands' messages and the programs' screens.
struct FailureText {
  std::string what;  // "the disk is full (VRN.DAT)"
  std::string todo;  // "make room on the disk (or use another one)"
};
FailureText DescribeFailure(const Failure& f);
// The file a failure names, as it is on the disk ("" when none): a screen never puts it in capitals.
std::string FailedFile(const Failure& f);
// The same in capitals, as the programs' screens write, the file's name left as it is.
FailureText DescribeFailureInCapitals(const Failure& f);

// True for a file of the shop's own (VRN.CMP, ...): the user cannot name another one instead.
bool IsShopFile(const std::string& name);

// Maps an errno value of a failed system call to a failure kind.
FailureKind KindFromErrno(int err);
// Throws the failure for errno value err, with the name of what failed.
[[noreturn]] void ThrowErrno(int err, const std::string& what);

// The step a program is at, shown as the location number of the error screen.
void SetStep(int location);
int CurrentStep();

}  // namespace vrn
