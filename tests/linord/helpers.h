// Test helpers for LINORD: byte sources and sinks in memory, collected messages, a run store in
// memory that fails where it is told to, an independent reference sort, and a runner that
// starts the real program in a scratch directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "linord/command_line.h"
#include "linord/records.h"
#include "linord/runs.h"

namespace linord_test {

// Input from a string, handed out in pieces of at most `piece` bytes so that records cross
// block boundaries.
class StringSource : public linord::ByteSource {
 public:
  explicit StringSource(std::string data, std::size_t piece = 1 << 20)
      : data_(std::move(data)), piece_(piece) {}
  long Read(void* into, std::size_t max) override;

 private:
  std::string data_;    // the whole input
  std::size_t pos_ = 0; // bytes handed out
  std::size_t piece_;   // most bytes per read
};

// Output collected in a string; fails after `limit` bytes when a limit is set.
class StringSink : public linord::ByteSink {
 public:
  long Write(const void* from, std::size_t count) override;
  std::string data;                            // everything written
  std::size_t limit = static_cast<std::size_t>(-1);  // bytes accepted before writes fail
};

class CollectDiagnostics : public linord::Diagnostics {
 public:
  void Line(std::string_view text) override {
    text_ += text;
    text_ += '\n';
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;  // every message with its line end
};

// Run files held in memory. A test can make the creation of a run fail, make writes to a run
// fail after some bytes, or cut a run short once it is written.
class MemoryRunStore : public linord::RunStore {
 public:
  std::unique_ptr<linord::RunSink> Create(unsigned run) override;
  std::unique_ptr<linord::RunSource> Open(unsigned run, int* error) override;
  void Remove(unsigned run) override { files.erase(run); }

  std::map<unsigned, std::string> files;      // run number to contents
  std::set<unsigned> created;                 // every run number ever created
  unsigned fail_create = 0;                   // this run cannot be created (0: none)
  unsigned fail_write_run = 0;                // writes to this run fail ...
  std::size_t fail_write_after = 0;           // ... once it holds this many bytes
  unsigned truncate_run = 0;                  // this run loses bytes when it is closed ...
  std::size_t truncate_by = 0;                // ... this many from its end
  unsigned missing_run = 0;                   // this run has vanished when it is opened
  std::size_t open_limit = static_cast<std::size_t>(-1);  // readers open at once before EMFILE
  std::size_t open_now = 0;                   // readers open now
};

// Splits an input into records the way the record modes define them, independently of the
// program's readers: a text record is its characters with line ends as "\n".
std::vector<std::string> SplitRecords(const std::string& input, const linord::Settings& s);

// The compare rule written out plainly, one byte at a time, for checking the program.
int ReferenceCompare(const std::string& a, const std::string& b, const linord::Settings& s);

// The result of running the real program.
struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int code = -1;    // exit code (-1 if it did not exit normally)
};

// A scratch directory removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> List() const;  // file names, sorted

 private:
  std::string path_;  // absolute path of the directory
};

// Runs LINORD with args in directory dir, stdin_data as its standard input (or the file
// stdin_path when set), extra environment settings added, and stdout sent to stdout_path when
// set instead of being captured.
RunResult RunLinord(const std::vector<std::string>& args, const std::string& stdin_data,
                     const std::string& dir, const std::map<std::string, std::string>& env = {},
                     const std::string& stdout_path = "");

// Runs a bash script in dir with $LINORD naming the program under test; standard input empty.
RunResult RunShell(const std::string& script, const std::string& dir);

// LINORD started in the background in dir: its standard input a pipe that the test feeds, or,
// when fifo is given, a named pipe of that name made in dir (for an in-place sort of it, named
// among args), opened for writing once the program opens it. Standard output goes to
// stdout_path (or nowhere). A run still going at the end of the test is killed.
class BackgroundLinord {
 public:
  BackgroundLinord(const std::vector<std::string>& args, const std::string& dir,
                   const std::map<std::string, std::string>& env,
                   const std::string& stdout_path = "", const std::string& fifo = "");
  ~BackgroundLinord();
  BackgroundLinord(const BackgroundLinord&) = delete;
  BackgroundLinord& operator=(const BackgroundLinord&) = delete;

  void Feed(const std::string& data);  // more input
  void EndInput();                     // the end of the input
  int Wait();                          // ends the input, waits; the wait status
  void Signal(int sig);                // sends sig to the program
  std::string Err() const;             // its standard error so far
  pid_t Pid() const { return pid_; }   // the program's process, -1 once waited for

 private:
  pid_t pid_ = -1;    // the program, -1 once waited for
  int feed_fd_ = -1;  // the writing end of its input
  int err_fd_ = -1;   // a temporary file holding its standard error
};

// Polls ready every 10 ms for up to 20 s; false if it never became true.
bool WaitUntil(const std::function<bool()>& ready);

// The settings a command line gives, its messages collected and dropped.
inline linord::Settings SettingsFrom(const std::vector<std::string>& args) {
  CollectDiagnostics diag;
  linord::CommandLine cl(diag);
  for (const auto& a : args) cl.Apply(a);
  cl.Finish();
  return cl.Values();
}

}  // namespace linord_test
