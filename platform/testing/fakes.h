// Test doubles of the platform: a display whose keys come from a script, a printer and serial
// ports that record their bytes and can fail on their Nth call, a fixed clock, and a program
// starter that records what it was asked to start.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/devices.h"
#include "platform/failure.h"

namespace vrn::testing {

constexpr const char* kEnter = "\r";
inline std::string F(int n) { return key::F(n); }
inline std::string Ext(int scan) { return key::Extended(scan); }

// A list of keys. Each element that is an extended key (a zero and a scan code) is one key;
// any other element is split into its characters, one key each.
std::vector<std::string> Keys(std::initializer_list<std::string> parts);

class ScriptedDisplay : public Display {
 public:
  ScriptedDisplay() = default;
  explicit ScriptedDisplay(std::vector<std::string> keys) { Add(std::move(keys)); }
  void Add(std::vector<std::string> keys) {
    for (auto& k : keys) keys_.push_back(std::move(k));
  }
  void Refresh(const Screen& screen) override {
    ++refreshes_;
    last_ = screen;
  }
  // Polling (wait false) on an empty script returns no key; waiting throws KeysExhausted.
  std::string ReadKey(bool wait) override;
  size_t KeysLeft() const { return keys_.size(); }
  int Refreshes() const { return refreshes_; }
  // The screen as it was at the last key read.
  const Screen& LastShown() const { return last_; }
  // Called with the screen just before each key is taken (for checks between keys).
  std::function<void(const Screen&, const std::string& next)> on_key;

 private:
  std::deque<std::string> keys_;
  int refreshes_ = 0;
  Screen last_;
};

class RecordingPrinter : public PrinterPort {
 public:
  void Write(std::string_view bytes) override;
  void EndJob() override { ++jobs_; }
  bool MayBlock() override { return slow; }
  bool Ready() override { return !slow; }
  std::string bytes;     // everything written
  bool slow = false;     // a slow printer: every write may wait, and it is never ready for more
  std::function<void(std::string_view)> on_write;  // called with the bytes of each write
  int fail_on_write = 0; // the nth Write (1-based) throws kDeviceNotReady; 0 never
  int jobs_ = 0;         // jobs ended

 private:
  int writes_ = 0;
};

class RecordingSerial : public SerialPorts {
 public:
  void Send(int port, std::string_view bytes) override;
  std::vector<std::pair<int, std::string>> sent;  // port and bytes of each send
  bool fail = false;  // every send fails as a port that cannot be opened
};

class FixedClock : public Clock {
 public:
  FixedClock(std::string date = "03-15-2024", std::string time = "14:30:05")
      : date_(std::move(date)), time_(std::move(time)) {}
  std::string Date() override { return date_; }
  std::string Time() override { return time_; }
  std::string date_, time_;
};

// Thrown where the real program would have been replaced by the main system program.
struct MainSystemStarted : std::runtime_error {
  MainSystemStarted() : std::runtime_error("main system program started") {}
};

class RecordingPrograms : public Programs {
 public:
  void StartMainSystem() override;
  bool RunPager(const std::string& file) override {
    pager_files.push_back(file);
    return pager_works;
  }
  void ExecSibling(const std::string& program) override;
  int main_starts = 0;
  bool main_fails = false;  // StartMainSystem throws kProgramNotStarted instead
  std::vector<std::string> pager_files;
  bool pager_works = true;
  std::vector<std::string> siblings;
};

// All fakes together, with a Devices view of them.
struct FakeDevices {
  RecordingPrinter printer;
  RecordingSerial serial;
  FixedClock clock;
  RecordingPrograms programs;
  RecordingPrinter list_printer;  // the printer of the lists, once own_list_printer is set
  bool own_list_printer = false;  // false: the lists go to printer, as without VRN_LIST_PRINTER
  Devices devices() {
    return Devices{&printer, &serial, &clock, &programs, own_list_printer ? &list_printer : nullptr};
  }
};

// A fresh empty directory made the current directory for the life of the object; the old
// current directory is restored and the directory removed afterwards.
class TempShopDir {
 public:
  TempShopDir();
  ~TempShopDir();
  const std::string& path() const { return path_; }
  // Writes a file in the directory (bytes exactly as given).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_, old_;
};

}  // namespace vrn::testing
