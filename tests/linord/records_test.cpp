// Record readers and writers: line ends, the last line without one, multi-line grouping, fixed
// records, records that cannot be kept whole, and output failures.
#include <gtest/gtest.h>

#include "helpers.h"
#include "linord/records.h"

using linord::Abort;
using linord::RecordReader;
using linord::Settings;
using linord_test::SettingsFrom;
using linord_test::StringSink;
using linord_test::StringSource;

namespace {

// Runs the record readers and writers on in-memory input and output and compares the results with
// tables of cases. ReadAll drives one reader to its end or to an Abort and gathers what came out
// in this struct, which the Readers test compares row by row. The writer tests go the other way:
// they build stored records by hand, pass them to Write and Finish, and look at the sink or at the
// Abort thrown.
struct ReadResult {
  std::vector<std::string> records;  // record characters (text records without their zero)
  bool crlf = false;                 // the line-end form the reader decided
  std::string abort;                 // the abort message, if reading stopped
};

// The piece size goes to the source, so one input can be read in different portions and must still
// give the same records.
ReadResult ReadAll(const std::vector<std::string>& args, const std::string& input,
                    std::size_t piece) {
  const Settings s = SettingsFrom(args);
  StringSource src(input, piece);
  linord::LineEnds ends;
  auto reader = linord::MakeReader(s, src, ends);
  // One buffer serves every Read, so each record is copied out before the next call overwrites it.
  std::vector<std::uint8_t> buf(s.BufferLength());
  ReadResult r;
  try {
    for (;;) {
      // For text the length counts the closing zero: "b\n" comes back as 3, buf[2] is the zero,
      // and 2 characters are kept. A fixed record has no such byte, so all n are kept.
      const long n = reader->Read(buf.data());
      if (n == RecordReader::kEnd) break;
      const bool text = s.mode != linord::RecordMode::Fixed;
      if (text) {
        EXPECT_EQ(buf[n - 1], 0) << "a text record ends with its zero byte";
      }
      // Built from pointer and length, since a fixed record may hold zero bytes that would
      // otherwise end the string early.
      r.records.emplace_back(reinterpret_cast<const char*>(buf.data()), text ? n - 1 : n);
    }
  } catch (const Abort& a) {
    r.abort = a.message;
  }
  // Copied only after the loop, because the reader settles the form while it reads. An abort
  // reaches this line too.
  r.crlf = ends.crlf;
  return r;
}

struct ReadCase {
  std::vector<std::string> args;
  std::string input;
  std::vector<std::string> records;
  bool crlf;
  const char* abort_part;  // part of the abort message, or "" when none is expected
  const char* guards;
};

// These strings must stay above kReads, which copies them: within one file, such objects are
// initialized from top to bottom.
const std::string k132(132, 'x');
const std::string k133(133, 'x');
// Two such lines and an empty one make 71 + 71 + 1 = 143 characters, over the 133 a group may
// have, though each line alone is within the limit.
const std::string k70(70, 'y');

const ReadCase kReads[] = {
    {{}, "", {}, false, "", "empty input: no record"},
    {{}, "b\na\n", {"b\n", "a\n"}, false, "", "one record per line"},
    {{}, "a\r\nb\r\n", {"a\n", "b\n"}, true, "", "CR LF is one newline; output follows it"},
    {{}, "a\nb\r\n", {"a\n", "b\n"}, false, "", "the first line decides the output form"},
    {{}, "a\rb\n", {"a\rb\n"}, false, "", "a lone CR is an ordinary character"},
    {{}, "a\nb", {"a\n", "b\n"}, false, "", "a last line without line end gets one"},
    {{}, "only", {"only\n"}, false, "", "a single unended line"},
    {{}, "\n\n", {"\n", "\n"}, false, "", "empty lines are records"},
    {{}, k132 + "\n", {k132 + "\n"}, false, "", "a line of L characters fits"},
    {{}, k132 + "\r\n", {k132 + "\n"}, true, "", "its carriage return is not counted"},
    {{}, "a\n" + k133 + "\n", {}, false, "Line 2 is longer than 132",
     "a longer line stops the sort instead of being cut"},
    {{}, "a\n" + k133, {}, false, "Line 2 is longer than 132", "also when it ends the input"},
    {{"/M133"}, k133 + "\n", {k133 + "\n"}, false, "", "/M raises the limit"},
    {{"/T"}, "a\nb\n\nc\n\n", {"a\nb\n\n", "c\n\n"}, false, "",
     "/T: the empty line ends the record and belongs to it"},
    {{"/T"}, "a\n\n\nb", {"a\n\n", "\n", "b\n"}, false, "",
     "an empty line alone is a record; the cut-off last record is kept"},
    {{"/T"}, "a\r\n\r\nb\r\n", {"a\n\n", "b\n"}, true, "", "an empty CR LF line ends a record"},
    {{"/T*"}, "a\nb*c\nd\n", {"a\nb*c\n", "d\n"}, false, "",
     "/Tc: the line holding c ends the record"},
    {{"/T"}, k70 + "\n" + k70 + "\n\n", {}, false, "Record beginning at line 1 is longer than 133",
     "a group longer than the buffer stops the sort"},
    {{"/T"}, "\n" + k132 + "\n", {"\n", k132 + "\n"}, false, "",
     "a record of exactly B - 1 characters cut off by the end of the input"},
    {{"/T"}, k132 + "\nz\n", {}, false, "Record beginning at line 1",
     "a full record with more lines to come is too long, not split"},
    {{"/F3"}, "abcdef", {"abc", "def"}, false, "", "fixed records"},
    {{"/F3"}, "a\r\nb\r\n", {"a\r\n", "b\r\n"}, false, "", "fixed records are untranslated"},
    {{"/F3"}, "abcde", {}, false, "The last record holds 2 bytes, fewer than 3",
     "a short final fixed record is not dropped silently"},
    {{"/F2"}, std::string("\0\0\n\0", 4), {std::string("\0\0", 2), std::string("\n\0", 2)}, false,
     "", "zero bytes pass through fixed records"},
};

TEST(LinordRecords, Readers) {
  for (const ReadCase& c : kReads) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20}) {
      const ReadResult r = ReadAll(c.args, c.input, piece);
      // A row that expects an abort is checked for its message only; its records and crlf columns
      // are not compared.
      if (*c.abort_part) {
        EXPECT_NE(r.abort.find(c.abort_part), std::string::npos)
            << c.guards << ": got \"" << r.abort << "\"";
        continue;
      }
      EXPECT_EQ(r.abort, "") << c.guards;
      EXPECT_EQ(r.records, c.records) << c.guards << " (pieces of " << piece << ")";
      EXPECT_EQ(r.crlf, c.crlf) << c.guards;
    }
  }
}

