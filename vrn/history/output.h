// Where the exports and listings of VRN go, and how a failure to write them is told: standard
// output or a file named on the command line (platform OutputFile: a plain file replaced whole,
// a FIFO or device written directly, anything else refused), every write checked, and the
// message of a failure in the shop's words: what happened and what to do, naming the user's
// file, never a work file or an error number.
#pragma once

#include <ostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace vrn {
class OutputFile;
}

namespace vrn::history {

// A write of the output that failed: its kind and the file, for the message.
struct OutputFailed {
  FailureKind kind;
  bool direct = false;  // the output was a FIFO or device written as it went (part may be there)
  std::string file;     // the file named ("" standard output)
};

// The output of one command: the file named (empty: standard output). Text is held and written
// in blocks; a write that fails throws OutputFailed, and so does Finish when the end of the
// output cannot be put in place. A file not finished is left as it was.
class CommandOutput {
 public:
  // Opens the file (throws OutputFailed when it cannot be opened: see Refusal first).
  CommandOutput(const std::string& file, std::ostream& out);
  ~CommandOutput();
  std::string& Buffer() { return held_; }  // text not yet written
  void MaybeFlush();                      // writes the held text once there is a block of it
  void Finish();                          // writes the rest and puts the file in place

 private:
  void Flush();
  std::string file_;
  std::ostream& out_;
  std::unique_ptr<OutputFile> f_;
  std::string held_;
};

// "" when file may be written as a command's output, else the whole message (the command's name
// first) saying why not and what to name instead.
std::string Refusal(const std::string& cmd, const std::string& file);

// The message of a failed write of cmd's output.
std::string OutputFailureMessage(const std::string& cmd, const OutputFailed& f);

// The last step of every VRN command: standard output flushed and closed. A command that
// succeeded but whose output could not all be written ends with 1 and the message.
int FinishStandardOutput(int code, const std::string& cmd, std::ostream& out, std::ostream& err);

}  // namespace vrn::history
