// The locks of the data directory: the run lock, the step lock and the kind bytes, all byte
// ranges of "VRN.LCK" taken with open-file-description locks (see platform/devices.h). Every
// descriptor is closed on exec, so the program that replaces this one (the main system program)
// takes its own locks; the kernel drops them when the program ends in any way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/devices.h"
#include "platform/failure.h"

namespace vrn {

namespace {

constexpr off_t kRunByte = 0;
constexpr off_t kStepByte = 1;
constexpr off_t kKindByte = 2;  // + the ShopUser's number
constexpr int kKinds = 4;
constexpr off_t kCloseByte = kKindByte + kKinds;
constexpr off_t kNumberBase = off_t(1) << 24;  // + a ticket number (7 digits)
constexpr off_t kNumberEnd = kNumberBase + 10000000;
// The queue for the step lock: each program waiting for it holds one byte from here on, the
// first free one above every byte held here, and goes on once no byte below its own is held.
constexpr off_t kQueueBase = off_t(1) << 40;
constexpr off_t kQueueEnd = off_t(1) << 56;

// Every lock a program takes is a write lock at some time (the step lock), so a lock file this
// user may only read is refused at once with what to do, not at the first step.
[[noreturn]] void ThrowLockFileFailure(int err, bool create) {
  struct stat st;
  if (err == EACCES && (!create || ::stat(kLockFile, &st) == 0))
    throw Failure(FailureKind::kPermissionDenied,
                  std::string(kLockFile) + ": this user may not write the shop's lock file");
  ThrowErrno(err, kLockFile);
}

int OpenLockFile() {
  int fd = ::open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) ThrowLockFileFailure(errno, true);
  return fd;
}

struct flock Range(short type, off_t at) {
  struct flock l {};
  l.l_type = type;
  l.l_whence = SEEK_SET;
  l.l_start = at;
  l.l_len = 1;
  return l;
}

// Takes one byte's lock; false when another holds it in a conflicting way (wait: never).
bool TakeByte(int fd, short type, off_t at, bool wait) {
  struct flock l = Range(type, at);
  while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &l) != 0) {
    int err = errno;
    if (err == EINTR) continue;
    if (!wait && (err == EAGAIN || err == EACCES)) return false;
    ThrowErrno(err, kLockFile);
  }
  return true;
}

// Whether some other open file holds the byte in a way that keeps an exclusive lock out.
bool HeldByOther(int fd, off_t at) {
  struct flock l = Range(F_WRLCK, at);
  if (::fcntl(fd, F_OFD_GETLK, &l) != 0) return false;
  return l.l_type != F_UNLCK;
}

int step_fd = -1;
int step_depth = 0;
int run_locks = 0;  // run locks this process holds
int64_t longest_wait_us = 0;
std::chrono::steady_clock::time_point step_taken;
StepLock::Times step_times;

// The lock file for a step lock or a number hold: made when this process holds a run lock, else
// opened only when it is there (-1 when it is not).
int OpenLockFileOfShop() {
  if (run_locks > 0) return OpenLockFile();
  int fd = ::open(kLockFile, O_RDWR | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT) ThrowLockFileFailure(errno, false);
  return fd;
}

// Every byte of [from, to) another open file holds with a write lock, in order.
void HeldBytes(int fd, off_t from, off_t to, std::vector<off_t>& out) {
  if (from >= to) return;
  struct flock l = Range(F_RDLCK, from);
  l.l_len = to - from;
  if (::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) return;
  const off_t first = std::max(l.l_start, from);
  const off_t last = l.l_len == 0 ? to : std::min(to, l.l_start + l.l_len);
  HeldBytes(fd, from, first, out);
  for (off_t b = first; b < last; ++b) out.push_back(b);
  HeldBytes(fd, last, to, out);
}

// The step lock taken in turn: a byte of the queue above every one held, then a wait for each
// byte held below it (by a program that came earlier), then the step byte itself. The step byte
// alone keeps two steps apart; the queue only gives the lock to the programs in the order they
// asked for it, so that a program that gives it back and asks again at once (the next step of a
// counter at full speed) does not pass those already waiting. A program that dies while waiting
// lets the queue go on.
void TakeStepInTurn(int fd) {
  off_t mine = kQueueBase;
  for (off_t b = kQueueBase;; mine = b + 1) {  // past the highest byte held now
    struct flock l = Range(F_RDLCK, mine);
    l.l_len = kQueueEnd - mine;
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) break;
    b = l.l_start + (l.l_len > 1 ? l.l_len - 1 : 0);
  }
  while (mine < kQueueEnd && !TakeByte(fd, F_WRLCK, mine, false)) ++mine;  // taken by one as quick
  for (;;) {
    struct flock l = Range(F_RDLCK, kQueueBase);  // a byte held below this one's
    l.l_len = mine - kQueueBase;
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK) break;
    TakeByte(fd, F_RDLCK, l.l_start, true);  // its turn ends when it gives its byte back
    struct flock u = Range(F_UNLCK, l.l_start);
    ::fcntl(fd, F_OFD_SETLK, &u);
  }
  TakeByte(fd, F_WRLCK, kStepByte, true);
}

}  // namespace

const char* ShopUserName(ShopUser who) {
  switch (who) {
    case ShopUser::kTicket: return "the ticket program (VRNTKT)";
    case ShopUser::kReport: return "the report program (VRNREPT)";
    case ShopUser::kLayaway: return "the layaway program (LAYAWAY)";
    case ShopUser::kCommand: break;
  }
  return "the menu or a command of VRN";
}

