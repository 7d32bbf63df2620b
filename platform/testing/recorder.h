// The record of what a test's program showed, printed, sent and left in its files, for comparing
// two builds byte for byte (scripts/record_tests.sh). Nothing is recorded unless the environment
// variable VRN_TEST_RECORD names a folder; then each test appends to files of its own there,
// named by the test.
#pragma once

#include <string>
#include <string_view>

namespace vrn::testing {

// Appends bytes under the heading kind ("screen", "printer", "serial", "files") to the running
// test's record; does nothing when recording is off or no test is running.
void Record(std::string_view kind, std::string_view bytes);

// Records every regular file under dir (names sorted, each with its bytes).
void RecordFiles(const std::string& dir);

}  // namespace vrn::testing
