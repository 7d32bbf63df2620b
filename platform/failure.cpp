// Failure kinds from system errors, a failure in the shop's words, and the program step shown as
// the error location.
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

#include "platform/devices.h"

namespace vrn {

namespace {
// Keeps the number of the running step and turns failure kinds and errno values into what the
// error screen needs. SetStep overwrites one number shared by the whole process and nothing here
// resets it, so after a Failure has travelled up, CurrentStep still gives the last step set.
// ThrowErrno picks the kind through KindFromErrno and adds the system's own text.
int g_step = 0;  // location number of the step now running
}

// The file a failure names, as the user knows it: "x.csv.NEW: No such file or directory" is
// x.csv, "A -> B: ..." is A; "" when it names none.
std::string FailedFile(const Failure& f) {
  std::string what = f.what();
  if (size_t colon = what.find(": "); colon != std::string::npos) what.resize(colon);
  if (size_t arrow = what.find(" -> "); arrow != std::string::npos) what.resize(arrow);
  const std::string work = ".NEW";
  if (what.size() > work.size() && what.compare(what.size() - work.size(), work.size(), work) == 0)
    what.resize(what.size() - work.size());
  if (what.find("failure injected") != std::string::npos) return "";
  return what;
}

namespace {

// Why the printer is not ready, as the printer layer found it ("printer P: nothing reads from
// it; ..."), in brackets; "" when it gives no reason.
std::string PrinterReason(const Failure& f) {
  const std::string what = f.what();
  const std::string mark = "printer ";
  const size_t colon = what.find(": ");
  if (what.compare(0, mark.size(), mark) != 0 || colon == std::string::npos) return "";
  return " (" + what.substr(colon + 2) + ")";
}

}  // namespace

FailureText DescribeFailure(const Failure& f) {
  const std::string file = FailedFile(f);
  const std::string named = file.empty() ? "" : " " + file;
  const std::string of = file.empty() ? "" : " (" + file + ")";
  switch (f.kind) {
    case FailureKind::kDiskFull:
      return {"the disk is full" + of, "make room on the disk (or use another one)"};
    case FailureKind::kFileNotFound:
      return {"the file" + named + " is not there", "check its name and folder"};
    case FailureKind::kPathNotFound:
      return {"the folder of" + (file.empty() ? std::string(" a file") : named) + " does not exist",
              "name a folder that exists, or make it first"};
    case FailureKind::kPermissionDenied:
      // Every program writes its locks in the lock file: one made by another user must be
      // opened to all the shop's users.
      if (file == kLockFile)
        return {"this user may not write " + file + ", the lock file every program of the shop writes its locks in",
                "make " + file + " readable and writable by every user of the shop (as its owner: chmod a+rw " + file +
                    ")"};
      return {"this user may not change or read" + (file.empty() ? std::string(" a file") : named),
              IsShopFile(file) ? "give this user the right to it"
                               : "give this user the right to it, or name another file"};
    case FailureKind::kBadFileName:
      return {"the name" + (file.empty() ? std::string(" of a file") : named) + " cannot be used for a file",
              "give a shorter name of letters, digits and dots"};
    case FailureKind::kInputPastEnd:
      return {"the file" + named + " ends before all that it must hold", "restore it from a backup of the shop"};
    case FailureKind::kDeviceTimeout:
    case FailureKind::kDeviceNotReady:
    case FailureKind::kOutOfPaper:
      return {std::string(f.kind == FailureKind::kOutOfPaper ? "the printer is out of paper"
                                                             : "the printer is not ready") +
                  PrinterReason(f),
              "make the printer ready"};
    case FailureKind::kDeviceUnavailable:
      return {"the device" + named + " cannot be opened", "check that it is there and not in use"};
    case FailureKind::kProgramNotStarted:
      return {"a program of the system cannot be started" + of, "check that the programs are installed"};
    default:
      return {"the disk or a device failed" + (file.empty() ? std::string() : " on " + file),
              "check the disk (or the device)"};
  }
}

FailureText DescribeFailureInCapitals(const Failure& f) {
  FailureText t = DescribeFailure(f);
  const std::string file = FailedFile(f);
  auto capitals = [&](std::string text) {
    const size_t at = file.empty() ? std::string::npos : text.find(file);
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (at != std::string::npos) text.replace(at, file.size(), file);  // the name as it is on the disk
    return text;
  };
  return {capitals(t.what), capitals(t.todo)};
}

void SetStep(int location) { g_step = location; }
int CurrentStep() { return g_step; }

// The switch has no default, so a value outside the enumeration reaches the final return.
const char* FailureWords(FailureKind kind) {
  switch (kind) {
    case FailureKind::kDeviceTimeout: return "DEVICE TIMEOUT";
    case FailureKind::kOutOfPaper: return "PRINTER OUT OF PAPER";
    case FailureKind::kBadFileNumber: return "BAD FILE NUMBER";
    case FailureKind::kFileNotFound: return "FILE NOT FOUND";
    case FailureKind::kDeviceIo: return "DEVICE OR DISK ERROR";
    case FailureKind::kDiskFull: return "DISK FULL";
    case FailureKind::kInputPastEnd: return "FILE TOO SHORT";
    case FailureKind::kBadRecordNumber: return "BAD RECORD NUMBER";
    case FailureKind::kBadFileName: return "BAD FILE NAME";
    case FailureKind::kDeviceUnavailable: return "DEVICE UNAVAILABLE";
    case FailureKind::kPermissionDenied: return "PERMISSION DENIED";
    case FailureKind::kPathNotFound: return "PATH NOT FOUND";
    case FailureKind::kProgramNotStarted: return "PROGRAM NOT STARTED";
    case FailureKind::kDeviceNotReady: return "PRINTER NOT READY";
  }
  return "UNKNOWN FAILURE";
}

FailureKind KindFromErrno(int err) {
  switch (err) {
    case ENOENT: return FailureKind::kFileNotFound;
    case ENOTDIR: return FailureKind::kPathNotFound;
    // A used-up quota or a file size limit counts as a full disk, even when the disk itself has
    // room.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return FailureKind::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return FailureKind::kPermissionDenied;
    case ENAMETOOLONG: return FailureKind::kBadFileName;
    case ENXIO:
    case ENODEV:
    case EBUSY: return FailureKind::kDeviceUnavailable;
    // Unlisted errors, EIO among them, become a device or disk error.
    default: return FailureKind::kDeviceIo;
  }
}

void ThrowErrno(int err, const std::string& what) {
  throw Failure(KindFromErrno(err), what + ": " + std::strerror(err));
}

}  // namespace vrn
