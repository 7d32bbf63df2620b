// Record readers and writers: lines, multi-line records with a terminator, fixed records.
// Input is read in large blocks and lines are found by a newline search over the block.
#include "linord/records.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "linord/stop_signals.h"

namespace linord {

namespace {

constexpr std::size_t kInputBlock = 1 << 20;   // bytes read from the input at a time
constexpr std::size_t kOutputBlock = 1 << 20;  // bytes collected before each output write

// A window on the input that refills itself in large blocks and hands out whole lines.
class InputBuffer {
 public:
  explicit InputBuffer(ByteSource& src) : src_(src), buf_(kInputBlock) {}

  struct Line {
    const std::uint8_t* text = nullptr;  // the characters, the line end not included
    std::size_t length = 0;              // characters in text
    bool ended = false;                  // a newline closed the line
    bool crlf = false;                   // the newline came as carriage return and line feed
    bool too_long = false;               // more than the limit of characters: text is not whole
  };

  // The next line, or false at the end of the input. A line of more than limit characters
  // comes back marked too_long. The text stays valid until the next call.
  bool NextLine(Line& line, std::size_t limit) {
    for (;;) {
      const std::uint8_t* p = buf_.data() + pos_;
      const std::size_t n = end_ - pos_;
      const void* nl = n ? std::memchr(p, '\n', n) : nullptr;
      if (nl != nullptr) {
        const std::size_t raw = static_cast<const std::uint8_t*>(nl) - p;
        line.crlf = raw > 0 && p[raw - 1] == '\r';
        line.text = p;
        line.length = line.crlf ? raw - 1 : raw;
        line.ended = true;
        line.too_long = line.length > limit;
        pos_ += raw + 1;
        ++line_number_;
        return true;
      }
      if (n >= limit + 2) {  // even with a carriage return before the newline, too long
        line = Line{p, n, false, false, true};
        ++line_number_;
        return true;
      }
      if (eof_) {
        if (n == 0) return false;
        line = Line{p, n, false, false, n > limit};
        pos_ = end_;
        ++line_number_;
        return true;
      }
      Fill();
    }
  }

  // Makes at least want bytes available unless the input ends first; returns what is there.
  std::size_t Ensure(std::size_t want) {
    while (end_ - pos_ < want && !eof_) Fill();
    return end_ - pos_;
  }
  const std::uint8_t* Data() const { return buf_.data() + pos_; }
  void Consume(std::size_t n) { pos_ += n; }
  unsigned long long LineNumber() const { return line_number_; }

 private:
  void Fill() {
    if (pos_ > 0) {
      std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    const long got = src_.Read(buf_.data() + end_, buf_.size() - end_);
    if (got < 0) throw Abort{kReadInputMessage, false};
    if (got == 0) eof_ = true;
    end_ += static_cast<std::size_t>(got);
  }

  ByteSource& src_;
  std::vector<std::uint8_t> buf_;        // the input block
  std::size_t pos_ = 0;                  // first unread byte in buf_
  std::size_t end_ = 0;                  // one past the last byte read into buf_
  bool eof_ = false;                     // the source has nothing more
  unsigned long long line_number_ = 0;   // lines handed out so far
};

void DecideLineEnds(LineEnds& ends, const InputBuffer::Line& first) {
  if (ends.decided) return;
  ends.decided = true;
  ends.crlf = first.ended && first.crlf;
}

class LineReader : public RecordReader {
 public:
  LineReader(const Settings& s, ByteSource& src, LineEnds& ends)
      : in_(src), ends_(ends), max_length_(static_cast<std::size_t>(s.max_length)) {}

  long Read(std::uint8_t* into) override {
    InputBuffer::Line ln;
    if (!in_.NextLine(ln, max_length_)) return kEnd;
    DecideLineEnds(ends_, ln);
    if (ln.too_long) {
      throw Abort{"Line " + std::to_string(in_.LineNumber()) + " is longer than " +
                      std::to_string(max_length_) +
                      " characters -- nothing sorted (/M sets a longer limit)",
                  false};
    }
    std::memcpy(into, ln.text, ln.length);
    into[ln.length] = '\n';  // a last line without its line end gets one
    into[ln.length + 1] = 0;
    return static_cast<long>(ln.length + 2);
  }

 private:
  InputBuffer in_;
  LineEnds& ends_;
  std::size_t max_length_;  // L
};

class MultiLineReader : public RecordReader {
 public:
  MultiLineReader(const Settings& s, ByteSource& src, LineEnds& ends)
      : in_(src),
        ends_(ends),
        room_(s.BufferLength() - 1),
        has_terminator_(s.has_terminator),
        terminator_(s.terminator) {}

