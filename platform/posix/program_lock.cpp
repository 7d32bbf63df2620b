// The single-program lock: an exclusive flock on "VRN.LCK" in the data directory. The descriptor
// is closed on exec, so the program that replaces this one (the main system program) can take
// the lock in turn; the kernel drops it when the program ends in any way.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/devices.h"
#include "platform/failure.h"

namespace vrn {

namespace {
constexpr const char* kLockFile = "VRN.LCK";
}

// False when another program holds the lock. A lock file that cannot be made or opened at all
// (a directory that may not be written) throws Failure: that is not another program running.
bool ProgramLock::Acquire() {
  if (fd_ >= 0) return true;
  int fd = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) fd = ::open(kLockFile, O_RDONLY | O_CLOEXEC);  // made by another user
  if (fd < 0) ThrowErrno(errno, kLockFile);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EINTR) continue;
    ::close(fd);
    if (err == EWOULDBLOCK) return false;
    ThrowErrno(err, kLockFile);
  }
  fd_ = fd;
  return true;
}

ProgramLock::~ProgramLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vrn
