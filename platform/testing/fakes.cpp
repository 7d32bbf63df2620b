// The platform's test doubles.
#include "platform/testing/fakes.h"
#include "platform/testing/recorder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vrn::testing {

namespace {

// A screen as its characters, each cell's attribute, the cursor and the bells, for the record.
std::string ScreenRecord(const Screen& sc) {
  std::string out = sc.Dump();
  for (int r = 1; r <= Screen::kRows; ++r) {
    out += "\n";
    for (int c = 1; c <= Screen::kCols; ++c) {
      static const char kHex[] = "0123456789abcdef";
      // Two hex digits per cell, foreground first, then background with blink as the top bit: fg 7
      // on bg 0 gives "70", or "78" when blinking.
      const Cell& cell = sc.At(r, c);
      out += kHex[cell.fg & 15];
      out += kHex[(cell.bg & 7) | (cell.blink ? 8 : 0)];
    }
  }
  return out + "\ncursor " + std::to_string(sc.Row()) + "," + std::to_string(sc.Col()) +
         " bells " + std::to_string(sc.Bells());
}

}  // namespace

std::vector<std::string> Keys(std::initializer_list<std::string> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) {
    // A zero byte and its scan code form one extended key and stay together; other parts are split
    // into one-byte keys, and an empty part adds none.
    if (p.size() == 2 && p[0] == '\0') {
      out.push_back(p);
    } else {
      for (char c : p) out.emplace_back(1, c);
    }
  }
  return out;
}

std::string ScriptedDisplay::ReadKey(bool wait) {
  if (keys_.empty()) {
    if (!wait) return "";
    throw KeysExhausted();
  }
  std::string k = keys_.front();
  Record("screen", ScreenRecord(last_));
  // The key leaves the queue only after the callback, so a callback that throws leaves it there
  // for the next read.
  if (on_key) on_key(last_, k);
  keys_.pop_front();
  return k;
}

void RecordingPrinter::Write(std::string_view b) {
  // Counts from 1, and only while fail_on_write is nonzero: with 3, two writes pass, the third
  // throws before anything is recorded, and the fourth passes again.
  if (fail_on_write && ++writes_ == fail_on_write)
    throw Failure(FailureKind::kDeviceNotReady, "printer not ready (test)");
  if (on_write) on_write(b);
  Record("printer", b);
  bytes.append(b);
}

void RecordingSerial::Send(int port, std::string_view b) {
  if (fail) throw Failure(FailureKind::kDeviceUnavailable, "COM port (test)");
  Record("serial " + std::to_string(port), b);
  sent.emplace_back(port, std::string(b));
}

void RecordingPrograms::StartMainSystem() {
  if (main_fails) throw Failure(FailureKind::kProgramNotStarted, "VRN (test)");
  ++main_starts;
  throw MainSystemStarted();
}

void RecordingPrograms::ExecSibling(const std::string& program) {
  siblings.push_back(program);
  // Leaves by exception, so the caller's code after this call does not run, just as after a
  // successful exec.
  throw MainSystemStarted();
}

TempShopDir::TempShopDir() {
  // A writable array, because mkdtemp replaces the X's in place.
  char tmpl[] = "/tmp/vrnshop.XXXXXX";
  char* dir = ::mkdtemp(tmpl);
  if (!dir) throw std::runtime_error("mkdtemp failed");
  path_ = dir;
  old_ = std::filesystem::current_path().string();
  // The working directory belongs to the whole process, so relative paths everywhere now resolve
  // here until the destructor.
  std::filesystem::current_path(path_);
}

TempShopDir::~TempShopDir() {
  // Must come before remove_all, while the files still exist.
  RecordFiles(path_);
  std::error_code ec;
  // The error_code overloads report failure without throwing filesystem_error out of a destructor.
  std::filesystem::current_path(old_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempShopDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempShopDir::Read(const std::string& name) const {
  // A file that cannot be opened reads as "", the same as an empty one.
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace vrn::testing
