// The manager code's hash through libsodium, its lock-out file, and the question on the screen.
#include "vrn/shop/manager_code.h"

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/file_names.h"

namespace vrn::shop {

namespace {

// "VRN.MGL": "WRONG n" and "UNTIL seconds" (seconds of the clock, see SecondsOf), CR LF each.
struct Lockout {
  int wrong = 0;
  int64_t until = 0;
};

Lockout ReadLockout() {
  Lockout l;
  if (!FileExists(kManagerLockFile)) return l;
  for (const std::string& line : ReadTextLines(kManagerLockFile)) {
    if (line.rfind("WRONG ", 0) == 0) l.wrong = std::atoi(line.c_str() + 6);
    if (line.rfind("UNTIL ", 0) == 0) l.until = std::atoll(line.c_str() + 6);
  }
  return l;
}

void StageLockout(ChangeSet& step, const Lockout& l) {
  if (l.wrong == 0 && l.until == 0) {
    if (FileExists(kManagerLockFile)) step.Remove(kManagerLockFile);
    return;
  }
  step.Replace(kManagerLockFile,
               "WRONG " + std::to_string(l.wrong) + "\r\nUNTIL " + std::to_string(l.until) + "\r\n");
}

int64_t Now(Clock& clock) { return SecondsOf(clock.Date(), clock.Time()); }

// Seconds left of a lock-out; a clock set back never makes it longer than the lock-out itself.
int64_t Left(const Lockout& l, int64_t now) {
  if (l.until <= now) return 0;
  return std::min(l.until - now, kLockoutSeconds);
}

void StartSodium() {
  if (sodium_init() < 0) throw Failure(FailureKind::kDeviceIo, "the code library cannot start");
}

// The stored hash: the first line of "VRN.MGR".
std::string StoredHash() {
  std::string text = ReadWholeFile(kManagerCodeFile);
  return text.substr(0, text.find_first_of("\r\n"));
}

// A typed code forgotten once it is used.
void Forget(std::string& code) {
  if (!code.empty()) sodium_memzero(code.data(), code.size());
  code.clear();
}

}  // namespace

bool ManagerCodeSet() { return PathExists(kManagerCodeFile); }

std::string CheckNewCode(const std::string& code) {
  if (code.size() < kShortestCode || code.size() > kLongestCode)
    return "a manager code is " + std::to_string(kShortestCode) + " to " + std::to_string(kLongestCode) +
           " characters long";
  for (unsigned char c : code)
    if (c < 32 || c > 'Z' || (c >= 'a' && c <= 'z'))
      return "a manager code holds only what the counter's keyboard types: blanks, capitals, digits and ! to @";
  return "";
}

void StoreManagerCode(const std::string& code) {
  ChangeSet step(code.empty() ? "REMOVAL OF THE MANAGER CODE" : "NEW MANAGER CODE");
  if (code.empty()) {
    if (FileExists(kManagerCodeFile)) step.Remove(kManagerCodeFile);
  } else {
    StartSodium();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, code.data(), code.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
      throw Failure(FailureKind::kDeviceIo, "the manager code's hash cannot be made (out of memory)");
    step.Replace(kManagerCodeFile, std::string(hash) + "\r\n");
  }
  ReadingStep reading;  // the lock-out file as it is when the step is made
  StageLockout(step, {});
  if (!step.Empty()) step.Commit();
}

int64_t LockoutLeft(Clock& clock) { return Left(ReadLockout(), Now(clock)); }

// The slow hash is checked outside the step lock; the count of wrong codes is read again and
// stored as one reading step, so two screens checking codes at once count both.
CodeCheck TryManagerCode(const std::string& typed, Clock& clock) {
  CodeCheck c;
  const int64_t now = Now(clock);
  if (int64_t left = Left(ReadLockout(), now); left > 0) {
    c.locked_for = left;
    return c;
  }
  StartSodium();
  const std::string hash = StoredHash();
  const bool right = crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
  ReadingStep reading;
  Lockout l = ReadLockout();
  if (int64_t left = Left(l, now); left > 0) {  // begun by another screen meanwhile
    c.locked_for = left;
    return c;
  }
  c.right = right;
  if (c.right) {
    if (l.wrong != 0 || l.until != 0) {
      ChangeSet step("RIGHT MANAGER CODE");
      StageLockout(step, {});
      step.Commit();
    }
    return c;
  }
  // A lock-out that has run out begins a new count.
  if (l.until != 0) l = {};
  ++l.wrong;
  if (l.wrong >= kWrongCodesAllowed) {
    l.wrong = 0;
    l.until = now + kLockoutSeconds;
    c.locked_for = kLockoutSeconds;
  }
  c.tries_left = c.locked_for > 0 ? 0 : kWrongCodesAllowed - l.wrong;
  ChangeSet step("WRONG MANAGER CODE");
  StageLockout(step, l);
  step.Commit();
  return c;
}

std::string LockoutMessage(int64_t seconds) {
  return "THREE WRONG MANAGER CODES: LOCKED FOR " + std::to_string(seconds) + " SECONDS; TRY AGAIN THEN.";
}

std::optional<std::string> AskHiddenCode(Session& s, int row, int col) {
  FieldAnswer a = HiddenField(s, std::string(kLongestCode, 'X'), row, col);
  if (a.status != EditEnter && a.status != EditEmpty) {
    Forget(a.text);
    return std::nullopt;
  }
  return Trim(a.text);
}

Gate AskManagerCode(Session& s, const LockTaker& lock, std::string_view title) {
  if (!ManagerCodeSet()) return {true, ""};
  Clock& clock = *s.dev.clock;
  if (int64_t left = LockoutLeft(clock); left > 0) return {false, LockoutMessage(left)};
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.ClearRow(25);
  DrawBox(s, 1, 1, 3, 80, 1);
  CenterText(s, 2, title);
  s.scr.PrintAt(8, 20, "MANAGER CODE: ");
  s.scr.PrintAt(11, 20, "F1 LEAVES");
  std::string note;
  while (true) {
    s.scr.PrintAt(13, 2, std::string(78, ' '));
    s.scr.PrintAt(13, 2, note.substr(0, 78));
    std::optional<std::string> typed = AskHiddenCode(s, 8, 34);
    if (!typed) return {false, ""};
    std::shared_ptr<void> held = lock ? lock() : std::make_shared<int>(0);
    if (!held) {
      Forget(*typed);
      return {false, "ANOTHER PROGRAM OF THE SYSTEM IS RUNNING IN THIS DIRECTORY; TRY AGAIN WHEN IT IS DONE."};
    }
    CodeCheck c = TryManagerCode(*typed, clock);
    Forget(*typed);
    held.reset();
    if (c.right) return {true, ""};
    s.scr.Bell();
    if (c.locked_for > 0) return {false, LockoutMessage(c.locked_for)};
    note = "WRONG CODE: " + std::to_string(c.tries_left) + (c.tries_left == 1 ? " TRY" : " TRIES") +
           " LEFT BEFORE A LOCK-OUT OF A MINUTE.";
  }
}

}  // namespace vrn::shop
