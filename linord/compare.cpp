// The record compare rule and the cached key prefix.
#include "linord/compare.h"

#include <algorithm>
#include <array>
#include <utility>

namespace linord {

namespace {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// High bit set in each byte of v that is zero, exactly (no borrow between bytes).
inline std::uint64_t ZeroBytes(std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v) & kHigh; }
// High bit set in each byte of v that is not zero.
inline std::uint64_t NonzeroBytes(std::uint64_t v) { return (((v & kLow7) + kLow7) | v) & kHigh; }

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Letters "a" to "z" and the bytes 225 to 250 lowered by 32; every other byte unchanged.
constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<std::uint8_t>(((i >= 97 && i <= 122) || (i >= 225 && i <= 250)) ? i - 32
                                                                                      : i);
  }
  return t;
}
constexpr std::array<std::uint8_t, 256> kFold = MakeFoldTable();

}  // namespace

int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "word compare assumes little endian");
  while (len >= 8) {
    const std::uint64_t wa = Load64(a);
    const std::uint64_t wb = Load64(b);
    // The first byte that differs, or where a holds 0 (then b does too unless it differs).
    const std::uint64_t m = NonzeroBytes(wa ^ wb) | ZeroBytes(wa);
    if (m != 0) {
      const int at = __builtin_ctzll(m) >> 3;
      return static_cast<int>(a[at]) - static_cast<int>(b[at]);
    }
    a += 8;
    b += 8;
    len -= 8;
  }
  for (std::size_t i = 0; i < len; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[i] == 0) return 0;
  }
  return 0;
}

int CompareFolded(const std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint8_t fa = kFold[a[i]];
    const std::uint8_t fb = kFold[b[i]];
    if (fa != fb) return static_cast<int>(fa) - static_cast<int>(fb);
    if (fa == 0) return 0;  // only the byte 0 folds to 0
  }
  return 0;
}

Comparator::Comparator(std::vector<SortKey> keys, RecordMode mode)
    : keys_(std::move(keys)),
      text_(mode != RecordMode::Fixed),
      lines_(mode == RecordMode::Line),
      prefix_has_class_(text_ && !keys_.empty() && keys_[0].start > 0) {}

int Comparator::CompareKey(const SortKey& key, const std::uint8_t* a, std::size_t la,
                            const std::uint8_t* b, std::size_t lb) const {
  const std::size_t off = key.start;
  std::size_t len = key.length;
  if (text_) {
    const bool lack_a = la < off;
    const bool lack_b = lb < off;
    if (lack_a || lack_b) {
      if (lack_a && lack_b) return 0;
      const int r = lack_a ? -1 : 1;  // the record without the key comes first ascending
      return key.ascending ? r : -r;
    }
    const std::size_t shorter = std::min(la, lb);  // where the shorter record holds its zero
    if (lines_) {
      // A line holds no newline but its last character, so two lines that differ in length
      // differ at the shorter one's newline: the terminating zero decides only a key that
      // starts on it. It is never read, so a line may lie in its input, followed by anything.
      if (off == shorter) {
        if (la == lb) return 0;  // both lines end here
        const std::uint8_t other = la < lb ? b[off] : a[off];  // the longer line's byte there
        const int r = other == 0 ? 0 : (la < lb ? -1 : 1);
        return key.ascending ? r : -r;
      }
      len = std::min(len, shorter - off);
    } else {
      // Past the shorter record's terminating zero nothing can decide: stop there.
      len = std::min(len, shorter + 1 - off);
    }
  }
  int r;
  if (key.fold_case) {
    r = CompareFolded(a + off, b + off, len);
    if (r == 0) r = CompareBytes(a + off, b + off, len);
  } else {
    r = CompareBytes(a + off, b + off, len);
  }
  return key.ascending ? r : -r;
}

int Comparator::Compare(const std::uint8_t* a, std::size_t na, const std::uint8_t* b,
                        std::size_t nb) const {
  // A text record's length is its characters, the terminating zero not counted.
  const std::size_t la = text_ ? na - 1 : na;
  const std::size_t lb = text_ ? nb - 1 : nb;
  for (const SortKey& key : keys_) {
    const int r = CompareKey(key, a, la, b, lb);
    if (r != 0) return r;
  }
  return 0;
}

std::uint64_t Comparator::Prefix(const std::uint8_t* bytes, std::size_t n, unsigned level) const {
  const SortKey& key = keys_[0];
  const std::size_t width = prefix_has_class_ ? 7 : 8;  // key bytes the prefix holds
  const std::size_t skip = level * width;               // key bytes of the levels before
  const std::size_t off = key.start + skip;
  std::uint64_t v = 0;
  const std::size_t len = text_ ? n - 1 : n;
  if (text_ && len < key.start) {
    v = 0;  // lacking the key: class 0, before every record that has it
  } else {
    // Bytes that can count end there: a line's terminating zero is left unread, since the
    // prefix would stop at it anyway.
    const std::size_t end = lines_ ? len : text_ ? len + 1 : n;
    const std::size_t avail = end > off ? end - off : 0;
    const std::size_t left = key.length > skip ? key.length - skip : 0;  // key bytes from off
    const std::size_t take = std::min({left, avail, width});
    const std::uint8_t* p = bytes + off;
    v = avail >= 8 && !key.fold_case ? WordPrefix(p, take, width) : BytePrefix(p, take, width, key);
    if (prefix_has_class_) v |= 1ULL << 56;
  }
  return key.ascending ? v : ~v;
}

bool Comparator::PrefixGoesOn(std::uint64_t prefix, unsigned level) const {
  const SortKey& key = keys_[0];
  const std::uint64_t v = key.ascending ? prefix : ~prefix;
  const std::size_t width = prefix_has_class_ ? 7 : 8;
  if (key.length <= (level + 1) * width) return false;   // the key ends within this level
  if (prefix_has_class_ && (v >> 56) == 0) return false;  // records that lack the key
  const std::uint64_t field = width == 8 ? kHigh : (kHigh >> 8);
  return (NonzeroBytes(v) & field) == field;  // every byte there: none ended the comparison
}

std::uint64_t Comparator::BytePrefix(const std::uint8_t* p, std::size_t take, std::size_t width,
                                     const SortKey& key) {
  std::uint64_t v = 0;
  std::size_t i = 0;
  for (; i < take; ++i) {
    const std::uint8_t c = key.fold_case ? kFold[p[i]] : p[i];
    if (c == 0) break;  // both records' zero ends the comparison: what follows cannot count
    v = (v << 8) | c;
  }
  if (i > 0) v <<= 8 * (width - i);  // left-aligned, so shorter fields sort first
  return v;
}

std::uint64_t Comparator::WordPrefix(const std::uint8_t* p, std::size_t take, std::size_t width) {
  const std::uint64_t word = Load64(p);  // p[0] in the lowest byte
  const std::uint64_t zeros = ZeroBytes(word);
  const std::size_t first_zero = zeros ? static_cast<std::size_t>(__builtin_ctzll(zeros)) >> 3 : 8;
  const std::size_t kept = std::min(take, first_zero);  // the bytes the byte loop would keep
  if (kept == 0) return 0;
  // p[0] in the highest byte, only the kept bytes, then moved down to a width-byte field.
  std::uint64_t v = __builtin_bswap64(word);
  if (kept < 8) v &= ~(~std::uint64_t{0} >> (8 * kept));
  return v >> (8 * (8 - width));
}

}  // namespace linord
