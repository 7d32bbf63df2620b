// Text checks shared by the shop set-up commands: turning the UTF-8 text of a command line or a
// CSV file into the code page 437 bytes the record files hold, reading a number strictly, and
// the forms a setting may take, and the one reader of a command line's options. Every check
// returns an empty string when the text is good and a message saying what is wrong otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace vrn::shop {

// UTF-8 text as code page 437 bytes. Plain ASCII passes unchanged; a character with a code page
// 437 form becomes that byte. Control characters (line breaks, tabs), invalid UTF-8 and
// characters that code page 437 lacks are refused with a message.
std::string ToCp437(std::string_view utf8, std::string& cp437);

// Code page 437 bytes as UTF-8 (for listings and exports).
std::string FromCp437(std::string_view cp437);
// Text of the shop's files for a terminal or a UTF-8 file: its letters of code page 437 above
// 127 as UTF-8, every other byte (line ends included) as it is.
std::string LettersToUtf8(std::string_view cp437);

// A number written plainly, as the number text's WholeNumber reads it: optional blanks, an
// optional sign, digits with at most one decimal point (at least one digit), optional blanks.
// Returns no value for anything else ("12a", "1,5", "$3", "1e5", "").
std::optional<double> StrictNumber(std::string_view text);

// What keeps a number out of a number field of width characters, or "" when it fits: the one
// check of every amount typed or imported ("is too large for its 10-character field"). A value
// of 308 digits or more, or any that rounding to cents would not keep, is too large as well.
std::string NumberFieldFault(double value, size_t width);

// A failure in the shop's words (what happened, what to do): the platform's one description.
using vrn::DescribeFailure;
using vrn::FailureText;

// The one message of a command stopped by a failure, worded as every refusal of a command is:
// "VRN CMD: what: what to do and run the command again; nothing was changed". changes_pending:
// the step's journal is complete and waits in VRN.JNL, so its changes are finished by the next
// command or program run in the folder, which is said instead.
std::string CommandFailure(const std::string& command, const Failure& f, bool changes_pending);

// The text without blanks at either end.
std::string Trim(std::string_view text);

// The day of a clock's date "MM-DD-YYYY" as days from 01-01-1970, and a clock's date and time
// "HH:MM:SS" as seconds from then (the clock's own time of day, no time zone).
int64_t DayOf(const std::string& date);
int64_t SecondsOf(const std::string& date, const std::string& time);
// The text in upper case (ASCII letters only; code page 437 letters stay as they are).
std::string Upper(std::string_view text);
// Code page 437 text in upper case: every letter that has a capital in code page 437 becomes
// that capital ("caf\x82" -> "CAF\x90", "\x81" -> "\x9A"); letters without one ("\x83") stay.
std::string UpperCp437(std::string_view cp437);

// The one reader of a command's options, for every command that takes them: "--name VALUE",
// "--name=VALUE" or a flag "--name", in any order among the command's other words (its
// arguments). An option given twice is refused, as which one was meant is not known, unless it
// is one that may be repeated (a tax state of the settings).
struct OptionRule {
  std::string name;         // without "--"
  bool takes_value = true;  // else a flag, which takes none
  bool repeatable = false;
};
struct OptionRules {
  std::vector<OptionRule> options;
  // How many arguments the command takes (more are refused), and whether a word that is empty
  // or begins with "-" may be one (a quantity "-5" may; a file name of a listing may not).
  size_t max_arguments = SIZE_MAX;
  bool dash_arguments = true;
  // How an option that is not one of these, or an argument too many, is refused: by the list of
  // the options ("unknown option --x (options: --a, --b)"), or by the word quoted ("unknown
  // option \"--x\"", "unexpected argument \"a\"") or the word quoted for either fault ("unknown
  // option or extra argument \"a\"").
  enum class Refusal { kListed, kQuoted, kQuotedEither } refusal = Refusal::kListed;
};
// The words of a command line as read: the options in their order and the arguments.
struct OptionLine {
  std::vector<std::pair<std::string, std::string>> options;  // name without "--", value
  std::vector<std::string> arguments;
  bool Has(std::string_view name) const;
  std::string Value(std::string_view name) const;  // "" when not given
};
// Reads args[first...] by the rules into line. take, when set, is handed each option as it is
// read and may refuse its value ("" or the fault), so that faults are told in the order of the
// words. Returns "" or the fault.
std::string ReadOptions(const std::vector<std::string>& args, size_t first, const OptionRules& rules,
                        OptionLine& line,
                        const std::function<std::string(const std::string& name, const std::string& value)>&
                            take = nullptr);

}  // namespace vrn::shop
