// The output of the exports and listings of VRN, every write checked, and their failure messages.
#include "vrn/history/output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/files.h"
#include "vrn/shop/shop_text.h"

namespace vrn::history {

namespace {

constexpr size_t kFlushBytes = 1 << 20;  // output held before it is written out

// The kind of a failed write of a stream, from errno as the write left it.
FailureKind StreamFailure() { return KindFromErrno(errno ? errno : EIO); }

}  // namespace

CommandOutput::CommandOutput(const std::string& file, std::ostream& out) : file_(file), out_(out) {
  if (file_.empty()) return;
  try {
    f_ = std::make_unique<OutputFile>(file_);
  } catch (const Failure& f) {
    throw OutputFailed{f.kind, false, file_};
  }
}

CommandOutput::~CommandOutput() = default;  // an unfinished file is removed by OutputFile

void CommandOutput::MaybeFlush() {
  if (held_.size() >= kFlushBytes) Flush();
}

void CommandOutput::Flush() {
  if (held_.empty()) return;
  if (f_) {
    try {
      f_->Append(held_);
    } catch (const Failure& f) {
      throw OutputFailed{f.kind, f_->Direct(), file_};
    }
  } else {
    errno = 0;
    out_.write(held_.data(), std::streamsize(held_.size()));
    out_.flush();
    if (!out_) throw OutputFailed{StreamFailure(), false, ""};
  }
  held_.clear();
}

void CommandOutput::Finish() {
  Flush();
  if (!f_) return;
  try {
    f_->Commit();
  } catch (const Failure& f) {
    throw OutputFailed{f.kind, f_->Direct(), file_};
  }
}

std::string Refusal(const std::string& cmd, const std::string& file) {
  std::string what = OutputRefusal(file);
  if (what.empty()) return "";
  return "VRN " + cmd + ": " + file + " is " + what +
         ", which an export never writes; name a plain file, a new one, or leave the name out to "
         "write to standard output. Nothing was written.";
}

std::string OutputFailureMessage(const std::string& cmd, const OutputFailed& f) {
  const std::string& file = f.file;
  const Failure failure(f.kind, file.empty() ? std::string() : file + ": write");
  if (!file.empty() && !f.direct) return shop::CommandFailure(cmd, failure, false);
  // Written straight to standard output, a FIFO or a device: what went there may be cut short.
  // The file is named once, before what happened to it.
  const shop::FailureText t = shop::DescribeFailure(Failure(f.kind, ""));
  return "VRN " + cmd + ": " + (file.empty() ? std::string("its output") : file) +
         " could not be written whole: " + t.what + ": " + t.todo + " and run the command again";
}

int FinishStandardOutput(int code, const std::string& cmd, std::ostream& out, std::ostream& err) {
  errno = 0;
  out.flush();
  int e = out ? 0 : errno;  // 0 too when an earlier write failed: the close may tell why
  int closed = CloseStandardOutput();
  if (e == 0) e = closed;
  if (e == 0 && !out) e = EIO;
  // A command that failed has told why already (its output's failure too, when that was it).
  if (e == 0 || code != 0) return code;
  err << OutputFailureMessage(cmd, OutputFailed{KindFromErrno(e), true, ""}) << "\n";
  return 1;
}

}  // namespace vrn::history
