// The listing of the programs: key hints, the keys between records, the page prompt and the
// printed lines.
#include "toolkit/listing.h"

#include <exception>

#include "platform/failure.h"
#include "toolkit/screens.h"

namespace vrn {

void ShowKeyHint(Session& s, const KeyHint& hint) {
  if (hint.col == KeyHint::kCentred) {
    CenterText(s, hint.row, hint.text);
  } else {
    s.scr.PrintAt(hint.row, hint.col, hint.text);
  }
}

Listing::Listing(Session& s, ListingKeys keys, int refresh_ms)
    : s_(s), keys_(keys), every_(std::chrono::milliseconds(refresh_ms < 0 ? 0 : refresh_ms)) {}

std::string Listing::Poll() {
  auto now = std::chrono::steady_clock::now();
  if (!shown_once_ || now - shown_ >= every_) {
    shown_once_ = true;
    shown_ = now;
    return s_.con.PollKey();  // shows the screen, then reads
  }
  return s_.con.display().ReadKey(false);
}

Listing::Turn Listing::Between() {
  std::string k = Poll();
  if (k.empty()) return Turn::kGo;
  const bool stop = IsStopKey(k);
  if (keys_.pause == PauseKeys::kAnyKey || (keys_.pause == PauseKeys::kOtherKeys && !stop))
    WaitKey();  // paused; one more key resumes the list
  if (!stop) return Turn::kGo;
  return keys_.stop == StopKey::kAtOnce ? Turn::kStop : Turn::kLast;
}

bool Listing::ContinueOrStop() {
  lines_ = 0;
  s_.scr.ResetWindow();
  while (true) {
    ShowKeyHint(s_, hints::kContinueStop);
    s_.scr.Locate(24, 1);
    std::string k = WaitKey();
    if (IsStopKey(k) || k == "C" || k == "c") {
      s_.scr.PrintAt(hints::kContinueStop.row, hints::kContinueStop.col, std::string(32, ' '));
      s_.scr.Clear();
      return !IsStopKey(k);
    }
    s_.scr.Bell();
  }
}

PrintedLines::PrintedLines(Printer& printer, size_t block_bytes)
    : printer_(printer), block_(block_bytes), unwinding_(std::uncaught_exceptions()) {
  if (block_ > 0) held_.reserve(block_ + 1024);
}

PrintedLines::~PrintedLines() {
  // A listing that ends normally sends its held lines itself, in their place before its closing
  // lines; one that a failure unwinds hands them on here, before the error screen.
  if (std::uncaught_exceptions() <= unwinding_) return;
  try {
    Flush();
  } catch (...) {
    // The printer failed too: the error screen tells of the failure already in flight.
  }
}

void PrintedLines::Line(std::string_view text) {
  if (block_ == kLineByLine) {
    printer_.PrintLine(text);
    return;
  }
  held_ += text;
  EndLine();
}

void PrintedLines::EndLine() {
  if (block_ == kLineByLine) {
    std::string line = std::move(held_);
    held_.clear();
    printer_.PrintLine(line);
    return;
  }
  held_ += "\r\n";
  if (held_.size() >= block_ || !printer_.Ready()) Flush();
}

void PrintedLines::Flush() {
  if (held_.empty() || failed_) return;
  try {
    printer_.Print(held_);
  } catch (const Failure&) {
    failed_ = true;  // not sent again: the next job of the printer starts afresh
    throw;
  }
  held_.clear();
}

}  // namespace vrn
