// The manager code that keeps the back office, the maintenance screens and the history's print
// from the counter. Only a salted slow hash of it is stored (argon2id, as libsodium's
// crypto_pwhash_str makes it), in "VRN.MGR", readable by the shop's owner alone; the code itself
// is never stored, shown or taken from a command line. Three wrong codes in a row lock those
// functions for a minute; the count and the time are kept in "VRN.MGL", so leaving and starting
// the program again does not end the lock-out. Every change of either file is a step of the crash
// journal, the lock-out count read again and stored as one reading step, never while a code is
// typed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "toolkit/session.h"

namespace vrn::shop {

inline constexpr int kWrongCodesAllowed = 3;    // wrong codes in a row before the lock-out
inline constexpr int64_t kLockoutSeconds = 60;  // how long the lock-out lasts
inline constexpr size_t kShortestCode = 4, kLongestCode = 20;

// A code is set: "VRN.MGR" is there.
bool ManagerCodeSet();

// What is wrong with a new code ("" when it will do): its length, and only characters the
// counter's keyboard types (blank to "Z", letters as capitals).
std::string CheckNewCode(const std::string& code);

// Sets the code (its hash replaces "VRN.MGR"), or with "" removes it; either ends a lock-out.
// The caller holds the run lock. Throws Failure when the hash cannot be made or the step fails.
void StoreManagerCode(const std::string& code);

// The seconds the code stays locked out from now; 0 when it may be typed.
int64_t LockoutLeft(Clock& clock);

// A typed code checked against "VRN.MGR", the caller holding the run lock: a right code ends the
// count of wrong ones, a wrong one adds to it and the third in a row locks the code out.
struct CodeCheck {
  bool right = false;
  int tries_left = 0;        // wrong codes still allowed before the lock-out
  int64_t locked_for = 0;    // seconds of a lock-out, now in force (nothing was checked) or begun
};
CodeCheck TryManagerCode(const std::string& typed, Clock& clock);

// The message of a lock-out (in capitals, for the screens' message lines).
std::string LockoutMessage(int64_t seconds);

// The question of the code on a screen of its own, for what the title names ("BACK OFFICE"):
// with no code set, open at once; otherwise the code typed hidden and checked, asked again
// after a wrong one, until it is right, F1 leaves, or the lock-out begins. lock takes the
// single-program lock only for each check. message: why it stays shut ("" after F1).
using LockTaker = std::function<std::shared_ptr<void>()>;
struct Gate {
  bool open = false;
  std::string message;
};
Gate AskManagerCode(Session& s, const LockTaker& lock, std::string_view title);

// The code question's field on a row of a screen: the code typed hidden (F1 or F2 none).
std::optional<std::string> AskHiddenCode(Session& s, int row, int col);

}  // namespace vrn::shop
