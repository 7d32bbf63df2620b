// The test record: one file per test in the folder VRN_TEST_RECORD names.
#include "platform/testing/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace vrn::testing {

namespace {

// The record file of the running test, or "" when nothing is recorded.
std::string RecordPath() {
  const char* dir = std::getenv("VRN_TEST_RECORD");
  if (!dir || !*dir) return "";
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!t) return "";
  std::string name = std::string(t->test_suite_name()) + "." + t->name();
  std::replace(name.begin(), name.end(), '/', '_');
  return std::string(dir) + "/" + name + ".rec";
}

}  // namespace

void Record(std::string_view kind, std::string_view bytes) {
  const std::string path = RecordPath();
  if (path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << "--- " << kind << " " << bytes.size() << "\n" << bytes << "\n";
}

void RecordFiles(const std::string& dir) {
  if (RecordPath().empty()) return;
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    // A process id written by a test's helper program differs at every run.
    if (it->is_regular_file(ec) && !it->is_symlink(ec) && it->path().extension() != ".pid")
      files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Record("file " + std::filesystem::relative(f, dir).string(), bytes);
  }
}

}  // namespace vrn::testing
