// The shop's devices and the outside world as the programs see them: the printer stream, the
// serial ports of the cash drawer, the clock, and starting other programs. Programs take a
// Devices reference, so a test can put recording or failing fakes in place of the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrn {

// Bytes to the printer. A job begins with the first write and ends with EndJob (which every
// "close all files" of a program calls). A target that cannot be opened or written, or a
// printer command that fails, throws Failure kDeviceNotReady: the printer is not ready.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void EndJob() = 0;
  // True when a write may keep the program waiting (a pipe, a FIFO, a device), false for a file.
  virtual bool MayBlock() { return false; }
  // False while the target would keep the program waiting on a write (a slow or offline printer).
  virtual bool Ready() { return true; }
};

// The printer as the programs drive it: lines end in carriage return and line feed, and a line
// longer than 132 printing characters is broken after the 132nd.
class Printer {
 public:
  static constexpr int kWidth = 132;
  // The printer's control bytes, the one place the ticket, the reports and the layaway
  // printouts take them from: condensed print on (15) and off (18), and form feed (12).
  static constexpr std::string_view kCondensed = "\x0f";
  static constexpr std::string_view kCondensedOff = "\x12";
  static constexpr std::string_view kFormFeed = "\x0c";
  // The end of a condensed printout: condensed off and form feed, sent together.
  static constexpr char kEndCondensedBytes[] = {kCondensedOff[0], kFormFeed[0]};
  static constexpr std::string_view kEndCondensed{kEndCondensedBytes, sizeof kEndCondensedBytes};
  // The receipt printer's commands (ticket format 3), the only control bytes a receipt holds:
  // reset (ESC @), code page 437 (ESC t 0), double width and height for the shop's name (GS !
  // 0x11) and back to normal size (GS ! 0), the partial cut after the feed to the cutter (GS V
  // 66 0), and the pulse that opens a cash drawer wired to the printer (ESC p 0 25 250: pin 2,
  // 50 ms on, 500 ms off).
  static constexpr std::string_view kReceiptReset{"\x1b@", 2};
  static constexpr std::string_view kCodePage437{"\x1bt\x00", 3};
  static constexpr std::string_view kDoubleSize{"\x1d!\x11", 3};
  static constexpr std::string_view kNormalSize{"\x1d!\x00", 3};
  static constexpr std::string_view kPartialCut{"\x1dV\x42\x00", 4};
  static constexpr std::string_view kDrawerPulse{"\x1bp\x00\x19\xfa", 5};
  explicit Printer(PrinterPort& port) : port_(port) {}
  // Text without a line end (the column is carried on to the next call).
  void Print(std::string_view text);
  // Text and a line end.
  void PrintLine(std::string_view text = {});
  // Control bytes (15 condensed, 18 condensed off, 12 form feed) go through Print like text but
  // take no column.
  // A printer command whose parameters may be printing characters (the receipt printer's): sent
  // as it is, taking no column.
  void Command(std::string_view bytes) { Write(bytes); }
  void EndJob();
  // False while the printer is slow to take bytes (a write would wait).
  bool Ready() { return port_.Ready(); }
  // Called before each write that may keep the program waiting (the screen is brought up to date).
  void BeforeWait(std::function<void()> f) { before_wait_ = std::move(f); }

 private:
  void Write(std::string_view bytes);
  PrinterPort& port_;
  int column_ = 0;  // printing characters since the last line end
  std::function<void()> before_wait_;
};

// A serial port opened for output ("COM1:" or "COM2:").
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Opens port 1 or 2, writes the bytes and closes it. Throws Failure when it cannot.
  virtual void Send(int port, std::string_view bytes) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string Date() = 0;  // "MM-DD-YYYY"
  virtual std::string Time() = 0;  // "HH:MM:SS", 24-hour
};

// Starting other programs.
class Programs {
 public:
  virtual ~Programs() = default;
  // Replaces the running program by the main system program; returns only on failure (throws).
  virtual void StartMainSystem() = 0;
  // Runs the pager on a file and waits for it; returns false when it could not be run.
  virtual bool RunPager(const std::string& file) = 0;
  // Replaces the running program by another one found beside this program (the menu's use).
  virtual void ExecSibling(const std::string& program) = 0;
};

struct Devices {
  PrinterPort* printer_port;
  SerialPorts* serial;
  Clock* clock;
  Programs* programs;
  // The printer of the wide listings (reports, receiving, stock take, price lists, the layaway
  // listings, closes other than the day's); none: they go to printer_port.
  PrinterPort* list_printer_port = nullptr;
  PrinterPort& ListPort() const { return list_printer_port ? *list_printer_port : *printer_port; }
};