  long Read(std::uint8_t* into) override {
    std::size_t total = 0;  // characters of the record so far, line ends included
    const unsigned long long first_line = in_.LineNumber() + 1;
    for (;;) {
      const std::size_t left = room_ - total;  // characters still allowed, line end included
      InputBuffer::Line ln;
      if (!in_.NextLine(ln, left == 0 ? 0 : left - 1)) break;
      DecideLineEnds(ends_, ln);
      if (ln.too_long || left == 0) {
        throw Abort{"Record beginning at line " + std::to_string(first_line) +
                        " is longer than " + std::to_string(room_) +
                        " characters with its line ends -- nothing sorted (/M sets a longer "
                        "limit)",
                    false};
      }
      std::memcpy(into + total, ln.text, ln.length);
      total += ln.length;
      into[total++] = '\n';
      const bool ends_record = has_terminator_
                                   ? std::memchr(ln.text, terminator_, ln.length) != nullptr
                                   : ln.length == 0;
      if (ends_record) break;
    }
    if (total == 0) return kEnd;
    into[total] = 0;
    return static_cast<long>(total + 1);
  }

 private:
  InputBuffer in_;
  LineEnds& ends_;
  std::size_t room_;           // B - 1: the most characters a record may hold
  bool has_terminator_;        // a terminator character was given
  unsigned char terminator_;   // the character whose line ends a record
};

class FixedReader : public RecordReader {
 public:
  FixedReader(const Settings& s, ByteSource& src)
      : in_(src), n_(static_cast<std::size_t>(s.max_length)) {}

  long Read(std::uint8_t* into) override {
    const std::size_t have = in_.Ensure(n_);
    if (have == 0) return kEnd;
    if (have < n_) {
      throw Abort{"The last record holds " + std::to_string(have) + " bytes, fewer than " +
                      std::to_string(n_) + " -- nothing sorted",
                  false};
    }
    std::memcpy(into, in_.Data(), n_);
    in_.Consume(n_);
    return static_cast<long>(n_);
  }

 private:
  InputBuffer in_;
  std::size_t n_;  // record length in bytes
};

class TextWriter : public RecordWriter {
 public:
  TextWriter(ByteSink& sink, const LineEnds& ends, bool background)
      : out_(sink, kOutputBlock, Abort{"Error writing output file", true}, background),
        ends_(ends) {}

  void Write(const std::uint8_t* bytes, std::size_t n) override {
    out_.Commit(Format(bytes, n, out_.Reserve(MaxFormatted(n))));
  }
  void Finish() override { out_.Flush(); }
  std::size_t MaxFormatted(std::size_t n) const override { return ends_.crlf ? 2 * n : n; }
  std::size_t Format(const std::uint8_t* bytes, std::size_t n, std::uint8_t* to) const override {
    const std::size_t chars = n - 1;  // the terminating zero is not written
    if (!ends_.crlf) {
      std::memcpy(to, bytes, chars);
      return chars;
    }
    std::size_t w = 0;
    for (std::size_t i = 0; i < chars; ++i) {
      if (bytes[i] == '\n') to[w++] = '\r';
      to[w++] = bytes[i];
    }
    return w;
  }
  void WriteFormatted(const std::uint8_t* bytes, std::size_t count) override {
    out_.WriteThrough(bytes, count);
  }

 private:
  BlockWriter out_;
  const LineEnds& ends_;
};

class FixedWriter : public RecordWriter {
 public:
  FixedWriter(ByteSink& sink, bool background)
      : out_(sink, kOutputBlock, Abort{"Error writing output file", true}, background) {}
  void Write(const std::uint8_t* bytes, std::size_t n) override { out_.Put(bytes, n); }
  void Finish() override { out_.Flush(); }
  std::size_t MaxFormatted(std::size_t n) const override { return n; }
  std::size_t Format(const std::uint8_t* bytes, std::size_t n, std::uint8_t* to) const override {
    std::memcpy(to, bytes, n);
    return n;
  }
  void WriteFormatted(const std::uint8_t* bytes, std::size_t count) override {
    out_.WriteThrough(bytes, count);
  }