// A lock file that cannot be made or opened at all (a directory that may not be written) throws
// Failure: that is not another program running.
bool ProgramLock::Acquire(ShopUser who) {
  if (fd_ >= 0) return true;
  int fd = OpenLockFile();
  try {
    if (!TakeByte(fd, F_RDLCK, kRunByte, false)) {
      ::close(fd);
      return false;
    }
    TakeByte(fd, F_RDLCK, kKindByte + off_t(who), true);  // only ever exclusive for a moment's test
  } catch (...) {
    ::close(fd);
    throw;
  }
  fd_ = fd;
  ++run_locks;
  return true;
}

bool ProgramLock::AcquireWhole(std::string* holder) {
  if (fd_ >= 0) return true;
  int fd = OpenLockFile();
  try {
    if (!TakeByte(fd, F_WRLCK, kRunByte, false)) {
      if (holder) {
        *holder = "a command that needs the shop to itself";
        for (int k = 0; k < kKinds; ++k)
          if (HeldByOther(fd, kKindByte + k)) {
            *holder = ShopUserName(ShopUser(k));
            break;
          }
      }
      ::close(fd);
      return false;
    }
  } catch (...) {
    ::close(fd);
    throw;
  }
  fd_ = fd;
  ++run_locks;
  return true;
}

ProgramLock::~ProgramLock() {
  if (fd_ < 0) return;
  ::close(fd_);
  --run_locks;
}

// The step lock is taken on "VRN.LCK" opened afresh by its outermost holder (a test changes its
// directory between steps). A process that holds no run lock (a test of the file layer alone)
// makes no lock file: no program of the system runs in a directory without one.
std::shared_ptr<void> ProgramLock::Hold(bool whole, ShopUser who, std::string* holder) {
  auto lock = std::make_shared<ProgramLock>();
  if (!(whole ? lock->AcquireWhole(holder) : lock->Acquire(who))) return nullptr;
  return lock;
}

StepLock::StepLock() {
  if (step_depth++ > 0) return;
  try {
    const int fd = OpenLockFileOfShop();
    step_fd = fd;
    if (fd < 0) return;
    const auto start = std::chrono::steady_clock::now();
    TakeStepInTurn(fd);
    step_taken = std::chrono::steady_clock::now();
    const int64_t waited =
        std::chrono::duration_cast<std::chrono::microseconds>(step_taken - start).count();
    if (waited > longest_wait_us) longest_wait_us = waited;
  } catch (...) {
    --step_depth;
    if (step_fd >= 0) ::close(step_fd);
    step_fd = -1;
    throw;
  }
}

StepLock::~StepLock() {
  if (--step_depth > 0) return;
  if (step_fd >= 0) {
    const int64_t held = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - step_taken).count();
    ++step_times.holds;
    step_times.total_us += held;
    step_times.longest_us = std::max(step_times.longest_us, held);
    ::close(step_fd);  // gives the lock and its byte of the queue back
  }
  step_fd = -1;
}

bool StepLock::Held() { return step_depth > 0; }

int64_t StepLock::LongestWaitMicros() { return longest_wait_us; }

StepLock::Times StepLock::HoldTimes() { return step_times; }

int StepLock::Queued() {
  const int fd = OpenLockFileOfShop();
  if (fd < 0) return 0;
  std::vector<off_t> bytes;
  HeldBytes(fd, kQueueBase, kQueueEnd, bytes);
  ::close(fd);
  return int(bytes.size());
}

NumberHold::~NumberHold() {
  if (fd_ >= 0) ::close(fd_);
}

// A process that holds no run lock (a test of the program alone) makes no lock file, as StepLock.
int64_t NumberHold::Take(int64_t from) {
  Release();
  if (fd_ < 0) fd_ = OpenLockFileOfShop();
  int64_t n = from < 1 ? 1 : from;
  while (fd_ >= 0 && !TakeByte(fd_, F_WRLCK, kNumberBase + off_t(n), false)) ++n;
  number_ = n;
  return n;
}

void NumberHold::Release() {
  if (number_ == 0) return;
  if (fd_ < 0) {
    number_ = 0;
    return;
  }
  struct flock l = Range(F_UNLCK, kNumberBase + off_t(number_));
  ::fcntl(fd_, F_OFD_SETLK, &l);
  number_ = 0;
}

bool NumberHold::OthersAbove() const {
  if (fd_ < 0) return false;
  struct flock l = Range(F_WRLCK, kNumberBase + off_t(number_) + 1);
  l.l_len = kNumberEnd - l.l_start;  // to the last number, not into the step lock's queue
  if (::fcntl(fd_, F_OFD_GETLK, &l) != 0) return false;
  return l.l_type != F_UNLCK;
}

std::vector<int64_t> NumberHold::HeldByOthers() {
  std::vector<int64_t> out;
  if (fd_ < 0) fd_ = OpenLockFileOfShop();
  if (fd_ < 0) return out;
  std::vector<off_t> bytes;
  HeldBytes(fd_, kNumberBase + 1, kNumberEnd, bytes);
  for (off_t b : bytes) out.push_back(int64_t(b - kNumberBase));
  return out;
}

CloseHold::~CloseHold() {
  if (fd_ >= 0) ::close(fd_);
}

bool CloseHold::TryTake() {
  if (fd_ < 0) fd_ = OpenLockFileOfShop();
  return fd_ < 0 || TakeByte(fd_, F_WRLCK, kCloseByte, false);
}

}  // namespace vrn
