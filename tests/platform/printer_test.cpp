// The printer: the line rule (carriage return and line feed at each line end, a break after 132
// printing characters, control bytes taking no column) and the real printer targets chosen by
// VRN_PRINTER (a file appended to, a command run once per job, the default LPT1.PRN, and targets
// that cannot be used, which are "printer not ready").
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/testing/fakes.h"
#include "tests/platform/test_env.h"

namespace vrn {
namespace {

using testing::RecordingPrinter;
using testing::ScopedEnv;
using testing::TempShopDir;

std::string X(int n, char c = 'X') { return std::string(size_t(n), c); }

struct LineCase {
  const char* name;
  std::function<void(Printer&)> print;
  std::string bytes;  // exactly what the printer stream must receive
};

std::vector<LineCase> LineCases() {
  return {
      {"line_ends_in_cr_lf", [](Printer& p) { p.PrintLine("ABC"); }, "ABC\r\n"},
      {"empty_line", [](Printer& p) { p.PrintLine(); }, "\r\n"},
      // Exactly 132 characters fit: no extra, empty line after them.
      {"full_line_not_broken", [](Printer& p) { p.PrintLine(X(132)); }, X(132) + "\r\n"},
      {"133_broken_after_132", [](Printer& p) { p.PrintLine(X(133)); },
       X(132) + "\r\n" + "X\r\n"},
      {"two_full_widths_no_blank_line", [](Printer& p) { p.PrintLine(X(264)); },
       X(132) + "\r\n" + X(132) + "\r\n"},
      // Condensed on, off and form feed take no column.
      {"control_bytes_take_no_column",
       [](Printer& p) { p.PrintLine(std::string("\x0f") + X(132) + "\x12\x0c"); },
       "\x0f" + X(132) + "\x12\x0c\r\n"},
      // The column carries over from one Print to the next.
      {"column_carried_across_prints",
       [](Printer& p) {
         p.Print(X(100));
         p.Print(X(40, 'Y'));
         p.PrintLine();
       },
       X(100) + X(32, 'Y') + "\r\n" + X(8, 'Y') + "\r\n"},
      // A line end starts the count again.
      {"line_end_resets_column",
       [](Printer& p) {
         p.PrintLine(X(100));
         p.PrintLine(X(100));
       },
       X(100) + "\r\n" + X(100) + "\r\n"},
      {"end_of_job_resets_column",
       [](Printer& p) {
         p.Print(X(100));
         p.EndJob();
         p.Print(X(100));
       },
       X(200)},
  };
}

class PrinterLineRule : public ::testing::TestWithParam<LineCase> {};

TEST_P(PrinterLineRule, OverRecordingPort) {
  RecordingPrinter port;
  Printer printer(port);
  GetParam().print(printer);
  EXPECT_EQ(port.bytes, GetParam().bytes);
}

// The same bytes reach a real file target unchanged.
TEST_P(PrinterLineRule, OverFileTarget) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", dir.path() + "/printer.out");
  RealDevices real(nullptr);
  Printer printer(*real.devices().printer_port);
  GetParam().print(printer);
  printer.EndJob();
  EXPECT_EQ(dir.Read("printer.out"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, PrinterLineRule, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Prints one small job and ends it.
void PrintJob(PrinterPort& port, const std::string& text) {
  Printer p(port);
  p.PrintLine(text);
  p.EndJob();
}

TEST(PrinterTarget, DefaultIsLpt1FileInDataDirectoryAppended) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", std::nullopt);
  dir.Write("LPT1.PRN", "OLD\r\n");
  RealDevices real(nullptr);
  PrintJob(*real.devices().printer_port, "ONE");
  PrintJob(*real.devices().printer_port, "TWO");
  EXPECT_EQ(dir.Read("LPT1.PRN"), "OLD\r\nONE\r\nTWO\r\n");  // appended, never truncated
}

// VRN_LIST_PRINTER takes the lists when it is set (in the forms of VRN_PRINTER); unset, the
// lists go to VRN_PRINTER's own port.
TEST(PrinterTarget, ListPrinterTakesTheListsOnlyWhenSet) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", dir.path() + "/counter.prn");
  {
    ScopedEnv list("VRN_LIST_PRINTER", "|cat >> '" + dir.path() + "/lists.prn'");
    RealDevices real(nullptr);
    PrintJob(*real.devices().printer_port, "TICKET");
    PrintJob(real.devices().ListPort(), "REPORT");
    EXPECT_EQ(dir.Read("counter.prn"), "TICKET\r\n");
    EXPECT_EQ(dir.Read("lists.prn"), "REPORT\r\n");
  }
  ScopedEnv list("VRN_LIST_PRINTER", std::nullopt);
  RealDevices real(nullptr);
  EXPECT_EQ(&real.devices().ListPort(), real.devices().printer_port);
  PrintJob(real.devices().ListPort(), "REPORT");
  EXPECT_EQ(dir.Read("counter.prn"), "TICKET\r\nREPORT\r\n");
}

// Each job goes to one run of the command: two jobs, two runs, bytes in order.
TEST(PrinterTarget, CommandRunOncePerJob) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", "|echo run >> '" + dir.path() + "/runs'; cat >> '" + dir.path() +
                                   "/out'");
  RealDevices real(nullptr);
  PrinterPort& port = *real.devices().printer_port;
  PrintJob(port, "FIRST");
  PrintJob(port, "SECOND");
  EXPECT_EQ(dir.Read("runs"), "run\nrun\n");
  EXPECT_EQ(dir.Read("out"), "FIRST\r\nSECOND\r\n");
}

