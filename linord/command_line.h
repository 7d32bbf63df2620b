// Command line of LINORD: the settings built from its options and key parameters, read one
// argument at a time from left to right, with the refusal messages each rule gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace linord {

// How the input is cut into records.
enum class RecordMode {
  Line,       // one text line per record
  MultiLine,  // a run of lines ending with a terminator line
  Fixed,      // raw records of a fixed number of bytes
};

// One sort key, in the order of the command line (the first has the highest priority).
struct SortKey {
  std::uint16_t start = 0;   // offset of the key's first character, column 1 is offset 0
  std::uint16_t length = 0;  // number of characters compared
  bool ascending = true;     // cleared for a descending key
  bool fold_case = false;    // letters compare without regard to case
};

constexpr int kDefaultMaxLength = 132;  // L when no /M or /F is given
constexpr int kMaxFixedLength = 32766;  // the largest /F record length
// The largest /M length: a stored record carries a 16-bit length, so the record buffer
// (L + 2 bytes) must stay within what that length can count.
constexpr int kMaxLineLength = 32766;
constexpr std::size_t kMaxKeys = 30;  // room of the key table

// Receives the lines the program writes on its standard error stream.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Line(std::string_view text) = 0;  // one message, its line end added
};

// Everything the command line decides, program-wide.
struct Settings {
  int max_length = kDefaultMaxLength;  // L: characters a record may hold, final line end not counted
  RecordMode mode = RecordMode::Line;  // record mode
  bool has_terminator = false;         // multi-line: a terminator character was given
  unsigned char terminator = 0;        // multi-line: the character that ends a record
  bool reverse = false;                // /R: every key's direction is inverted at the end
  std::vector<SortKey> keys;           // the key table, highest priority first
  bool argument_error = false;         // set by every parameter reported as ignored

  // B: the record buffer length in bytes (L + 2 for text records, n for fixed records).
  std::size_t BufferLength() const {
    return mode == RecordMode::Fixed ? static_cast<std::size_t>(max_length)
                                     : static_cast<std::size_t>(max_length) + 2;
  }
};

// What an argument turned out to be.
enum class ArgumentKind { Parameter, FileName };

// Tells an option or key parameter from a file name, by the first character and the rule that
// a "/" from the fourth character on makes an absolute path.
ArgumentKind ClassifyArgument(std::string_view arg);

// Reads options and key parameters into the settings. File names are the caller's business.
class CommandLine {
 public:
  explicit CommandLine(Diagnostics& diag) : diag_(diag) {}

  // Applies one argument that ClassifyArgument called a parameter.
  void Apply(std::string_view arg);

  // The steps after the last argument: the default key, then the /R inversion.
  void Finish();

  const Settings& Values() const { return settings_; }

 private:
  void Refuse(std::string_view message);
  void ApplyMaxLength(std::string_view digits);
  void ApplyFixed(std::string_view digits);
  void ApplyTerminator(std::string_view rest);
  void ApplyKey(std::string_view body);

  Diagnostics& diag_;
  Settings settings_;
  bool m_seen_ = false;      // any /M was given, even a refused one
  bool fixed_valid_ = false; // an accepted /F is in force
  bool t_valid_ = false;     // an accepted /T is in force
};

// The work file name of an in-place sort: the name without the extension of its last part,
// then ".$$$" (DATA.TXT and DATA both give DATA.$$$).
std::string WorkFileName(std::string_view input_name);

// The messages of the command line, exactly as the program writes them.
namespace msg {
inline constexpr std::string_view kBanner =
    "LINORD - Text Sort - Version 2.1 for large data model";
inline constexpr std::string_view kOutOfRange = "Out-of-range /M<length> parameter ignored";
inline constexpr std::string_view kKeyOrder =
    "/M<length> parameter must appear before any key parameter -- parameter ignored";
inline constexpr std::string_view kFixedVsMax =
    "/F and /M parameters are incompatible -- second one ignored";
inline constexpr std::string_view kFixedVsTerm =
    "/F and /T parameters are incompatible -- second one ignored";
inline constexpr std::string_view kInvalid = "Invalid command line argument ignored";
inline constexpr std::string_view kTooManyKeys =
    "More than 30 key parameters -- parameter ignored";
inline constexpr std::string_view kTwoFiles = "Two file names specified";
inline constexpr std::string_view kNoInPlace =
    "Argument error(s) encountered -- In-place sort not allowed";
inline constexpr std::string_view kOutputOpen = "Open failure on output file";
}  // namespace msg

}  // namespace linord
