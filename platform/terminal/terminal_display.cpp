// The ncursesw terminal backend: the cell buffer drawn cell by cell where it changed, the PC
// colours mapped to colour pairs, the bell, the cursor, the size check, and keys through the
// key decoder.
#include "platform/terminal/terminal_display.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include "platform/terminal/terminal_guard.h"

namespace vrn {

namespace {

bool g_display_exists = false;  // one display per process: the terminal library is global
SCREEN* g_screen = nullptr;     // the terminal library's screen of the display

// PC colour numbers 0 to 7 (black, blue, green, cyan, red, magenta, brown, light grey) as the
// terminal's colour numbers (black, red, green, yellow, blue, magenta, cyan, white).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The commonest cell colours, light grey (7) on black (0), are colour pair 0, which the terminal
// library fixes; so the pair number of that combination and of combination 0 are swapped.
constexpr int kDefaultCombination = 7;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Output is UTF-8 whatever the locale says: the user's character type when it is a UTF-8 one,
// else C.UTF-8. Only the character type is set, so number formatting stays that of "C".
void ChooseUtf8Locale() {
  const char* got = std::setlocale(LC_CTYPE, "");
  if (got && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

// The character shown for each code page 437 code: its Unicode form, or "?" where this system's
// character tables do not give it one column (it would shift the rest of the row).
const std::array<wchar_t, 256>& Glyphs() {
  static std::array<wchar_t, 256> table = [] {
    std::array<wchar_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      wchar_t wc = wchar_t(Cp437ToUnicode(uint8_t(b)));
      t[b] = ::wcwidth(wc) == 1 ? wc : L'?';
    }
    return t;
  }();
  return table;
}

short PairNumber(int combination) {
  if (combination == kDefaultCombination) return 0;
  if (combination == 0) return short(kDefaultCombination);
  return short(combination);
}

std::string Capability(const char* name) {
  char* s = ::tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

// Gives the terminal back, blanked first: a terminal without an alternate screen would keep the
// last picture behind the shell, and one that was resized meanwhile (tmux) may carry rows of it
// over into the normal screen. It is cleared in the terminal's own colours, which it takes for
// empty cells, past the terminal library's picture of the screen (a resume redraws everything).
void GiveBack() {
  for (const char* cap : {"sgr0", "op", "clear"}) {
    std::string seq = Capability(cap);
    if (!seq.empty()) ::putp(seq.c_str());
  }
  ::endwin();
}

// Whether the terminal of standard input has hung up or gone away.
bool InputGone() {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The same at exit() or an uncaught exception while the display is active.
void EndTerminal() {
  if (g_screen && !::isendwin()) GiveBack();
  term::SetTerminalTaken(false);
}

}  // namespace

TerminalDisplay::TerminalDisplay() {
  if (g_display_exists) throw std::runtime_error("a terminal display is already open");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  ChooseUtf8Locale();
  term::GuardTerminal();  // before the terminal library, so that our signal handlers are kept
  g_screen = ::newterm(nullptr, stdout, stdin);
  const char* t = std::getenv("TERM");
  const std::string refused = std::string("cannot use the terminal type \"") + (t ? t : "") + "\"";
  if (g_screen == nullptr) throw std::runtime_error(refused);
  // A terminal that cannot put the cursor at a row and column ("dumb") would show the screens as
  // one run of text: the clerk would work blind. It is refused like one that is not known.
  if (Capability("cup").empty()) {
    ::endwin();
    ::delscreen(g_screen);
    g_screen = nullptr;
    throw std::runtime_error(refused + ": it cannot place the cursor; set TERM to the terminal's "
                             "type (for example xterm-256color)");
  }
  g_display_exists = true;
  term::SetOrderlyRestore(&EndTerminal);
  term::SetTerminalTaken(true);
  std::string restore = Capability("sgr0") + Capability("op") + Capability("clear") +
                        Capability("cnorm") + Capability("rmkx") + Capability("rmcup");
  term::SetRestoreSequence(restore);

  ::raw();  // every key comes to the program, Ctrl+C included: no half-written sale
  ::noecho();
  ::nonl();
  ::keypad(stdscr, TRUE);
  ::scrollok(stdscr, FALSE);
  ::leaveok(stdscr, FALSE);
  ::set_escdelay(25);  // a lone Escape byte is known at once; the half second is the decoder's

  if (::has_colors() && ::start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 128) {
      colour_mode_ = ColourMode::kSixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colour_mode_ = ColourMode::kEightBold;
    }
  }
  if (colour_mode_ != ColourMode::kMono) {
    int n = colour_mode_ == ColourMode::kSixteen ? 16 : 8;  // foreground colours in pairs
    ::assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < n; ++fg) {
        int combination = bg * n + fg;
        if (combination == kDefaultCombination) continue;
        ::init_pair(PairNumber(combination), short(kPcToCurses[fg & 7] + (fg & 8)),
                    kPcToCurses[bg]);
      }
    }
  }
  ::curs_set(0);  // hidden until a key is awaited
  cursor_visible_ = false;
  ::erase();
  for (auto& row : shown_) row.fill(Cell{});
}

TerminalDisplay::~TerminalDisplay() {
  if (!suspended_) GiveBack();
  term::SetTerminalTaken(false);
  term::SetOrderlyRestore(nullptr);
  ::delscreen(g_screen);
  g_screen = nullptr;
  g_display_exists = false;
}

void TerminalDisplay::Suspend() {
  if (suspended_) return;
  GiveBack();
  std::fflush(stdout);
  suspended_ = true;
  cursor_visible_ = true;  // the terminal is left with its cursor shown
  term::SetTerminalTaken(false);
}

void TerminalDisplay::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  term::SetTerminalTaken(true);
  ::reset_prog_mode();
  ::keypad(stdscr, TRUE);
  SetCursorVisible(false);
  if (LINES < Screen::kRows || COLS < Screen::kCols) {
    WaitForSize();
  } else {
    DrawAll();  // the whole buffer again: another program drew on the terminal meanwhile
  }
  ::refresh();
}