TEST(PrinterTarget, CommandCatToFile) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", "|cat > '" + dir.path() + "/job.prn'");
  RealDevices real(nullptr);
  Printer p(*real.devices().printer_port);
  p.Print("\x0f");
  p.PrintLine(X(140));
  p.Print("\x12\x0c");
  p.PrintLine();
  p.EndJob();  // waits for the command, so the file is complete here
  EXPECT_EQ(dir.Read("job.prn"), "\x0f" + X(132) + "\r\n" + X(8) + "\r\n\x12\x0c\r\n");
}

// What the command says itself ("request id is ...") must not land on the program's screen.
TEST(PrinterTarget, CommandOutputIsKeptOffTheTerminal) {
  TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", "|echo REQUEST-ID; echo COMPLAINT >&2; cat > '" + dir.path() +
                                   "/job.prn'");
  RealDevices real(nullptr);
  std::fflush(nullptr);
  int saved_out = ::dup(1), saved_err = ::dup(2);
  int seen = ::open((dir.path() + "/terminal").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ::dup2(seen, 1);
  ::dup2(seen, 2);
  PrintJob(*real.devices().printer_port, "TICKET");
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(seen);
  ::close(saved_out);
  ::close(saved_err);
  EXPECT_EQ(dir.Read("terminal"), "");
  EXPECT_EQ(dir.Read("job.prn"), "TICKET\r\n");
}

// Which targets may keep the program waiting on a write (the programs show their screen before
// such a write): a file never does; a FIFO, a device and a printer command may.
TEST(PrinterTarget, OnlyAFileNeverKeepsTheProgramWaiting) {
  TempShopDir dir;
  ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0666), 0);
  int reader = ::open((dir.path() + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);  // takes what comes
  ASSERT_GE(reader, 0);
  struct Case {
    const char* name;
    std::string target;
    bool may_block;
  };
  const Case cases[] = {
      {"file", dir.path() + "/LPT1.PRN", false},
      {"fifo", dir.path() + "/fifo", true},
      {"device", "/dev/null", true},
      {"command", "|cat > /dev/null", true},
  };
  for (const Case& c : cases) {
    ScopedEnv env("VRN_PRINTER", c.target);
    RealDevices real(nullptr);
    PrinterPort& port = *real.devices().printer_port;
    EXPECT_EQ(port.MayBlock(), c.may_block) << c.name << ", before the job";
    port.Write("TEXT\r\n");
    EXPECT_EQ(port.MayBlock(), c.may_block) << c.name << ", in the job";
    EXPECT_TRUE(port.Ready()) << c.name;
    port.EndJob();
  }
  ::close(reader);
}