 private:
  BlockWriter out_;
};

}  // namespace

long FdSource::Read(void* into, std::size_t max) {
  for (;;) {
    const ssize_t r = ::read(fd_, into, max);
    if (r >= 0) return static_cast<long>(r);
    if (errno != EINTR) return -1;
  }
}

long FdSink::Write(const void* from, std::size_t count) {
  const auto* p = static_cast<const std::uint8_t*>(from);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t r = ::write(fd_, p + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) throw Abort{"", false, true};
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<long>(done);
}

// The thread that writes the blocks of a BlockWriter in background mode, one at a time.
struct BlockWriter::Background {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::uint8_t> block;  // the block being written
  std::size_t used = 0;             // its bytes
  bool pending = false;             // a block waits to be written or is being written
  bool stop = false;                // the writer is going away
  std::exception_ptr failure;       // why a write failed
  std::thread thread;               // runs last: the members above exist before it starts
};

BlockWriter::BlockWriter(ByteSink& sink, std::size_t block, Abort on_failure, bool background)
    : sink_(sink), buf_(block), block_(block), on_failure_(std::move(on_failure)) {
  if (!background) return;
  bg_ = std::make_unique<Background>();
  bg_->block.resize(block);
  Background& bg = *bg_;
  try {
    StopSignalsHeld held;  // the thread never takes a stop signal
    bg.thread = std::thread([this, &bg] {
      std::unique_lock<std::mutex> lock(bg.mu);
      for (;;) {
        bg.cv.wait(lock, [&] { return bg.pending || bg.stop; });
        if (!bg.pending) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
          WriteBlock(bg.block.data(), bg.used);
        } catch (...) {
          failure = std::current_exception();
        }
        lock.lock();
        bg.failure = failure;
        bg.pending = false;
        bg.cv.notify_all();
      }
    });
  } catch (const std::system_error&) {
    bg_.reset();  // no thread to be had: blocks are written at once
  }
}

BlockWriter::~BlockWriter() {
  if (!bg_) return;
  {
    std::lock_guard<std::mutex> lock(bg_->mu);
    bg_->stop = true;
  }
  bg_->cv.notify_all();
  bg_->thread.join();  // a block still pending is written first
}

void BlockWriter::WriteBlock(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  const long w = sink_.Write(bytes, count);
  if (w < 0 || static_cast<std::size_t>(w) != count) throw on_failure_;
}

void BlockWriter::Wait() {
  if (!bg_) return;
  std::unique_lock<std::mutex> lock(bg_->mu);
  bg_->cv.wait(lock, [&] { return !bg_->pending; });
  if (bg_->failure) std::rethrow_exception(bg_->failure);
}

void BlockWriter::Hand() {
  if (used_ == 0) return;
  if (!bg_) {
    WriteBlock(buf_.data(), used_);
    used_ = 0;
    return;
  }
  Wait();
  {
    std::lock_guard<std::mutex> lock(bg_->mu);
    std::swap(buf_, bg_->block);
    bg_->used = used_;
    bg_->pending = true;
  }
  bg_->cv.notify_all();
  used_ = 0;
  if (buf_.size() < block_) buf_.resize(block_);
}

void BlockWriter::Put(const void* bytes, std::size_t count) {
  std::memcpy(Reserve(count), bytes, count);
  used_ += count;
}

std::uint8_t* BlockWriter::Reserve(std::size_t count) {
  if (used_ + count > buf_.size()) {
    Hand();
    if (count > buf_.size()) buf_.resize(count);
  }
  return buf_.data() + used_;
}

void BlockWriter::WriteThrough(const void* bytes, std::size_t count) {
  Flush();
  WriteBlock(static_cast<const std::uint8_t*>(bytes), count);
}

void BlockWriter::Flush() {
  Hand();
  Wait();
}

std::unique_ptr<RecordReader> MakeReader(const Settings& settings, ByteSource& input,
                                          LineEnds& line_ends) {
  switch (settings.mode) {
    case RecordMode::Line:
      return std::make_unique<LineReader>(settings, input, line_ends);
    case RecordMode::MultiLine:
      return std::make_unique<MultiLineReader>(settings, input, line_ends);
    case RecordMode::Fixed:
      break;
  }
  return std::make_unique<FixedReader>(settings, input);
}

std::unique_ptr<RecordWriter> MakeWriter(const Settings& settings, ByteSink& output,
                                         const LineEnds& line_ends, bool background) {
  if (settings.mode == RecordMode::Fixed) return std::make_unique<FixedWriter>(output, background);
  return std::make_unique<TextWriter>(output, line_ends, background);
}

}  // namespace linord
