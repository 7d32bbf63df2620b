// Failure kinds from system errors, and the program step shown as the error location.
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

namespace vrn {

namespace {
// Keeps the number of the running step and turns failure kinds and errno values into what the
// error screen needs. SetStep overwrites one number shared by the whole process and nothing here
// resets it, so after a Failure has travelled up, CurrentStep still gives the last step set.
// ThrowErrno picks the kind through KindFromErrno and adds the system's own text.
int g_step = 0;  // location number of the step now running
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