// A FIFO whose reader takes nothing: once its buffer is full the printer is not ready, so a
// report hands its lines on as they come instead of running a block ahead of the paper.
TEST(PrinterTarget, AFullFifoIsNotReady) {
  TempShopDir dir;
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ScopedEnv env("VRN_PRINTER", fifo);
  RealDevices real(nullptr);
  PrinterPort& port = *real.devices().printer_port;
  port.Write("X");
  EXPECT_TRUE(port.Ready());
  const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 1);
  port.Write(std::string(size_t(capacity - 1), 'X'));  // fills it without waiting
  EXPECT_FALSE(port.Ready());
  char sink[4096];
  while (::read(reader, sink, sizeof sink) > 0) {
  }
  EXPECT_TRUE(port.Ready());
  port.EndJob();
  ::close(reader);
}

// Printers that take no bytes: each is "printer not ready" within the wait limit (VRN_PRINTER_WAIT,
// shortened here) instead of holding the program for good; one that keeps taking bytes, however
// slowly, is waited for. The open and the writes never block.
struct StalledCase {
  const char* name;
  bool reader;       // a reader has the FIFO open
  int read_every_ms; // how often it takes a block of bytes; 0 never
  bool prints;       // the whole job goes through
};
const StalledCase kStalledCases[] = {
    // Opening a FIFO nobody reads waited for a reader for ever (a spooler that is not running).
    {"fifo_nobody_reads", false, 0, false},
    // Once the FIFO's buffer was full the write waited for ever for a reader that had stopped.
    {"reader_stopped_reading", true, 0, false},
    // A slow printer still prints: the limit counts only a wait in which nothing was taken.
    {"slow_reader_keeps_taking", true, 20, true},
};

TEST(PrinterTarget, APrinterThatTakesNothingIsNotReadyWithinTheWaitLimit) {
  for (const StalledCase& c : kStalledCases) {
    TempShopDir dir;
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    ASSERT_TRUE(!c.reader || reader >= 0);
    const size_t capacity = reader >= 0 ? size_t(::fcntl(reader, F_GETPIPE_SZ)) : 65536;
    const std::string job(capacity * 4, 'J');
    size_t taken = 0;  // bytes the slow reader took
    std::atomic<bool> stop{false};
    std::thread slow;
    if (c.read_every_ms > 0)
      slow = std::thread([&] {
        char buf[16384];
        while (!stop && taken < job.size()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(c.read_every_ms));
          ssize_t n = ::read(reader, buf, sizeof buf);
          if (n > 0) taken += size_t(n);
        }
      });
    ScopedEnv env("VRN_PRINTER", fifo);
    ScopedEnv wait("VRN_PRINTER_WAIT", "0.3");
    RealDevices real(nullptr);
    PrinterPort& port = *real.devices().printer_port;
    bool printed = false;
    try {
      port.Write(job);
      port.EndJob();
      printed = true;
    } catch (const Failure& f) {
      EXPECT_EQ(f.kind, FailureKind::kDeviceNotReady) << c.name << ": " << f.what();
    }
    stop = !printed;  // a printed job is read to its end
    if (slow.joinable()) slow.join();
    EXPECT_EQ(printed, c.prints) << c.name;
    if (c.prints) { EXPECT_EQ(taken, job.size()) << c.name; }
    port.EndJob();  // after a failure the job is over: ending it again is quiet
    if (reader >= 0) ::close(reader);
  }
}

// A printer command that reads nothing fills its pipe and is not ready within the limit; it is
// stopped, not waited for (it would hold the program as long as it ran).
TEST(PrinterTarget, APrinterCommandThatReadsNothingIsNotReadyAndStopped) {
  ScopedEnv env("VRN_PRINTER", "|sleep 60");
  ScopedEnv wait("VRN_PRINTER_WAIT", "0.3");
  RealDevices real(nullptr);
  PrinterPort& port = *real.devices().printer_port;
  const auto start = std::chrono::steady_clock::now();
  try {
    port.Write(std::string(1 << 20, 'J'));
    FAIL() << "a megabyte went into a command that reads nothing";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kDeviceNotReady) << f.what();
  }
  // Well under the command's own 60 seconds: it was stopped, not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// A printer command that takes the job into its pipe but never ends ("|sleep 1000" with a small
