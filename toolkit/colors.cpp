// Colour file reading and the error screen.
#include "toolkit/colors.h"

#include "platform/files.h"
#include "numtext/numtext.h"
#include "vrninc/file_names.h"

namespace vrn {

// A Failure from reading is swallowed here, so a missing or empty colour file never reaches the
// error screen: the answer is then empty and the colours stay as they were.
std::string ReadColorFile(ProgramValues& s) {
  std::string answer;
  try {
    std::string text = ReadWholeFile(kColorFile);
    if (text.empty()) throw Failure(FailureKind::kInputPastEnd, std::string(kColorFile) + " is empty");
    // The value is cut out by hand: "  Y ,7" gives "Y", as trailing blanks go too.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') answer += text[i++];
    while (!answer.empty() && answer.back() == ' ') answer.pop_back();
    // The match is exact: "y" or "YES" changes no colours but is still returned.
    if (answer == "Y") s.colors.SetColour();
    if (answer == "N") s.colors.SetMono();
  } catch (const Failure&) {
    answer.clear();
  }
  // Reached after a failure as well as after a good read.
  s.files.CloseAll();
  s.ColorAnswer = answer;
  return answer;
}

// The blanks around each number add up: 53 and 7 give "Dangerous error 53  in 7 .", with two
// blanks before "in".
std::string ErrorLine(int error_number, int location) {
  return "Dangerous error" + NumberForm(error_number) + " in" + NumberForm(location) + ".";
}

void ShowErrorScreen(Screen& scr, const Failure& f) {
  // Comes before the clearing, since a failure can strike while a smaller scrolling window is set.
  scr.SetWindow(1, 25);
  scr.Bell();
  scr.Bell();
  scr.Bell();
  scr.Clear();
  // The number shown is the enum value of the failure's kind, so renumbering FailureKind changes
  // this line.
  scr.PrintLine(ErrorLine(int(f.kind), CurrentStep()));
  scr.NewLine();
  scr.PrintLine("Perhaps the program isn't installed correctly.  It could be that");
  scr.PrintLine("Your CONFIG.SYS file is not modified.  Please read instructions on");
  scr.PrintLine("installation.  Or it could be your printer is not ready.");
  scr.PrintLine("Please call tech support for assistance.");
  // Row 8, left empty by the text above: the kind of failure in words.
  scr.PrintAt(8, 1, FailureWords(f.kind));
}

}  // namespace vrn