TEST(LinordRecords, WritersFollowTheLineEndForm) {
  struct Case {
    std::vector<std::string> args;
    bool crlf;
    std::vector<std::string> records;  // record characters
    std::string output;
  };
  const Case cases[] = {
      {{}, false, {"a\n", "b\n"}, "a\nb\n"},
      {{}, true, {"a\n", "b\n"}, "a\r\nb\r\n"},
      {{"/T"}, true, {"a\nb\n\n"}, "a\r\nb\r\n\r\n"},  // every newline of a group
      {{"/F2"}, true, {"a\n", "\r\n"}, "a\n\r\n"},    // fixed records untranslated
  };
  for (const Case& c : cases) {
    const Settings s = SettingsFrom(c.args);
    StringSink sink;
    // No reader runs here, so the form is set by hand before the writer is made.
    linord::LineEnds ends{true, c.crlf};
    auto writer = linord::MakeWriter(s, sink, ends);
    for (const std::string& r : c.records) {
      std::string stored = r;
      // The zero is part of the size given to Write, so "a\n" goes in as 3 bytes, yet it must not
      // show up in the output.
      if (s.mode != linord::RecordMode::Fixed) stored += '\0';
      writer->Write(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    }
    // The sink is compared only after Finish, as a writer may hold bytes back until then.
    writer->Finish();
    EXPECT_EQ(sink.data, c.output);
  }
}

TEST(LinordRecords, RefusedOutputAborts) {
  const Settings s = SettingsFrom({});
  StringSink sink;
  sink.limit = 3;  // the output takes 3 bytes, then refuses
  linord::LineEnds ends;
  auto writer = linord::MakeWriter(s, sink, ends);
  // Length 8 takes in the literal's own closing zero after its 7 characters, giving a complete
  // stored text record.
  const std::string stored("abcdef\n", 8);
  try {
    writer->Write(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size());
    // Both calls sit inside the try, so the refusal may surface in Write or only in Finish.
    writer->Finish();
    FAIL() << "a short write must abort";
  } catch (const Abort& a) {
    EXPECT_EQ(a.message, "Error writing output file");
    EXPECT_TRUE(a.extra_line);
  }
}

}  // namespace
