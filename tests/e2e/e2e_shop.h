// The fixture shop of the end-to-end tests: a temporary data directory with the colour file and
// the company file as the main system program leaves them, and the paths of the built programs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/company_file.h"
#include "platform/testing/fakes.h"
#include "tests/support/shop_files.h"
#include "vrninc/company.h"

namespace vrn::e2e {

// Fills the buffer of the FIFO whose reader is given, so that the next write to it waits; the
// bytes it put there.
inline std::string FillFifo(const std::string& fifo, int reader) {
  int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  std::string bytes(size_t(::fcntl(reader, F_GETPIPE_SZ)), '#');
  ssize_t put = filler >= 0 ? ::write(filler, bytes.data(), bytes.size()) : -1;
  if (filler >= 0) ::close(filler);
  bytes.resize(put > 0 ? size_t(put) : 0);
  return bytes;
}

// A printer that takes nothing: a FIFO made at fifo, with no reader, or (reader) with a reader
// that holds it open and reads nothing once its buffer is full. The reader's descriptor, or -1.
inline int StalledPrinter(const std::string& fifo, bool reader) {
  if (::mkfifo(fifo.c_str(), 0666) != 0 || !reader) return -1;
  int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd >= 0) FillFifo(fifo, fd);
  return fd;
}

// Path of a program of the build (bin/ of the build directory).
inline std::string Program(const std::string& name) { return std::string(VRN_BIN_DIR) + "/" + name; }

// Fails the test, saying what is missing, unless tmux and the named programs are there: a test
// run that cannot drive the real terminal must not pass. scripts/test.sh installs tmux.
#define VRN_NEED(...)                                                            \
  do {                                                                           \
    if (!::vrn::e2e::HaveTmux()) FAIL() << ::vrn::e2e::kNoTmux;                  \
    for (const char* name : {__VA_ARGS__})                                       \
      if (!std::filesystem::exists(::vrn::e2e::Program(name)))                   \
        FAIL() << name << " is not built (" << ::vrn::e2e::Program(name) << ")"; \
  } while (0)

// Company totals with only the shop's name, address, city line and phone filled in, as printed
// at the head of a ticket or payment record.
inline CompanyTotals LetterheadCompany() {
  CompanyTotals c;
  c.CompanyName = "E2E HARDWARE";
  c.CompanyAddress = "9 TEST ROAD";
  c.CompanyCityStZip = "TESTVILLE IL 60000";
  c.CompanyPhone = "(217)555-0199";
  return c;
}

// A shop directory, the current directory while it lives.
struct Shop {
  testing::TempShopDir dir;
  void ColourFile(const std::string& answer = "Y") { testing::WriteColourAnswer(dir, answer); }
  void CompanyFile() {
    CompanyTotals t;
    t.CompanyName = "E2E HARDWARE";
    WriteCompanyTotals(t);
  }
  bool MainRan() const { return std::filesystem::exists(dir.path() + "/MAIN.RAN"); }
  const std::string& path() const { return dir.path(); }
};

// Settings added to a program's environment: a name and its value.
using Env = std::vector<std::pair<std::string, std::string>>;

// The environment of a program run in the shop: the recorder as the main system program, each
// (name, file) of files pointed at that file or folder of the shop, and the clock fixed at clock
// ("MM-DD-YYYY HH:MM:SS").
inline Env ShopEnv(const Shop& shop, const std::string& clock, const Env& files) {
  Env env = {{"VRN_MAIN", MAIN_RECORDER}};
  for (const auto& [name, file] : files) env.emplace_back(name, shop.path() + "/" + file);
  env.emplace_back("VRN_CLOCK", clock);
  return env;
}

}  // namespace vrn::e2e
