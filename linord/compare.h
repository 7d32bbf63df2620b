// The record compare rule of LINORD: keys in table order, records that lack a key, the zero
// byte that ends a comparison, fold case with its byte-for-byte tie-break, descending keys.
// Also the cached key prefix that lets most comparisons be decided without touching records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "linord/command_line.h"

namespace linord {

// Reads and writes the 16-bit little-endian length in front of a stored record.
inline std::size_t StoredLength(const std::uint8_t* stored) {
  return static_cast<std::size_t>(stored[0]) | (static_cast<std::size_t>(stored[1]) << 8);
}
inline void SetStoredLength(std::uint8_t* stored, std::size_t n) {
  stored[0] = static_cast<std::uint8_t>(n & 0xFF);
  stored[1] = static_cast<std::uint8_t>(n >> 8);
}

class Comparator {
 public:
  // keys: the finished key table; mode as the command line set it.
  Comparator(std::vector<SortKey> keys, RecordMode mode);

  // Compares two stored records (length, then bytes): negative, zero or positive.
  int CompareStored(const std::uint8_t* a, const std::uint8_t* b) const {
    return Compare(a + 2, StoredLength(a), b + 2, StoredLength(b));
  }

  // Compares two records given as their bytes and stored length N (for text records N counts
  // the terminating zero byte, which must be present at bytes[N - 1]; line records are never
  // read there, so a line may be compared where it lies in its input, its newline after it).
  int Compare(const std::uint8_t* a, std::size_t na, const std::uint8_t* b,
              std::size_t nb) const;

  // An unsigned number whose order agrees with the first key: when two records' prefixes
  // differ, the smaller prefix belongs to the record that sorts first. Equal prefixes decide
  // nothing. Level 0 holds the key's first bytes; level d + 1 the bytes that follow those of
  // level d, and agrees with the key among records whose prefixes of every level up to d are
  // equal and go on (PrefixGoesOn).
  std::uint64_t Prefix(const std::uint8_t* bytes, std::size_t n, unsigned level = 0) const;

  // Records that share this prefix of this level may still differ in the key's bytes after
  // it: every byte of the prefix is a byte of the key, none of them zero, and the key is
  // longer. When false, records with equal prefixes up to here are equal on the first key.
  bool PrefixGoesOn(std::uint64_t prefix, unsigned level) const;

  const std::vector<SortKey>& Keys() const { return keys_; }

 private:
  // The prefix's key bytes from p, `take` of them at most, stopping at a zero byte, left-aligned
  // in a field of `width` bytes: byte by byte (any key), or from one 8-byte word when the record
  // holds 8 bytes from p on and the key does not fold case.
  static std::uint64_t BytePrefix(const std::uint8_t* p, std::size_t take, std::size_t width,
                                  const SortKey& key);
  static std::uint64_t WordPrefix(const std::uint8_t* p, std::size_t take, std::size_t width);

  int CompareKey(const SortKey& key, const std::uint8_t* a, std::size_t la,
                  const std::uint8_t* b, std::size_t lb) const;

  std::vector<SortKey> keys_;  // the key table, first key highest
  bool text_;                  // line or multi-line records: length counts characters
  bool lines_;                 // line records: the terminating zero is never read
  bool prefix_has_class_;      // the first key can be lacking, so the prefix carries a class byte
};

// Compares up to len bytes as unsigned bytes, stopping with "equal" at a position where both
// hold the byte 0.
int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t len);

// The same with the letters a to z (and the bytes 225 to 250) lowered by 32 first.
int CompareFolded(const std::uint8_t* a, const std::uint8_t* b, std::size_t len);

}  // namespace linord
