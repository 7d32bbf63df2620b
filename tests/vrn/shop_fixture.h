// A shop made in a fresh temporary directory by the set-up commands themselves, with the helpers
// the shop tests share: running a command in-process (maintenance commands included), reading
// files and the lines of "VRN.CMP".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "platform/testing/recorder.h"
#include "vrn/commands.h"
#include "vrn/shop/shop.h"

namespace vrn::shop::testing {

// What a command printed and its exit code, in the test's record (scripts/record_tests.sh).
inline void RecordCommand(const std::vector<std::string>& args, int code, const std::string& out,
                          const std::string& err) {
  std::string line;
  for (const auto& a : args) line += (line.empty() ? "" : " ") + a;
  vrn::testing::Record("command", line + "\nexit " + std::to_string(code) + "\n--- out\n" + out + "--- err\n" + err);
}

struct CommandRun {
  int code = -1;          // exit code
  bool run_menu = false;  // the command asks for the menu next
  std::string out, err;   // what it wrote
};

class ShopTest : public ::testing::Test {
 protected:
  // Runs "VRN args..." in the current directory as main does (the maintenance commands too),
  // with fake devices for the closes.
  CommandRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "VRN");
    std::ostringstream out, err;
    ShopContext ctx{out, err, program_dir_, [this] { return dev.devices(); },
                    [] { return std::make_shared<int>(0); }};
    ShopOutcome o = RunCommand(args, ctx);
    CommandRun r{o.exit_code, o.run_menu, out.str(), err.str()};
    RecordCommand(args, r.code, r.out, r.err);
    return r;
  }

  static std::string Read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The lines of a CR LF text file, line ends removed.
  static std::vector<std::string> Lines(const std::string& name) {
    std::vector<std::string> lines;
    std::string text = Read(name);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Names in the directory ending in ".NEW": what a failed write might leave behind.
  static std::vector<std::string> LeftoverTemps() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator("."))
      if (e.path().extension() == ".NEW") out.push_back(e.path().filename().string());
    return out;
  }

  vrn::testing::TempShopDir dir;
  vrn::testing::FakeDevices dev;
  std::string program_dir_ = "/nonexistent-programs";
};

}  // namespace vrn::shop::testing
