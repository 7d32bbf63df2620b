// A test-only program: tries to take the shop to itself (the run lock of the current directory,
// exclusive) and ends with 0 when it got it, 3 when another process holds the run lock in any way,
// 4 when the lock file cannot be used.
// The lock tests exec it in place of a process that held the lock.
#include "platform/devices.h"
#include "platform/failure.h"

int main() {
  try {
    vrn::ProgramLock lock;
    return lock.AcquireWhole() ? 0 : 3;
  } catch (const vrn::Failure&) {
    return 4;
  }
}
