// Keys as the programs receive them: an ordinary key is one character, an extended key (function
// keys, arrows) is two characters, a zero followed by the PC scan code.
#pragma once

#include <string>

namespace vrn {

namespace key {
constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kEscape = 27;
// Scan codes of the extended keys.
constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
              kF9 = 67, kF10 = 68;
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
              kPgDn = 81, kIns = 82, kDel = 83;
// The two-character text of an extended key.
inline std::string Extended(int scan) { return std::string(1, '\0') + char(scan); }
inline std::string F(int n) { return Extended(kF1 + n - 1); }  // F1 to F10
// The scan code of an extended key, or -1 for an ordinary key.
inline int ScanOf(const std::string& k) { return k.size() == 2 && k[0] == '\0' ? (unsigned char)k[1] : -1; }
}  // namespace key

}  // namespace vrn
