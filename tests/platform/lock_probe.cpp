// A test-only program: tries to take the single-program lock of the current directory and ends
// with 0 when it got it, 3 when another process holds it, 4 when the lock file cannot be used.
// The lock tests exec it in place of a process that held the lock.
#include "platform/devices.h"
#include "platform/failure.h"

int main() {
  try {
    vrn::ProgramLock lock;
    return lock.Acquire() ? 0 : 3;
  } catch (const vrn::Failure&) {
    return 4;
  }
}