// The real devices, configured from the environment (VRN_PRINTER, VRN_LIST_PRINTER, VRN_COM1,
// VRN_COM2, VRN_CLOCK, VRN_MAIN, VRN_PAGER). The display is given so exec can give the terminal back first.
class Display;
struct RealDevices {
  explicit RealDevices(Display* display);
  ~RealDevices();
  Devices devices();
  struct Impl;
  std::unique_ptr<Impl> impl;
};

// The locks of the data directory, all byte ranges of the one file "VRN.LCK" (open-file
// description locks: they belong to the open file, go with the process however it ends, are not
// passed on by exec, and are carried by NFS like any lock of a shared folder):
//   byte 0  the run lock: every program holds it shared for its life; a command that replaces
//           the whole shop (init --force, restore, settings --repair) holds it exclusive;
//   byte 1  the step lock (StepLock), exclusive, held only while a step re-reads the records it
//           changes and commits its journal step;
//   byte 2+ one byte per kind of program, held shared for its life, so that a command that needs
//           the shop to itself can say which kind of program holds it;
//   byte 6  the close (CloseHold), exclusive, held by a period close from the reading of its
//           report to its clearing, so that two closes never take the same totals away twice;
//   2^24 + n  ticket number n held by the counter that took it (NumberHold);
//   2^40 +    the queue of the programs waiting for the step lock, one byte each.
// Every program takes write locks, so every user of a shop must be able to write VRN.LCK; one
// who cannot is refused at once (Failure kPermissionDenied naming the file).
inline constexpr const char* kLockFile = "VRN.LCK";
enum class ShopUser { kTicket, kReport, kLayaway, kCommand };

// "the ticket program (VRNTKT)", ...: who holds the shop, for the refusals.
const char* ShopUserName(ShopUser who);

class ProgramLock {
 public:
  // Takes the run lock shared, as a program of kind who; false when a command that needs the
  // shop to itself holds it.
  bool Acquire(ShopUser who = ShopUser::kCommand);
  // Takes the run lock exclusive; false while any other program holds it, *holder (when given)
  // then naming the kind of one that does (ShopUserName), or a command that has the shop to itself.
  bool AcquireWhole(std::string* holder = nullptr);
  ~ProgramLock();

  // The lock as a holder for the commands: run lock shared (whole: false) or exclusive; empty
  // when refused, holder then saying by whom (AcquireWhole).
  static std::shared_ptr<void> Hold(bool whole, ShopUser who, std::string* holder = nullptr);

 private:
  int fd_ = -1;
};

// The step lock, held from construction to destruction and waited for when another program
// holds it; the programs waiting get it in the order they asked (a queue of lock bytes), without
// polling. Within one process it nests: only the outermost takes and gives back the lock, so a
// step that holds it may commit (Commit takes it too) and repair the journal.
class StepLock {
 public:
  StepLock();
  ~StepLock();
  StepLock(const StepLock&) = delete;
  StepLock& operator=(const StepLock&) = delete;
  // Whether this process holds the step lock now.
  static bool Held();
  // The longest this process has waited for the step lock so far, in microseconds.
  static int64_t LongestWaitMicros();
  // How long this process has held the step lock: times taken, in all and the longest, in
  // microseconds (a measure of what a step costs the other programs).
  struct Times {
    int64_t holds = 0, total_us = 0, longest_us = 0;
  };
  static Times HoldTimes();
  // How many programs hold the step lock or wait for it now (this one included).
  static int Queued();
};

// A ticket number taken by this program and kept from the others until it is recorded or given
// up: a lock on byte kNumberBase + number of "VRN.LCK", so a number taken by a program that dies
// is free again at once. Take and the questions are asked under the step lock.
class NumberHold {
 public:
  NumberHold() = default;
  NumberHold(const NumberHold&) = delete;
  NumberHold& operator=(const NumberHold&) = delete;
  ~NumberHold();
  // Takes the lowest number from `from` on that no other program holds, giving up one held now.
  int64_t Take(int64_t from);
  // Gives the number back (nothing when none is held).
  void Release();
  int64_t Number() const { return number_; }  // 0: none held
  // Whether another program holds a number above this one.
  bool OthersAbove() const;
  // The numbers other programs hold now, lowest first.
  std::vector<int64_t> HeldByOthers();

 private:
  int fd_ = -1;
  int64_t number_ = 0;
};

// A period close under way: held from the reading of the report to the clearing of what it
// printed (across the printer's work, holding nothing else), so a second close at the same time
// is refused rather than clear the same totals again. Given back on destruction, or when the
// program ends however it ends.
class CloseHold {
 public:
  CloseHold() = default;
  CloseHold(const CloseHold&) = delete;
  CloseHold& operator=(const CloseHold&) = delete;
  ~CloseHold();
  // Takes the close without waiting; false while another program closes.
  bool TryTake();

 private:
  int fd_ = -1;
};

}  // namespace vrn
