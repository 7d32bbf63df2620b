// The real serial ports, clock and program starting: VRN_COM1 and VRN_COM2 with their failures,
// VRN_CLOCK fixing the date and time (and refusing a malformed value), the system clock's text
// forms, exec of the main system program and of a program beside this one, and the pager run
// without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/posix/environment.h"
#include "platform/testing/fakes.h"
#include "tests/platform/test_env.h"

namespace vrn {
namespace {

using testing::InChild;
using testing::ScopedEnv;
using testing::TempShopDir;

// A display that only counts how often it gave the terminal back.
class SuspendCounter : public Display {
 public:
  void Refresh(const Screen&) override {}
  std::string ReadKey(bool) override { return ""; }
  void Suspend() override { ++suspends; }
  int suspends = 0;
};

// ---- Serial ports

TEST(SerialPorts, BytesGoToTheNamedDeviceUnchanged) {
  TempShopDir dir;
  dir.Write("com1", "");
  dir.Write("com2", "");
  ScopedEnv c1("VRN_COM1", dir.path() + "/com1");
  ScopedEnv c2("VRN_COM2", dir.path() + "/com2");
  RealDevices real(nullptr);
  SerialPorts& serial = *real.devices().serial;
  serial.Send(1, std::string("\x1b\x70\x00\x19\xfa", 5));
  serial.Send(2, "B");
  serial.Send(2, "C");  // each send opens the device again and adds to what it got
  EXPECT_EQ(dir.Read("com1"), std::string("\x1b\x70\x00\x19\xfa", 5));
  EXPECT_EQ(dir.Read("com2"), "BC");
}

struct SerialFailCase {
  const char* name;
  int port;
  std::string device;  // VRN_COMn, @ for the temporary directory
  FailureKind kind;
};

class SerialFailure : public ::testing::TestWithParam<SerialFailCase> {};

TEST_P(SerialFailure, IsReported) {
  TempShopDir dir;
  ::mkfifo((dir.path() + "/fifo").c_str(), 0666);
  std::string device = GetParam().device;
  if (device[0] == '@') device = dir.path() + device.substr(1);
  ScopedEnv c1("VRN_COM1", device);
  ScopedEnv c2("VRN_COM2", device);
  RealDevices real(nullptr);
  try {
    real.devices().serial->Send(GetParam().port, "X");
    FAIL() << "send succeeded";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, GetParam().kind) << f.what();
  }
  struct stat st;
  EXPECT_NE(::stat((dir.path() + "/missing").c_str(), &st), 0);  // a missing device is not made
}

INSTANTIATE_TEST_SUITE_P(
    Table, SerialFailure,
    ::testing::Values(
        SerialFailCase{"missing_device", 1, "@/missing", FailureKind::kDeviceUnavailable},
        SerialFailCase{"missing_device_com2", 2, "@/missing", FailureKind::kDeviceUnavailable},
        // Nobody at the other end: fails at once instead of hanging the counter.
        SerialFailCase{"device_with_no_reader", 1, "@/fifo", FailureKind::kDeviceUnavailable},
        SerialFailCase{"no_such_port", 3, "@/fifo", FailureKind::kDeviceUnavailable},
        SerialFailCase{"write_fails", 1, "/dev/full", FailureKind::kDeviceIo}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Clock

struct ClockCase {
  const char* name;
  const char* value;  // VRN_CLOCK
  bool valid;
  const char* date;
  const char* time;
};

class FixedClockSetting : public ::testing::TestWithParam<ClockCase> {};

TEST_P(FixedClockSetting, FixesDateAndTimeOrIsRefused) {
  const ClockCase& c = GetParam();
  ScopedEnv env("VRN_CLOCK", c.value);
  if (!c.valid) {
    EXPECT_THROW(RealDevices(nullptr), std::invalid_argument);
    return;
  }
  RealDevices real(nullptr);
  Clock& clock = *real.devices().clock;
  EXPECT_EQ(clock.Date(), c.date);
  EXPECT_EQ(clock.Time(), c.time);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedClockSetting,
    ::testing::Values(
        ClockCase{"ordinary", "03-15-2024 14:30:05", true, "03-15-2024", "14:30:05"},
        ClockCase{"last_second_of_year", "12-31-1999 23:59:59", true, "12-31-1999", "23:59:59"},
        ClockCase{"midnight", "01-01-2000 00:00:00", true, "01-01-2000", "00:00:00"},
        // Malformed values would silently give wrong dates on tickets: refused instead.
        ClockCase{"iso_order", "2024-03-15 14:30:05", false, "", ""},
        ClockCase{"date_only", "03-15-2024", false, "", ""},
        ClockCase{"month_13", "13-15-2024 14:30:05", false, "", ""},
        ClockCase{"hour_24", "03-15-2024 24:00:00", false, "", ""},
        ClockCase{"trailing_text", "03-15-2024 14:30:05x", false, "", ""},
        ClockCase{"letters", "MM-DD-YYYY HH:MM:SS", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemClock, LocalDateAndTimeInTheSystemForms) {
  ScopedEnv env("VRN_CLOCK", std::nullopt);
  RealDevices real(nullptr);
  Clock& clock = *real.devices().clock;
  auto local = [](const char* format) {
    std::time_t t = std::time(nullptr);
    char out[32];
    std::strftime(out, sizeof out, format, std::localtime(&t));
    return std::string(out);
  };
  std::string before = local("%m-%d-%Y");
  std::string date = clock.Date();
  std::string after = local("%m-%d-%Y");
  EXPECT_TRUE(date == before || date == after) << date;
  EXPECT_TRUE(std::regex_match(clock.Time(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")))
      << clock.Time();
}

// ---- Starting programs

// A shell script in the temporary directory, made executable.
std::string Script(const TempShopDir& dir, const std::string& name, const std::string& body) {
  dir.Write(name, "#!/bin/sh\n" + body + "\n");
  std::string path = dir.path() + "/" + name;
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(StartMainSystem, ReplacesTheProcessWithVrnMain) {
  TempShopDir dir;
  std::string main = Script(dir, "main.sh", "echo started \"$#\" > main.out; exit 7");
  ScopedEnv env("VRN_MAIN", main);
  SuspendCounter display;
  int status = InChild([&] {
    RealDevices real(&display);
    real.devices().programs->StartMainSystem();
    return 50;  // reached only when exec returned
  });
  EXPECT_EQ(status, 7);  // the child became the script
  EXPECT_EQ(dir.Read("main.out"), "started 0\n");  // no arguments, same current directory
}

TEST(StartMainSystem, FailureGivesProgramNotStartedAfterSuspend) {
  TempShopDir dir;
  ScopedEnv env("VRN_MAIN", dir.path() + "/no-such-program");
  SuspendCounter display;
  RealDevices real(&display);
  try {
    real.devices().programs->StartMainSystem();
    FAIL() << "returned without starting";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kProgramNotStarted);
  }
  EXPECT_EQ(display.suspends, 1);  // the terminal was given back before the attempt
}

// Without VRN_MAIN the main system program is "VRN" beside the running program.
TEST(StartMainSystem, DefaultIsVrnBesideTheRunningProgram) {
  ScopedEnv env("VRN_MAIN", std::nullopt);
  std::string expected = ProgramDirectory() + "/VRN";
  RealDevices real(nullptr);
  try {
    real.devices().programs->StartMainSystem();
    FAIL() << "a VRN program exists beside the test";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kProgramNotStarted);
    EXPECT_NE(std::string(f.what()).find(expected), std::string::npos) << f.what();
  }
}

TEST(ProgramDirectoryTest, HoldsTheRunningTest) {
  std::string dir = ProgramDirectory();
  EXPECT_EQ(::access((dir + "/platform_test").c_str(), X_OK), 0) << dir;
}

// The pager: one argument, the file name exactly as given (no shell to split or expand it).
struct PagerCase {
  const char* name;
  std::string pager;  // VRN_PAGER; "@" stands for a recording script
  std::string file;
  bool result;
  std::string recorded;  // what the recording script wrote, "" when it must not have run
};

class Pager : public ::testing::TestWithParam<PagerCase> {};

TEST_P(Pager, RunsWithTheFileAsItsOnlyArgument) {
  TempShopDir dir;
  std::string recorder = Script(dir, "pager.sh", "printf '%s|' \"$#\" \"$@\" > pager.out");
  std::string pager = GetParam().pager == "@" ? recorder : GetParam().pager;
  ScopedEnv env("VRN_PAGER", pager);
  SuspendCounter display;
  RealDevices real(&display);
  EXPECT_EQ(real.devices().programs->RunPager(GetParam().file), GetParam().result);
  EXPECT_EQ(dir.Read("pager.out"), GetParam().recorded);
  EXPECT_EQ(display.suspends, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pager,
    ::testing::Values(
        PagerCase{"plain_name", "@", "INSTRUCT.DOC", true, "1|INSTRUCT.DOC|"},
        // Blanks and shell characters stay in the one argument and run nothing.
        PagerCase{"shell_characters", "@", "A B;touch HACKED $(x)", true,
                  "1|A B;touch HACKED $(x)|"},
        PagerCase{"missing_pager", "/no/such/pager", "INSTRUCT.DOC", false, ""},
        PagerCase{"pager_that_fails", "false", "INSTRUCT.DOC", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PagerDefault, IsLess) {
  TempShopDir dir;
  ScopedEnv env("VRN_PAGER", std::nullopt);
  ScopedEnv path("PATH", dir.path());  // a "less" of our own is the only one found
  Script(dir, "less", "echo \"$1\" > less.out");
  RealDevices real(nullptr);
  EXPECT_TRUE(real.devices().programs->RunPager("X.DOC"));
  EXPECT_EQ(dir.Read("less.out"), "X.DOC\n");
}

}  // namespace
}  // namespace vrn
