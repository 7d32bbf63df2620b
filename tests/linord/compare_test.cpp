// The record compare rule: lacking keys, the zero byte, fold case and its tie-break, descending
// keys, /R; and the cached prefix, which must never contradict the full comparison.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "helpers.h"
#include "linord/compare.h"

using linord::Comparator;
using linord::Settings;
using linord_test::SettingsFrom;

namespace {

// The stored bytes of a record: a text record is followed by its terminating zero.
std::vector<std::uint8_t> BytesOf(const std::string& r, const Settings& s) {
  std::vector<std::uint8_t> v(r.begin(), r.end());
  if (s.mode != linord::RecordMode::Fixed) v.push_back(0);
  return v;
}

int sign(long v) { return (v > 0) - (v < 0); }

int Compare(const Settings& s, const std::string& a, const std::string& b) {
  Comparator cmp(s.keys, s.mode);
  const auto va = BytesOf(a, s);
  const auto vb = BytesOf(b, s);
  return sign(cmp.Compare(va.data(), va.size(), vb.data(), vb.size()));
}

struct CompareCase {
  std::vector<std::string> args;
  std::string a;
  std::string b;
  int expected;  // sign of Compare(a, b)
  const char* guards;
};

using namespace std::string_literals;

const CompareCase kCases[] = {
    {{}, "abc\n", "abd\n", -1, "plain byte order"},
    {{}, "ab\n", "abc\n", -1, "the newline is code 10, below printable characters"},
    {{}, "ab\n", "ab\t\n", 1, "a tab (9) sorts before the newline (10)"},
    {{}, "abc\n", "abc\n", 0, "equal records"},
    {{}, "a\xE9\n", "az\n", 1, "bytes compare unsigned"},
    {{"/R"}, "abc\n", "abd\n", 1, "/R inverts the whole-record key"},
    {{}, "apple\n", "BANANA\n", 1, "without /L, lower case sorts after upper case"},
    {{"/L"}, "apple\n", "BANANA\n", -1, "/L: letters compare alike"},
    {{"/L"}, "Abc\n", "abc\n", -1, "fold-case tie-break: the upper-case field first"},
    {{"/L"}, "abc\n", "ABD\n", -1, "the folded difference decides before the tie-break"},
    {{"/L-"}, "Abc\n", "abc\n", 1, "descending fold-case key inverts the tie-break too"},
    {{"/L"}, "\xE1\n", "\xC1\n", 1, "bytes 225 to 250 fold by 32, tie-break by bytes"},
    {{"/L"}, "\xE1\n", "\xC2\n", -1, "225 folds to 193, below 194"},
    {{"/L"}, "\xFB\n", "\xDB\n", 1, "251 is not folded"},
    {{"/L"}, "[\n", "a\n", 1, "'a' folds to 'A' (65), below '[' (91)"},
    {{"/6"}, "abc\n", "zzzzzA\n", -1, "a record lacking the key comes first ascending"},
    {{"/-6"}, "abc\n", "zzzzzA\n", 1, "and last descending"},
    {{"/6", "/R"}, "abc\n", "zzzzzA\n", 1, "/R turns the key descending: lacking last"},
    {{"/6"}, "abcd\n", "zzzzzA\n", -1, "the key starting at the terminating zero sorts first"},
    {{"/6"}, "abc\n", "abcd\n", -1, "lacking before holding a key of one zero byte"},
    {{"/6"}, "ab\n", "abc\n", 0, "both lack the key: equal on it"},
    {{"/6", "/1"}, "abc\n", "ab\n", 1, "both lack the first key: the next decides"},
    {{}, "ab\0x\n"s, "ab\0y\n"s, 0, "a position where both hold 0 ends with equal"},
    {{}, "ab\0\n"s, "abA\n", -1, "a zero against a character is just the smallest byte"},
    {{"/-1:1"}, "a\n", "b\n", 1, "descending key"},
    {{"/2:1", "/1:1"}, "ba\n", "ab\n", -1, "the first key has the highest priority"},
    {{"/2:1", "/-1:1"}, "ba\n", "aa\n", -1, "second key descending when the first is equal"},
    {{"/1:2"}, "abX\n", "abY\n", 0, "only the key's length is compared"},
    {{"/3:5"}, "abcd\n", "abcdef\n", -1, "a key reaching past the shorter record's end"},
    {{"/F4"}, "ab\0c"s, "ab\0d"s, 0, "fixed records: zeros end the comparison too"},
    {{"/F4"}, "ab\0c"s, "abAc", -1, "fixed records: zero is the smallest byte"},
    {{"/F4"}, "ab\r\n", "ab\n\r", 1, "fixed records: line-end bytes are plain bytes"},
    {{"/F4", "/4:1"}, "zzzA", "aaaB", 1, "start B is out of range for a fixed record: column 1"},
    {{"/F4", "/3"}, "zzab", "aaac", -1, "fixed key from column 3 to the end"},
};

TEST(LinordCompare, CompareRule) {
  for (const CompareCase& c : kCases) {
    const Settings s = SettingsFrom(c.args);
    EXPECT_EQ(Compare(s, c.a, c.b), c.expected) << c.guards;
    EXPECT_EQ(Compare(s, c.b, c.a), -c.expected) << c.guards << " (swapped)";
    EXPECT_EQ(sign(linord_test::ReferenceCompare(c.a, c.b, s)), c.expected)
        << c.guards << " (reference rule)";
  }
}

// A random record of up to max_len characters from an alphabet that makes ties, case pairs,
// zero bytes and the folded high bytes likely.
std::string RandomRecord(std::mt19937& rng, std::size_t max_len, bool text) {
  static const std::string alphabet = "aAbB\xE1\xC1 zZ\x01";
  std::uniform_int_distribution<std::size_t> len_d(0, max_len);
  std::uniform_int_distribution<std::size_t> ch(0, alphabet.size());
  std::string r;
  const std::size_t n = len_d(rng);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = ch(rng);
    r += k == alphabet.size() ? '\0' : alphabet[k];
  }
  if (text) r += '\n';
  return r;
}