void TerminalDisplay::SetCursorVisible(bool visible) {
  if (visible == cursor_visible_) return;
  ::curs_set(visible ? 1 : 0);
  cursor_visible_ = visible;
}

void TerminalDisplay::WaitForSize() {
  while (LINES < Screen::kRows || COLS < Screen::kCols) {
    ::erase();
    std::string msg = "This program needs a terminal of at least 80 columns and 25 rows; this one "
                      "has " + std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                      " rows. Please make it larger.";
    // Broken at the terminal's width so that every word shows on a narrow terminal as well.
    int width = std::max(COLS, 1), row = 0;
    for (size_t at = 0; at < msg.size() && row < LINES; at += size_t(width), ++row)
      mvaddnstr(row, 0, msg.c_str() + at, width);
    SetCursorVisible(false);
    ::refresh();
    ::timeout(-1);
    wint_t ch;
    while (::get_wch(&ch) != KEY_CODE_YES || ch != KEY_RESIZE) {
    }
  }
  DrawAll();
}

void TerminalDisplay::DrawCell(int row, int col, const Cell& cell) {
  wchar_t text[2] = {Glyphs()[cell.ch], L'\0'};
  attr_t attrs = A_NORMAL;
  short pair = 0;
  switch (colour_mode_) {
    case ColourMode::kSixteen:
      pair = PairNumber(cell.bg * 16 + (cell.fg & 15));
      break;
    case ColourMode::kEightBold:
      pair = PairNumber(cell.bg * 8 + (cell.fg & 7));
      if (cell.fg & 8) attrs |= A_BOLD;
      break;
    case ColourMode::kMono:
      // Any background shows as reverse video; a black-on-black cell shows nothing.
      if (cell.bg != 0) attrs |= A_REVERSE;
      if (cell.fg & 8) attrs |= A_BOLD;
      if (cell.bg == 0 && cell.fg == 0) text[0] = L' ';
      break;
  }
  if (cell.blink) attrs |= A_BLINK;
  cchar_t cc;
  ::setcchar(&cc, text, attrs, pair, nullptr);
  // Written without moving on, so the bottom-right cell never scrolls the terminal.
  mvadd_wchnstr(row - 1, col - 1, &cc, 1);
}

