// The output of the exports and listings of VRN, every write checked, and their failure messages.
#include "vrn/history/output.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/files.h"

namespace vrn::history {

namespace {

constexpr size_t kFlushBytes = 1 << 20;  // output held before it is written out

// What went wrong with a write, in words, and what the user can do about it.
struct Words {
  const char* happened;
  const char* to_do;
};

Words WordsOf(FailureKind kind, bool file) {
  switch (kind) {
    case FailureKind::kDiskFull:
      return {"the disk is full",
              file ? "free some room on the disk, or name a file on another disk, and run the command again"
                   : "free some room on the disk, or send the output elsewhere, and run the command again"};
    case FailureKind::kPathNotFound:
    case FailureKind::kFileNotFound:
      return {"the folder it names does not exist", "name a file in a folder that exists"};
    case FailureKind::kPermissionDenied:
      return {"it may not be written there (permission denied)",
              "name a file in a folder you may write to"};
    case FailureKind::kBadFileName:
      return {"the name cannot be used for a file", "name another file"};
    case FailureKind::kDeviceUnavailable:
      return {"the device is not there or not ready", "check the device, or name a file"};
    default:
      return {"the disk or device reported an error", "check the disk and run the command again"};
  }
}

// The kind of a failed write of a stream, from errno as the write left it.
FailureKind StreamFailure() { return KindFromErrno(errno ? errno : EIO); }

}  // namespace

CommandOutput::CommandOutput(const std::string& file, std::ostream& out) : file_(file), out_(out) {
  if (file_.empty()) return;
  try {
    f_ = std::make_unique<OutputFile>(file_);
  } catch (const Failure& f) {
    throw OutputFailed{f.kind, false};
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
      throw OutputFailed{f.kind, f_->Direct()};
    }
  } else {
    errno = 0;
    out_.write(held_.data(), std::streamsize(held_.size()));
    out_.flush();
    if (!out_) throw OutputFailed{StreamFailure()};
  }
  held_.clear();
}

void CommandOutput::Finish() {
  Flush();
  if (!f_) return;
  try {
    f_->Commit();
  } catch (const Failure& f) {
    throw OutputFailed{f.kind, f_->Direct()};
  }
}

std::string Refusal(const std::string& cmd, const std::string& file) {
  std::string what = OutputRefusal(file);
  if (what.empty()) return "";
  return "VRN " + cmd + ": " + file + " is " + what +
         ", which an export never writes; name a plain file, a new one, or leave the name out to "
         "write to standard output. Nothing was written.";
}

std::string OutputFailureMessage(const std::string& cmd, const std::string& file, const OutputFailed& f) {
  Words w = WordsOf(f.kind, !file.empty());
  if (file.empty() || f.direct)
    return "VRN " + cmd + ": " + (file.empty() ? std::string("its output") : file) +
           " could not be written: " + w.happened + "; what it received is not whole. " +
           char(w.to_do[0] - 'a' + 'A') + std::string(w.to_do + 1) + ".";
  return "VRN " + cmd + ": " + file + " could not be written: " + w.happened +
         ". Nothing of it was written (a file of that name is as it was); " + w.to_do + ".";
}

std::string ReadFailureMessage(const std::string& cmd, const Failure& f) {
  return "VRN " + cmd + ": the shop's files could not be read (" + std::string(f.what()) +
         "). Nothing was changed; check the disk and run the command again.";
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
  err << OutputFailureMessage(cmd, "", OutputFailed{KindFromErrno(e), true}) << "\n";
  return 1;
}

}  // namespace vrn::history