std::vector<std::string> RandomKeys(std::mt19937& rng, bool fixed) {
  std::vector<std::string> args;
  if (fixed) args.push_back("/F12");
  std::uniform_int_distribution<int> count(0, 3);
  std::uniform_int_distribution<int> pos(0, 14);
  std::uniform_int_distribution<int> coin(0, 1);
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    std::string k = "/";
    if (coin(rng)) k += "L";
    if (coin(rng)) k += "-";
    k += std::to_string(pos(rng));
    if (coin(rng)) {
      k += ':';
      k += std::to_string(pos(rng));
    }
    args.push_back(k);
  }
  if (coin(rng) && coin(rng)) args.push_back("/R");
  return args;
}

// The prefix must agree with the full comparison whenever two prefixes differ, and the full
// comparison must agree with the plainly written rule.
TEST(LinordCompare, PrefixAndFullCompareAgreeWithTheReference) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 400; ++round) {
    const bool fixed = round % 4 == 3;
    const Settings s = SettingsFrom(RandomKeys(rng, fixed));
    Comparator cmp(s.keys, s.mode);
    std::vector<std::string> recs;
    for (int i = 0; i < 40; ++i) {
      std::string r = RandomRecord(rng, fixed ? 12 : 14, !fixed);
      if (fixed) r.resize(12, 'a');
      recs.push_back(r);
    }
    for (const auto& a : recs) {
      for (const auto& b : recs) {
        const auto va = BytesOf(a, s);
        const auto vb = BytesOf(b, s);
        const int full = sign(cmp.Compare(va.data(), va.size(), vb.data(), vb.size()));
        ASSERT_EQ(full, sign(linord_test::ReferenceCompare(a, b, s)));
        const std::uint64_t pa = cmp.Prefix(va.data(), va.size());
        const std::uint64_t pb = cmp.Prefix(vb.data(), vb.size());
        if (pa != pb) {
          ASSERT_EQ(full, pa < pb ? -1 : 1);
        }
        if (!fixed) {
          // A line is sorted where it lies in the input, with the next line's bytes where its
          // terminating zero would be: neither rule may read that byte.
          auto poisoned = [&rng](std::vector<std::uint8_t> v) {
            v.back() = static_cast<std::uint8_t>(1 + rng() % 255);
            return v;
          };
          const auto xa = poisoned(va);
          const auto xb = poisoned(vb);
          ASSERT_EQ(full, sign(cmp.Compare(xa.data(), xa.size(), xb.data(), xb.size())))
              << "a line's terminating zero was read";
          ASSERT_EQ(pa, cmp.Prefix(xa.data(), xa.size())) << "the prefix read the zero";
        }
      }
    }
  }
}

// A mapped line may be the last bytes before an unreadable page: its terminating zero, and
// anything after it, must never be touched, also when both lines end where a key starts.
TEST(LinordCompare, LinesBeforeAnUnreadablePage) {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  auto* end = static_cast<std::uint8_t*>(map) + page;  // the page after it is unreadable
  ASSERT_EQ(::mprotect(end, page, PROT_NONE), 0);
  struct Case {
    std::vector<std::string> args;
    std::string a;  // lies in front of the unreadable page
    std::string b;  // lies in front of a
    int expected;   // sign of Compare(a, b)
    const char* guards;
  };
  const Case cases[] = {
      {{"/5"}, "abc\n", "xyz\n", 0, "a key on both lines' zero: equal without reading it"},
      {{"/4"}, "abc\n", "xy\n", 1, "a key on the shorter line's zero"},
      {{}, "abc\n", "abc\n", 0, "equal lines"},
      {{"/L"}, "aBc\n", "ABC\n", 1, "equal folded lines, tie-break by bytes"},
  };
  for (const Case& c : cases) {
    const Settings s = SettingsFrom(c.args);
    Comparator cmp(s.keys, s.mode);
    std::uint8_t* a = end - c.a.size();
    std::uint8_t* b = a - c.b.size();
    std::memcpy(a, c.a.data(), c.a.size());
    std::memcpy(b, c.b.data(), c.b.size());
    EXPECT_EQ(sign(cmp.Compare(a, c.a.size() + 1, b, c.b.size() + 1)), c.expected) << c.guards;
    EXPECT_EQ(sign(cmp.Compare(b, c.b.size() + 1, a, c.a.size() + 1)), -c.expected) << c.guards;
    const std::uint64_t pa = cmp.Prefix(a, c.a.size() + 1);
    const std::uint64_t pb = cmp.Prefix(b, c.b.size() + 1);
    if (pa != pb) {
      EXPECT_EQ(pa < pb ? -1 : 1, c.expected) << c.guards;
    }
  }
  ::munmap(map, 2 * page);
}

}  // namespace
