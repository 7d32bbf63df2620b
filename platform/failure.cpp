// Failure kinds from system errors, and the program step shown as the error location.
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

namespace vrn {

namespace {
int g_step = 0;  // location number of the step now running
}

void SetStep(int location) { g_step = location; }
int CurrentStep() { return g_step; }

FailureKind KindFromErrno(int err) {
  switch (err) {
    case ENOENT: return FailureKind::kFileNotFound;
    case ENOTDIR: return FailureKind::kPathNotFound;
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
    default: return FailureKind::kDeviceIo;
  }
}

void ThrowErrno(int err, const std::string& what) {
  throw Failure(KindFromErrno(err), what + ": " + std::strerror(err));
}

}  // namespace vrn
