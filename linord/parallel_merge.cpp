// The last merge pass in pieces: the cuts between pieces, the reading of a piece from every run
// by position, and the merge of a piece through a heap.
#include "linord/parallel_merge.h"

#include <algorithm>

#include "linord/engine.h"
#include "linord/piece_writer.h"
#include "linord/quicksort.h"

namespace linord {

namespace {

constexpr std::size_t kMinPieceBytes = std::size_t{16} << 10;  // smallest piece aimed at
constexpr std::size_t kMaxPieceBytes = std::size_t{1} << 20;   // largest piece aimed at
constexpr std::size_t kLargestPiece = 4;  // a piece may read this many times the bytes aimed at

// The runs cut into pieces by key prefix: piece p holds the records whose prefix is at least
// cuts[p - 1] (no lower bound for the first) and below cuts[p] (no upper bound for the last).
class MergePieces {
 public:
  MergePieces(const std::vector<std::unique_ptr<RunSource>>& sources,
              const std::vector<const RunIndex*>& indexes, const RecordWriter& writer,
              const Comparator& cmp, std::size_t buffer_length, std::size_t piece_bytes)
      : sources_(sources), indexes_(indexes), writer_(writer), cmp_(cmp),
        buffer_length_(buffer_length) {
    ChooseCuts(piece_bytes);
  }

  std::size_t Pieces() const { return cuts_.size() + 1; }

  // No piece reads more than `limit` bytes from all the runs together.
  bool PiecesWithin(std::uint64_t limit) const {
    for (std::size_t p = 0; p < Pieces(); ++p) {
      std::uint64_t bytes = 0;
      for (std::size_t r = 0; r < indexes_.size(); ++r) {
        const auto [from, to] = Span(r, p);
        bytes += to - from;
        if (bytes > limit) return false;
      }
    }
    return true;
  }

  void Fill(std::size_t p, OutputSlot& slot) const {
    const std::size_t k = sources_.size();
    std::vector<Cursor> cursors(k);
    std::size_t total = 0;
    for (std::size_t r = 0; r < k; ++r) {
      const auto [from, to] = Span(r, p);
      cursors[r].from = from;
      cursors[r].at = total;
      total += static_cast<std::size_t>(to - from);
      cursors[r].end = total;
    }
    if (slot.scratch.size() < total) slot.scratch.resize(total);
    std::uint8_t* const base = slot.scratch.data();
    for (std::size_t r = 0; r < k; ++r) ReadSpan(r, cursors[r], base);

    // The heap of the runs' current records, each with its prefix, as in the merge of one
    // thread: a sorted table to begin with, the smallest record first.
    const Bounds bounds{p > 0, p < cuts_.size(), p > 0 ? cuts_[p - 1] : 0,
                        p < cuts_.size() ? cuts_[p] : 0};
    std::vector<Head> heap;
    heap.reserve(k);
    for (Cursor& c : cursors) {
      Head h{0, 0, &c};
      if (Next(base, bounds, h)) heap.push_back(h);
    }
    auto compare = [&](const Head& x, const Head& y) {
      if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
      return cmp_.CompareStored(base + x.at, base + y.at);
    };
    std::sort(heap.begin(), heap.end(),
              [&](const Head& x, const Head& y) { return compare(x, y) < 0; });
    std::size_t count = heap.size();
    while (count > 0) {
      const std::uint8_t* stored = base + heap[0].at;
      slot.Put(writer_, stored + 2, StoredLength(stored));
      if (!Next(base, bounds, heap[0])) heap[0] = heap[--count];
      SiftFirstDown(heap.data(), count, compare);
    }
  }

 private:
  // The part of one run a piece reads: bytes [from, from + end - at) of the file, held at
  // [at, end) of the piece's scratch bytes.
  struct Cursor {
    std::uint64_t from = 0;  // first byte in the run file
    std::size_t at = 0;      // the next record in the scratch bytes
    std::size_t end = 0;     // one past the span's last byte there
  };

  // The prefixes of a piece.
  struct Bounds {
    bool below;          // the piece has a lowest prefix ...
    bool above;          // ... and a prefix where the next one begins
    std::uint64_t low;   // its lowest prefix
    std::uint64_t high;  // the next piece's lowest
  };

  // A run's current record in the merge of a piece.
  struct Head {
    std::uint64_t prefix;  // cached key prefix of the record
    std::size_t at;        // its place in the scratch bytes
    Cursor* run;           // the run it came from
  };