// job) held the program at the end of the job for as long as it ran: it is not ready once the
// wait limit has passed, and it is stopped together with what its shell started.
TEST(PrinterTarget, APrinterCommandThatNeverEndsIsNotReadyAndStopped) {
  vrn::testing::TempShopDir dir;
  ScopedEnv env("VRN_PRINTER", "|cat > /dev/null; sleep 60 & echo $! > sleep.pid; wait");
  ScopedEnv wait("VRN_PRINTER_WAIT", "0.3");
  RealDevices real(nullptr);
  PrinterPort& port = *real.devices().printer_port;
  const auto start = std::chrono::steady_clock::now();
  port.Write("A SMALL JOB\r\n");
  try {
    port.EndJob();
    FAIL() << "a printer command that never ended was taken for a printed job";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kDeviceNotReady) << f.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  int sleeper = 0;
  std::ifstream(dir.path() + "/sleep.pid") >> sleeper;
  ASSERT_GT(sleeper, 0);
  // Gone, or a zombie waiting for whoever adopted it: not running (a killed process takes a
  // moment to be reported so).
  auto running = [&] {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(sleeper) + "/stat"), stat);
    const size_t close = stat.rfind(')');
    return !stat.empty() && close != std::string::npos && stat.substr(close + 2, 1) != "Z";
  };
  for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(running()) << "what the printer command started still runs";
  if (running()) ::kill(sleeper, SIGKILL);
}

// A wait limit that is no number of seconds is refused when the devices are set up.
TEST(PrinterTarget, AWaitLimitThatIsNoNumberIsRefused) {
  for (const char* bad : {"soon", "0", "-1", "5s"}) {
    ScopedEnv wait("VRN_PRINTER_WAIT", bad);
    EXPECT_THROW(RealDevices(nullptr), std::invalid_argument) << bad;
  }
}

// Targets that cannot take the bytes: the "printer not ready" failure, at the write or at the
// end of the job, and never a silent success.
struct BadTargetCase {
  const char* name;
  std::string target;  // VRN_PRINTER, with @ standing for the temporary directory
  const char* why;     // the reason in words the failure gives (it gave the system's own text)
};

class PrinterBadTarget : public ::testing::TestWithParam<BadTargetCase> {};

TEST_P(PrinterBadTarget, IsPrinterNotReady) {
  TempShopDir dir;
  ::mkdir((dir.path() + "/adir").c_str(), 0777);
  std::string target = GetParam().target;
  for (size_t at; (at = target.find('@')) != std::string::npos;) target.replace(at, 1, dir.path());
  ScopedEnv env("VRN_PRINTER", target);
  RealDevices real(nullptr);
  PrinterPort& port = *real.devices().printer_port;
  try {
    PrintJob(port, "TEXT");
    FAIL() << "printing to " << target << " succeeded";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kDeviceNotReady) << f.what();
    EXPECT_NE(std::string(f.what()).find(GetParam().why), std::string::npos) << f.what();
    for (const char* raw : {"No such file", "Broken pipe", "Is a directory", "No space left"})
      EXPECT_EQ(std::string(f.what()).find(raw), std::string::npos) << f.what();
  }
  port.EndJob();  // after a failure the job is over: ending it again is quiet
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrinterBadTarget,
    ::testing::Values(BadTargetCase{"missing_directory", "@/no/such/dir/LPT1.PRN", "the printer's file or device is not there"},
                      BadTargetCase{"directory", "@/adir", "the printer's file or device failed"},
                      BadTargetCase{"full_device", "/dev/full", "the disk is full"},  // every write fails
                      BadTargetCase{"failing_command", "|cat > /dev/null; exit 3", "the printer command failed"},
                      BadTargetCase{"missing_command", "|/no/such/printer-command", "the printer command failed"},
                      BadTargetCase{"command_that_reads_nothing", "|exit 1", "the printer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn
