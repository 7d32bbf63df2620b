// The one listing that every list and report of the programs runs on: the walk over its records,
// the look at the keyboard between two records (the pause and stop keys), the page count and the
// "Press C to continue, S to stop" page prompt, the key hints of the screen as values, and the
// printed lines, handed to the printer a line or a block at a time.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <type_traits>

#include "toolkit/session.h"

namespace vrn {

// A key hint: a text at a fixed place of the screen, most often on row 25, or centred on its row.
struct KeyHint {
  static constexpr int kCentred = 0;  // col: centred on column 40 as CenterText centres
  int row;                // 1 to 25
  int col;                // first column, or kCentred
  std::string_view text;  // written as it is, in the colours in force
};
void ShowKeyHint(Session& s, const KeyHint& hint);

// The key hints of the lists and reports.
namespace hints {
// Screen lists of the catalog and the inventory master report.
inline constexpr KeyHint kPauseStop{25, 27, "P to pause/resume  S to stop"};
// Screen lists of the client list and the reorder report.
inline constexpr KeyHint kPressPauseStop{25, 24, "Press P to pause/resume, S to stop"};
// Printed catalog, inventory master report and client list.
inline constexpr KeyHint kStopPrinting{25, 28, "Press S to stop printing."};
// Printed reorder report.
inline constexpr KeyHint kPressStop{25, 33, "Press S to stop"};
// The layaway program's full listing on the screen, and its printed full listing.
inline constexpr KeyHint kAnyKeyPauseStop{25, KeyHint::kCentred, "ANY KEY TO PAUSE/RESUME or S TO STOP"};
inline constexpr KeyHint kStopCentred{25, KeyHint::kCentred, " S to stop "};
// The page prompt of the ticket program's inventory list.
inline constexpr KeyHint kContinueStop{25, 26, "Press C to continue, S to stop"};
// The layaway program's output question of its view listings, and its delete confirmation.
inline constexpr KeyHint kExitScreenPrinter{7, KeyHint::kCentred, "F1-EXIT  F3-SCREEN  F4-PRINTER "};
inline constexpr KeyHint kExitBackDelete{15, KeyHint::kCentred, "F1-Exit  F2-Back  F6-Delete"};
}  // namespace hints

// What a key seen between two records does.
enum class PauseKeys {
  kNone,       // no key pauses (printed listings)
  kOtherKeys,  // every key but S pauses until one more key is pressed
  kAnyKey,     // every key pauses, S too: the list goes on after the resuming key, then stops
};
enum class StopKey {
  kAtOnce,       // S ends the listing before the record in hand
  kAfterRecord,  // S makes the record in hand the last one
};
struct ListingKeys {
  PauseKeys pause = PauseKeys::kNone;
  StopKey stop = StopKey::kAfterRecord;
};

// One run of a list or report over the keyboard of a session.
class Listing {
 public:
  enum class Turn { kGo, kLast, kStop };  // go on; the record in hand is the last; stop before it

  // refresh_ms: least time in milliseconds between two showings of the screen while the list runs
  // (the keyboard is still read before every record); 0 shows it at every look.
  Listing(Session& s, ListingKeys keys, int refresh_ms = 0);

  // The key waiting, or "" (the screen is shown first, at most every refresh_ms).
  std::string Poll();
  // The look at the keyboard between two records, by the rules of the listing's keys.
  Turn Between();
  // Waits for a key.
  std::string WaitKey() { return s_.con.WaitKey(); }

  // The page count: lines put out since the last page break or page prompt.
  void Count(int lines = 1) { lines_ += lines; }
  int Lines() const { return lines_; }
  void NewPage() { lines_ = 0; }

  // The page prompt of a list that fills the whole screen: the whole screen made the scrolling
  // area, "Press C to continue, S to stop" on row 25, the cursor at row 24, column 1, and one key:
  // C goes on, S stops (both erase the prompt and clear the screen), any other key sounds the
  // bell and the prompt is written again. True to go on. The page count starts afresh.
  bool ContinueOrStop();

 private:
  Session& s_;
  ListingKeys keys_;
  std::chrono::steady_clock::duration every_;  // least time between two showings
  std::chrono::steady_clock::time_point shown_{};
  bool shown_once_ = false;
  int lines_ = 0;  // lines since the last page break or prompt
};

inline bool IsStopKey(std::string_view k) { return k == "S" || k == "s"; }

// Walks the records that next(record) gives (false after the last one), looking at the keyboard
// between two records: a stop key ends the walk before the record in hand or after it, as the
// listing's keys say. show(record) puts the record out; a show that returns a bool ends the walk
// there by returning false.
template <typename Record, typename Next, typename Show>
void WalkRecords(Listing& listing, Next&& next, Show&& show) {
  Record r;
  while (next(r)) {
    Listing::Turn turn = listing.Between();
    if (turn == Listing::Turn::kStop) return;
    if constexpr (std::is_same_v<decltype(show(r)), bool>) {
      if (!show(r)) return;
    } else {
      show(r);
    }
    if (turn == Listing::Turn::kLast) return;
  }
}

// Lines for the printer, each ended by carriage return and line feed. Line by line (block 0),
// every line goes to the printer as it is put out; in blocks, lines are held and sent a block at a
// time so that a long listing costs few writes, but they are handed on at once while the printer
// is slow to take bytes (so that the screen and the stop key keep in step with the paper) and when
// a failure unwinds the listing: every line put out reaches the printer before the error screen,
// unless the printer itself is what failed. A listing that holds lines flushes them before
// anything else goes to the printer and before it waits on a key.
class PrintedLines {
 public:
  static constexpr size_t kLineByLine = 0;
  static constexpr size_t kBlockBytes = 64 * 1024;
  explicit PrintedLines(Printer& printer, size_t block_bytes = kLineByLine);
  ~PrintedLines();
  PrintedLines(const PrintedLines&) = delete;
  PrintedLines& operator=(const PrintedLines&) = delete;

  void Line(std::string_view text);
  // A line built in place: Columns(printed.Open()) ... then EndLine().
  std::string& Open() { return held_; }
  void EndLine();
  // Sends what is held.
  void Flush();

 private:
  Printer& printer_;
  size_t block_;          // bytes held before a write; 0 line by line
  std::string held_;      // lines not yet sent, each ended by CR LF
  bool failed_ = false;   // a write of the printer failed: nothing more is sent
  int unwinding_;         // exceptions in flight when the lines were begun
};

}  // namespace vrn