  // What piece p reads of run r: from the last note below the piece to the first note at or
  // above the next one, so that every record of the piece is inside.
  std::pair<std::uint64_t, std::uint64_t> Span(std::size_t r, std::size_t p) const {
    const RunIndex& index = *indexes_[r];
    std::uint64_t from = 0;
    std::uint64_t to = index.bytes;
    if (p > 0) {
      const auto it = std::lower_bound(index.prefix.begin(), index.prefix.end(), cuts_[p - 1]);
      if (it != index.prefix.begin()) from = index.offset[it - index.prefix.begin() - 1];
    }
    if (p < cuts_.size()) {
      const auto it = std::lower_bound(index.prefix.begin(), index.prefix.end(), cuts_[p]);
      if (it != index.prefix.end()) to = index.offset[it - index.prefix.begin()];
    }
    return {from, std::max(from, to)};
  }

  // Moves h to the next record of its run that belongs to the piece; false when the run has
  // none left. Records below the piece are passed over; the first one above ends the run.
  bool Next(const std::uint8_t* base, const Bounds& b, Head& h) const {
    Cursor& c = *h.run;
    while (c.at < c.end) {
      if (c.end - c.at < 2) throw Abort{msg::kReadMerge, true};
      const std::uint8_t* stored = base + c.at;
      const std::size_t n = StoredLength(stored);
      if (n == 0 || n > buffer_length_ || c.end - c.at < 2 + n) {
        throw Abort{msg::kReadMerge, true};
      }
      const std::uint64_t prefix = cmp_.Prefix(stored + 2, n);
      if (b.above && prefix >= b.high) {
        c.at = c.end;
        return false;
      }
      h.prefix = prefix;
      h.at = c.at;
      c.at += 2 + n;
      if (!b.below || prefix >= b.low) return true;
    }
    return false;
  }

  void ReadSpan(std::size_t r, const Cursor& c, std::uint8_t* base) const {
    std::size_t done = 0;
    const std::size_t want = c.end - c.at;
    while (done < want) {
      const long got = sources_[r]->ReadAt(base + c.at + done, want - done, c.from + done);
      if (got <= 0) throw Abort{msg::kReadMerge, true};  // a failure, or the run is short
      done += static_cast<std::size_t>(got);
    }
  }

  // Cuts at noted prefixes, evenly spaced among all the notes, about piece_bytes apart.
  void ChooseCuts(std::size_t piece_bytes) {
    std::vector<std::uint64_t> notes;
    std::uint64_t bytes = 0;
    for (const RunIndex* index : indexes_) {
      notes.insert(notes.end(), index->prefix.begin(), index->prefix.end());
      bytes += index->bytes;
    }
    std::sort(notes.begin(), notes.end());
    const std::uint64_t pieces = std::max<std::uint64_t>(1, bytes / piece_bytes);
    for (std::uint64_t i = 1; i < pieces; ++i) {
      const std::uint64_t cut = notes[static_cast<std::size_t>(i * notes.size() / pieces)];
      // The lowest prefix of all would cut off an empty first piece; equal cuts make none.
      if (cut == notes.front() || (!cuts_.empty() && cut == cuts_.back())) continue;
      cuts_.push_back(cut);
    }
  }

  const std::vector<std::unique_ptr<RunSource>>& sources_;
  const std::vector<const RunIndex*>& indexes_;
  const RecordWriter& writer_;
  const Comparator& cmp_;
  std::size_t buffer_length_;         // B: the largest stored length a sound run holds
  std::vector<std::uint64_t> cuts_;   // the prefixes where pieces begin, ascending
};

}  // namespace

std::size_t MergeInPieces(const std::vector<std::unique_ptr<RunSource>>& sources,
                   const std::vector<const RunIndex*>& indexes, RecordWriter& writer,
                          const Comparator& cmp, std::size_t buffer_length,
                          std::size_t memory, unsigned threads) {
  // Each slot of the ring holds a piece twice, as read and as written, and the ring as a whole
  // about half the sort buffer, which is free again by now.
  const std::size_t slots = 2 * std::size_t{threads};
  const std::size_t piece_bytes =
      std::clamp<std::size_t>(memory / (5 * slots), kMinPieceBytes, kMaxPieceBytes);
  const MergePieces pieces(sources, indexes, writer, cmp, buffer_length, piece_bytes);
  // Many records of one prefix, or many runs, make pieces too large to hold: one thread then.
  if (pieces.Pieces() < 2 || !pieces.PiecesWithin(kLargestPiece * piece_bytes)) return 0;
  PieceWriter<MergePieces>(pieces, writer, threads,
                           writer.MaxFormatted(piece_bytes + piece_bytes / 4)).Run();
  writer.Finish();
  return pieces.Pieces();
}

}  // namespace linord
