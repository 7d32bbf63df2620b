// The single-program lock on VRN.LCK: a second holder in another process (or another lock in
// the same one) is refused while the first lives; the lock is free again when its holder ends or
// replaces itself by exec; and a program that finds the lock taken says so and touches no file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

int TryLockInChild() {
  return InChild([] {
    ProgramLock lock;
    return lock.Acquire() ? 0 : 3;
  });
}

TEST(ProgramLockTest, SecondProcessIsRefusedWhileHeld) {
  TempShopDir dir;
  {
    ProgramLock lock;
    ASSERT_TRUE(lock.Acquire());
    EXPECT_EQ(TryLockInChild(), 3);
    ProgramLock second;  // another program in this same process is refused as well
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(lock.Acquire());  // asking again while holding it is no failure
  }
  EXPECT_EQ(TryLockInChild(), 0);  // free once the holder is gone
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

// A program started while the lock is held: one line saying why, exit status 1, and no file of
// the data directory made or changed (standard input is no terminal, so no key is awaited).
TEST(ProgramLockTest, ProgramRefusedWhileAnotherRuns) {
  TempShopDir dir;
  dir.Write("VRN.CMP", "KEEP\r\n");
  ProgramLock lock;
  ASSERT_TRUE(lock.Acquire());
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
            "Another program of the system is running in this directory. Press a key.\n");
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"VRN.CMP", "VRN.LCK"}));
  EXPECT_EQ(dir.Read("VRN.CMP"), "KEEP\r\n");
}

}  // namespace
}  // namespace vrn
