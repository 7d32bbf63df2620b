// The last merge pass on several threads. While a run file is written, every so many records
// its key prefix, place in the file and stored bytes are noted (a sparse index of the run). The
// last pass cuts the runs into pieces at noted records, so that each piece holds about the same
// bytes of every run; each piece is read from every run by position, merged on a thread of its
// own and written out in order. A cut is a place in the order of all records of the pass: by the
// compare rule, then, among records that compare equal, by run and place in the run, so that
// even lines that share long starts, or are all alike, are cut into pieces; the pieces together
// give an order of all the runs that one merge of them could give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "linord/compare.h"
#include "linord/records.h"
#include "linord/runs.h"

namespace linord {

// The sparse index of one run file.
struct RunIndex {
  std::vector<std::uint64_t> prefix;  // key prefix of each noted record, in run order
  std::vector<std::uint64_t> offset;  // its place in the file (its length's first byte)
  std::vector<std::size_t> held;      // where its stored bytes begin in `stored`
  std::vector<std::uint8_t> stored;   // the noted records, length then bytes, one after another
  std::uint64_t bytes = 0;            // bytes of the run file
  std::uint64_t records = 0;          // records in it
};

// The sparse indexes of the runs written so far. A record is noted every `every` records; when
// the notes of all runs pass kMaxNotes, or their stored bytes kMaxNoteBytes, every second note
// goes and `every` doubles, so that the indexes stay within a few megabytes however large the
// input.
class RunIndexes {
 public:
  static constexpr std::size_t kFirstEvery = 64;      // records between notes at first
  static constexpr std::size_t kMaxNotes = 1u << 18;  // notes of all runs at most
  static constexpr std::size_t kMaxNoteBytes = std::size_t{4} << 20;  // their stored bytes at most

  // A fresh index for a run about to be written.
  RunIndex& Start(unsigned run) {
    RunIndex& index = runs_[run];
    index = RunIndex{};
    return index;
  }
  // Counts a stored record (length, then bytes) written to the run of `index`, noting it when
  // its turn comes.
  void Note(RunIndex& index, const std::uint8_t* stored, const Comparator& cmp) {
    const std::size_t n = StoredLength(stored);
    if (index.records % every_ == 0) {
      index.prefix.push_back(cmp.Prefix(stored + 2, n));
      index.offset.push_back(index.bytes);
      index.held.push_back(index.stored.size());
      index.stored.insert(index.stored.end(), stored, stored + 2 + n);
      note_bytes_ += 2 + n;
      if (++notes_ > kMaxNotes || note_bytes_ > kMaxNoteBytes) Thin();
    }
    ++index.records;
    index.bytes += 2 + n;
  }
  // The index of a run, or nullptr when it has none.
  const RunIndex* Of(unsigned run) const {
    const auto it = runs_.find(run);
    return it == runs_.end() ? nullptr : &it->second;
  }
  void Forget(unsigned run) {
    const auto it = runs_.find(run);
    if (it == runs_.end()) return;
    notes_ -= it->second.prefix.size();
    note_bytes_ -= it->second.stored.size();
    runs_.erase(it);
  }

 private:
  void Thin() {
    notes_ = 0;
    note_bytes_ = 0;
    for (auto& [run, index] : runs_) {
      std::size_t kept = 0;
      std::size_t bytes = 0;  // stored bytes kept so far
      for (std::size_t i = 0; i < index.prefix.size(); i += 2, ++kept) {
        index.prefix[kept] = index.prefix[i];
        index.offset[kept] = index.offset[i];
        const std::uint8_t* note = index.stored.data() + index.held[i];
        const std::size_t size = 2 + StoredLength(note);
        std::memmove(index.stored.data() + bytes, note, size);
        index.held[kept] = bytes;
        bytes += size;
      }
      index.prefix.resize(kept);
      index.offset.resize(kept);
      index.held.resize(kept);
      index.stored.resize(bytes);
      notes_ += kept;
      note_bytes_ += bytes;
    }
    every_ *= 2;
  }

  std::map<unsigned, RunIndex> runs_;  // run number to its index
  std::size_t every_ = kFirstEvery;    // records between notes
  std::size_t notes_ = 0;              // notes of all runs
  std::size_t note_bytes_ = 0;         // their stored bytes
};

// Merges the runs, open as sources with their indexes, into the program output on `threads`
// threads, holding about `memory` bytes of records in all; returns the pieces. Returns 0,
// having read and written nothing, when the runs cannot be cut into pieces that small (too
// many runs for the notes): the merge of one thread is for them. Throws
// Abort like that merge.
std::size_t MergeInPieces(const std::vector<std::unique_ptr<RunSource>>& sources,
                          const std::vector<const RunIndex*>& indexes, RecordWriter& writer,
                          const Comparator& cmp, std::size_t buffer_length, std::size_t memory,
                          unsigned threads);

}  // namespace linord
