// The locks of VRN.LCK: any number of programs hold the run lock side by side, a command that
// needs the shop to itself is refused while one does (told which kind) and keeps every other out;
// the step lock lets one holder at a time through; every lock is free again when its holder ends
// or replaces itself by exec; and a program refused says so and touches no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <set>
#include <string>

#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/testing/fakes.h"
#include "tests/platform/test_env.h"

namespace vrn {
namespace {

using testing::InChild;
using testing::ScopedEnv;
using testing::TempShopDir;

// 0: the child got the shop to itself; 3: another program holds the run lock.
int TryLockInChild() {
  return InChild([] {
    ProgramLock lock;
    return lock.AcquireWhole() ? 0 : 3;
  });
}

TEST(ProgramLockTest, ProgramsRunSideBySideAndKeepTheWholeShopOut) {
  TempShopDir dir;
  {
    ProgramLock ticket, report;
    ASSERT_TRUE(ticket.Acquire(ShopUser::kTicket));
    ASSERT_TRUE(report.Acquire(ShopUser::kReport));  // a second program beside the first
    EXPECT_EQ(TryLockInChild(), 3);
    ProgramLock whole;  // the whole shop is refused in this same process as well
    std::string holder;
    EXPECT_FALSE(whole.AcquireWhole(&holder));
    EXPECT_EQ(holder, "the ticket program (VRNTKT)");
    EXPECT_TRUE(ticket.Acquire());  // asking again while holding it is no failure
  }
  EXPECT_EQ(TryLockInChild(), 0);  // free once the holders are gone
  ProgramLock whole;
  ASSERT_TRUE(whole.AcquireWhole());
  // While a command has the shop to itself no program starts.
  EXPECT_EQ(InChild([] {
              ProgramLock lock;
              return lock.Acquire(ShopUser::kLayaway) ? 0 : 3;
            }),
            3);
}

// The step lock: a second process waits until the first gives it back; nested holds in one
// process take it once.
TEST(ProgramLockTest, StepLockLetsOneHolderThroughAtATime) {
  TempShopDir dir;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kTicket));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    StepLock step;
    StepLock nested;  // no wait on its own lock
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    ::usleep(300 * 1000);
    ::_exit(StepLock::Held() ? 0 : 1);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  {
    StepLock step;  // waits for the child's step to end
    EXPECT_GE(StepLock::LongestWaitMicros(), 100 * 1000);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

// Waiters get the step lock in the order they asked for it: a holder that gives it back and asks
// again at once (a counter's next step at full speed) comes after those already waiting, and one
// that died while waiting holds up nobody.
TEST(ProgramLockTest, StepLockIsGivenInTheOrderAsked) {
  TempShopDir dir;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kTicket));
  int order[2];
  ASSERT_EQ(::pipe(order), 0);
  auto wait_queued = [](int n) {
    for (int i = 0; i < 5000 && StepLock::Queued() < n; ++i) ::usleep(1000);
    return StepLock::Queued() >= n;
  };
  // Each child is made before the lock is taken (a child made by a holder would share its
  // hold) and asks for the step lock when told to.
  auto child = [&](char name) {
    int go[2];
    if (::pipe(go) != 0) return std::pair<pid_t, int>{-1, -1};
    pid_t pid = ::fork();
    if (pid == 0) {
      char c;
      if (::read(go[0], &c, 1) != 1) ::_exit(1);
      StepLock step;
      ::_exit(name == 0 || ::write(order[1], &name, 1) == 1 ? 0 : 1);
    }
    ::close(go[0]);
    return std::pair<pid_t, int>{pid, go[1]};
  };
  auto tell = [](int go) { return ::write(go, "g", 1) == 1; };
  const auto a = child('A'), dead = child(0), b = child('B');
  auto step = std::make_unique<StepLock>();
  ASSERT_EQ(StepLock::Queued(), 1);
  ASSERT_TRUE(tell(a.second) && wait_queued(2));
  ASSERT_TRUE(tell(dead.second) && wait_queued(3));
  ::kill(dead.first, SIGKILL);  // dies in the queue
  ::waitpid(dead.first, nullptr, 0);
  ASSERT_TRUE(tell(b.second) && wait_queued(3));
  std::vector<pid_t> pids = {a.first, b.first};
  step.reset();
  {
    StepLock again;
    const char name = 'P';
    ASSERT_EQ(::write(order[1], &name, 1), 1);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(order[1]);
  std::string got;
  char buf[8];
  for (ssize_t n; (n = ::read(order[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
  ::close(order[0]);
  EXPECT_EQ(got, "ABP");
}

// A VRN.LCK this user may not write (made by another user) is refused at the start, saying what
// to do, not at the first step with the system's error. Run as root, the check is made by a child
// that becomes an ordinary user.
TEST(ProgramLockTest, ALockFileThisUserCannotWriteIsRefusedWithWhatToDo) {
  TempShopDir dir;
  { ProgramLock made; ASSERT_TRUE(made.Acquire()); }
  ASSERT_EQ(::chmod("VRN.LCK", 0444), 0);
  ASSERT_EQ(::chmod(".", 0755), 0);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(77);
    if (::access("VRN.LCK", W_OK) == 0) ::_exit(77);  // still writable: nothing to check
    std::string said = "no failure";
    try {
      ProgramLock lock;
      lock.Acquire(ShopUser::kTicket);
    } catch (const Failure& f) {
      const FailureText t = DescribeFailure(f);
      said = t.what + "; " + t.todo;
    }
    ::_exit(::write(out[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 1);
  }
  ::close(out[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "VRN.LCK cannot be made unwritable for this user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(said,
            "this user may not write VRN.LCK, the lock file every program of the shop writes its locks in; "
            "make VRN.LCK readable and writable by every user of the shop (as its owner: chmod a+rw VRN.LCK)");
}

TEST(ProgramLockTest, FreedWhenHolderDiesWithoutCleanup) {
  TempShopDir dir;
  EXPECT_EQ(InChild([] {
              ProgramLock* lock = new ProgramLock;  // never destroyed
              if (!lock->Acquire()) return 1;
              ::_exit(0);
            }),
            0);
  EXPECT_EQ(TryLockInChild(), 0);
}

TEST(ProgramLockTest, UnusableDirectoryIsAFailureNotARefusal) {
  TempShopDir dir;
  ::mkdir("VRN.LCK", 0777);  // a directory where the lock file should be
  ProgramLock lock;
  EXPECT_THROW(lock.Acquire(), Failure);
}

// Exec of the next program must hand the lock on: the program that replaces the holder (the main
// system program, or a program beside this one) can take it.
TEST(ProgramLockTest, ExecOfTheNextProgramReleasesIt) {
  TempShopDir dir;
  ScopedEnv main("VRN_MAIN", LOCK_PROBE);
  EXPECT_EQ(InChild([] {
              ProgramLock lock;
              if (!lock.Acquire()) return 1;
              RealDevices real(nullptr);
              real.devices().programs->StartMainSystem();  // becomes lock_probe
              return 2;
            }),
            0);
  EXPECT_EQ(InChild([] {
              ProgramLock lock;
              if (!lock.Acquire()) return 1;
              RealDevices real(nullptr);
              real.devices().programs->ExecSibling("lock_probe");  // found beside this test
              return 2;
            }),
            0);
}

// A program started while a command has the shop to itself: one line saying why, exit status 1, and no file of
// the data directory made or changed (standard input is no terminal, so no key is awaited).
TEST(ProgramLockTest, ProgramRefusedWhileAnotherRuns) {
  TempShopDir dir;
  dir.Write("VRN.CMP", "KEEP\r\n");
  ProgramLock lock;
  ASSERT_TRUE(lock.AcquireWhole());  // a restore, say
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err[1], 2);
    ::execl(SCREEN_PROBE, SCREEN_PROBE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  std::string message;
  char buf[256];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) message.append(buf, size_t(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(message,
            "A command that needs the shop to itself is running here. Press a key.\n");
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"VRN.CMP", "VRN.LCK"}));
  EXPECT_EQ(dir.Read("VRN.CMP"), "KEEP\r\n");
}

}  // namespace
}  // namespace vrn
