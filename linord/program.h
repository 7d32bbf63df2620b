// LINORD as a whole: the banner, the arguments from left to right with the in-place file
// handling, the sort buffer size, the sort itself, and the replacement of the input file by the
// finished work file. main.cpp only hands over the real streams; tests can hand over others.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "linord/command_line.h"
#include "linord/engine.h"

namespace linord {

// Moments of a run at which a test may change the input file.
enum class Moment {
  InputStarted,   // the first block of the input has been read, the rest not yet
  InputRead,      // the whole input has been read and checked; nothing written yet
  Sorting,        // a mapped input: part of its lines are sorted, the rest still sorting
  OutputStarted,  // the first block of the output has been written
  BeforeReplace,  // in place: the work file is complete, not yet checked and renamed
};

// The outside world of one run of the program.
struct ProgramEnv {
  int input_fd = 0;                // standard input (filter mode)
  int output_fd = 1;               // standard output (filter mode)
  Diagnostics* diag = nullptr;     // standard error
  std::function<const char*(const char*)> getenv;  // environment lookup; nullptr reads none
  // Renames the work file over the input file; 0 on success like rename(2).
  std::function<int(const char*, const char*)> rename;
  // Run files; nullptr uses files in the current directory.
  RunStore* runs = nullptr;
  unsigned threads = 0;            // sorting threads; 0 uses the processors available
  SortReport* report = nullptr;    // receives what the sort did, when set
  // An interrupt, hang-up or termination removes the work file and run files before the
  // program ends, and so does a bus error from an input file cut short while it is mapped,
  // reported on file descriptor 2 (the real program only: it changes process-wide signal
  // handling).
  bool clean_up_on_signal = false;
  linord::Pairs pairs = linord::Pairs::Auto;  // how loads are sorted (tests ask for others)
  // Called at each moment of the run when set (tests only).
  std::function<void(Moment)> at_moment;
};

// Runs the program with its arguments (the program name not included); returns the exit code.
int RunProgram(const std::vector<std::string>& args, ProgramEnv& env);

// Reads a LINORD_MEMORY value: bytes with an optional K, M or G suffix.
std::optional<std::uint64_t> ParseMemorySize(const std::string& text);

// The sort buffer size when LINORD_MEMORY is not set: three quarters of the memory available
// to this process, less 4096 bytes, within what 4-byte references reach.
std::uint64_t DefaultMemorySize();

// Processors this process may run on (affinity and any CPU quota).
unsigned AvailableProcessors();

// Writes each message as a line on a file descriptor (standard error in the program).
class FdDiagnostics : public Diagnostics {
 public:
  explicit FdDiagnostics(int fd) : fd_(fd) {}
  void Line(std::string_view text) override;

 private:
  int fd_;  // where messages go
};

}  // namespace linord