void TerminalDisplay::DrawAll() {
  ::erase();
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) DrawCell(r, c, shown_[r - 1][c - 1]);
  ::clearok(curscr, TRUE);
  PlaceCursor();
}

void TerminalDisplay::PlaceCursor() {
  ::move(cursor_row_ - 1, std::min(cursor_col_, int(Screen::kCols)) - 1);
}

void TerminalDisplay::Refresh(const Screen& screen) {
  Resume();
  if (LINES < Screen::kRows || COLS < Screen::kCols) WaitForSize();
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Cell& cell = screen.At(r, c);
      Cell& was = shown_[r - 1][c - 1];
      if (have_shown_ && cell == was) continue;
      was = cell;
      DrawCell(r, c, cell);
    }
  }
  have_shown_ = true;
  cursor_row_ = screen.Row();
  cursor_col_ = screen.Col();
  PlaceCursor();
  ::refresh();

  int bells = screen.Bells();
  if (bells < bells_seen_) bells_seen_ = bells;  // a different buffer than before
  int fresh = std::min(bells - bells_seen_, 5);  // a burst of bells is one short tune, not a minute
  bells_seen_ = bells;
  for (int i = 0; i < fresh; ++i) {
    if (i > 0) ::napms(120);  // apart, so that three bells are heard as three
    ::beep();
  }
}

int TerminalDisplay::ReadInput(int timeout_ms, term::TermInput& input) {
  ::timeout(timeout_ms);
  wint_t ch;
  int got = ::get_wch(&ch);
  if (got == ERR) {
    // A wait without limit ends this way only when interrupted or when the terminal is gone (hung
    // up with SIGHUP ignored); the latter would otherwise turn into an endless loop.
    if (timeout_ms < 0 && errno != EINTR && InputGone())
      throw std::runtime_error("the terminal was closed");
    return 0;
  }
  if (got == KEY_CODE_YES && ch == KEY_RESIZE) {
    if (LINES < Screen::kRows || COLS < Screen::kCols) {
      WaitForSize();
    } else {
      DrawAll();
    }
    ::refresh();
    return 2;
  }
  input.kind = got == KEY_CODE_YES ? term::TermInput::kFunction : term::TermInput::kChar;
  input.code = int32_t(ch);
  return 1;
}

std::string TerminalDisplay::ReadKey(bool wait) {
  Resume();
  if (LINES < Screen::kRows || COLS < Screen::kCols) {
    WaitForSize();
    ::refresh();
  }
  SetCursorVisible(wait);  // shown where a key is awaited, hidden while a listing polls
  for (;;) {
    if (!ready_.empty()) {
      std::string k = std::move(ready_.front());
      ready_.pop_front();
      return k;
    }
    int64_t now = NowMs();
    for (auto& k : decoder_.Tick(now)) ready_.push_back(std::move(k));
    if (!ready_.empty()) continue;
    int timeout_ms = -1;
    if (!wait) {
      timeout_ms = 0;
    } else if (decoder_.Pending()) {
      timeout_ms = int(decoder_.MsUntilDeadline(now));
    }
    term::TermInput input{term::TermInput::kChar, 0};
    int got = ReadInput(timeout_ms, input);
    if (got == 0 && !wait) {
      for (auto& k : decoder_.Tick(NowMs())) ready_.push_back(std::move(k));
      if (ready_.empty()) return "";
      continue;
    }
    if (got == 1) {
      for (auto& k : decoder_.Feed(input, NowMs())) ready_.push_back(std::move(k));
    }
  }
}

}  // namespace vrn
