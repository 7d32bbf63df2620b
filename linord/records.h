// Record readers and writers of LINORD, one pair per record mode, over large blocks of input
// and output. Text records turn a carriage return and line feed into one newline and write the
// newline back in the input's own line-end form; fixed records pass untranslated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linord/command_line.h"

namespace linord {

// An error that ends the program: written as "ABORT -- <message>", exit code 1.
struct Abort {
  std::string message;      // the text after "ABORT -- "
  bool extra_line = false;  // the message carries a line end of its own (an empty line follows)
  bool quiet = false;       // the output's reader has gone: the run ends without a message
};

// The abort message of an input that cannot be read whole as it was (a read failure, or a
// file that changed while it was sorted).
inline constexpr const char* kReadInputMessage = "Error reading input file";

// Raw bytes in: returns the count read, 0 at the end, negative on a failure.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual long Read(void* into, std::size_t max) = 0;
};

// Raw bytes out: returns the count written (fewer than asked, or negative, is a failure).
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual long Write(const void* from, std::size_t count) = 0;
};

// A file descriptor as a source or a sink. Writing to a pipe whose reader has gone throws a
// quiet Abort: nobody is left to read a message about it.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  long Read(void* into, std::size_t max) override;

 private:
  int fd_;  // open for reading
};
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  long Write(const void* from, std::size_t count) override;

 private:
  int fd_;  // open for writing
};

// The line-end form of the output, decided by how the first input line ended.
struct LineEnds {
  bool decided = false;  // the first line has been seen
  bool crlf = false;     // write carriage return and line feed for each newline
};

// Reads the next record into a place with room for B bytes and returns its stored length N,
// or kEnd when no record is left. A record that cannot be kept whole ends the program.
class RecordReader {
 public:
  static constexpr long kEnd = -1;
  virtual ~RecordReader() = default;
  virtual long Read(std::uint8_t* into) = 0;
};

// Writes one record given as its stored bytes and stored length N. Format and MaxFormatted let
// several threads put records in their output form at once, for WriteFormatted to write.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual void Write(const std::uint8_t* bytes, std::size_t n) = 0;
  // Writes out whatever is still held; the output is complete afterwards.
  virtual void Finish() = 0;
  // The most bytes Format puts out for a record of stored length n.
  virtual std::size_t MaxFormatted(std::size_t n) const = 0;
  // Puts the output form of a record at `to`; returns the bytes put there.
  virtual std::size_t Format(const std::uint8_t* bytes, std::size_t n, std::uint8_t* to) const = 0;
  // Writes bytes already in output form, after those still held.
  virtual void WriteFormatted(const std::uint8_t* bytes, std::size_t count) = 0;
};

// Creates the reader of the record mode. line_ends receives the input's line-end form.
std::unique_ptr<RecordReader> MakeReader(const Settings& settings, ByteSource& input,
                                          LineEnds& line_ends);

// Creates the writer of the record mode; text writers follow line_ends as the reader set it.
// background: full blocks are written by a thread of their own while the next one fills.
std::unique_ptr<RecordWriter> MakeWriter(const Settings& settings, ByteSink& output,
                                         const LineEnds& line_ends, bool background = false);

// Bytes collected into large blocks before they go to a sink. A failed or short write throws
// the Abort given at construction (in background mode at the next call that waits for it).
class BlockWriter {
 public:
  // background: each full block is written by a thread of the writer's own while the next one
  // fills.
  BlockWriter(ByteSink& sink, std::size_t block, Abort on_failure, bool background = false);
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void Put(const void* bytes, std::size_t count);
  std::uint8_t* Reserve(std::size_t count);  // room for count bytes, to be committed
  void Commit(std::size_t count) { used_ += count; }
  void Flush();  // everything put so far is written when it returns
  // Writes count bytes straight from `bytes`, after those still held.
  void WriteThrough(const void* bytes, std::size_t count);

 private:
  struct Background;
  void Hand();  // passes the full block on, to be written now or by the background thread
  void Wait();  // waits for the background thread's write; throws its failure
  void WriteBlock(const std::uint8_t* bytes, std::size_t count);

  ByteSink& sink_;
  std::vector<std::uint8_t> buf_;   // pending bytes
  std::size_t used_ = 0;            // bytes of buf_ in use
  std::size_t block_;               // bytes a block holds
  Abort on_failure_;                // what a failed write ends the program with
  std::unique_ptr<Background> bg_;  // the background thread, in background mode
};

}  // namespace linord
