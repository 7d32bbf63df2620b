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

// The runs cut into pieces at noted records: piece p holds the records from cut p - 1 (no lower
// bound for the first) up to but not including cut p (no upper bound for the last), in the order
// of the pass (the compare rule, then run, then place in the run).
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
        const Span s = SpanOf(r, p);
        bytes += s.to - s.from;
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
      const Span s = SpanOf(r, p);
      Cursor& c = cursors[r];
      c.run = r;
      c.from = s.from;
      c.start = c.at = total;
      total += static_cast<std::size_t>(s.to - s.from);
      c.end = total;
      c.low_until = c.start + static_cast<std::size_t>(s.low_until - s.from);
      c.high_from = c.start + static_cast<std::size_t>(s.high_from - s.from);
    }
    if (slot.scratch.size() < total) slot.scratch.resize(total);
    std::uint8_t* const base = slot.scratch.data();
    for (std::size_t r = 0; r < k; ++r) ReadSpan(r, cursors[r], base);

    // The heap of the runs' current records, each with its prefix, as in the merge of one
    // thread: a sorted table to begin with, the smallest record first.
    const Bounds bounds{p > 0, p < cuts_.size(), p > 0 ? p - 1 : 0, p};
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
    std::size_t runner_up = 0;  // the smaller child of the first head, 0: not known
    while (count > 0) {
      const std::uint8_t* stored = base + heap[0].at;
      slot.Put(writer_, stored + 2, StoredLength(stored));
      if (!Next(base, bounds, heap[0])) {
        heap[0] = heap[--count];
        runner_up = 0;
      }
      SiftFirstDownKnowing(heap.data(), count, compare, &runner_up);
    }
  }

 private:
  // A noted record: run r's note i.
  struct NoteAt {
    std::size_t run;
    std::size_t note;
  };

  // A cut: the noted record where a piece begins, and for each run the number of its notes
  // that come before it.
  struct Cut {
    NoteAt at;
    std::vector<std::size_t> before;  // by run
  };

  // What a piece reads of one run (places in the run file): [from, to) holds every record of
  // the piece; those before low_until may come before the piece, those from high_from on after
  // it; the others are the piece's for certain.
  struct Span {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t low_until = 0;
    std::uint64_t high_from = 0;
  };

  // The part of one run a piece reads, held at [start, end) of the piece's scratch bytes.
  struct Cursor {
    std::size_t run = 0;      // the run's place among the sources
    std::uint64_t from = 0;   // first byte in the run file
    std::size_t start = 0;    // where that byte is in the scratch bytes
    std::size_t at = 0;       // the next record in the scratch bytes
    std::size_t end = 0;      // one past the span's last byte there
    std::size_t low_until = 0;  // records before this may come before the piece
    std::size_t high_from = 0;  // records from this on may come after it
  };

  // The cuts of a piece.
  struct Bounds {
    bool below;        // the piece has a lower cut ...
    bool above;        // ... and an upper one
    std::size_t low;   // the lower cut's place in cuts_
    std::size_t high;  // the upper one's
  };

  // A run's current record in the merge of a piece.
  struct Head {
    std::uint64_t prefix;  // cached key prefix of the record
    std::size_t at;        // its place in the scratch bytes
    Cursor* run;           // the run it came from
  };

  const std::uint8_t* NoteBytes(const NoteAt& n) const {
    const RunIndex& index = *indexes_[n.run];
    return index.stored.data() + index.held[n.note];
  }

  // The record `stored` of run r at place `offset` in its file, with key prefix `prefix`,
  // comes before the noted record n in the order of the pass.
  bool Before(const std::uint8_t* stored, std::uint64_t prefix, std::size_t r,
              std::uint64_t offset, const NoteAt& n) const {
    const RunIndex& index = *indexes_[n.run];
    const std::uint64_t np = index.prefix[n.note];
    if (prefix != np) return prefix < np;
    const int c = cmp_.CompareStored(stored, NoteBytes(n));
    if (c != 0) return c < 0;
    if (r != n.run) return r < n.run;
    return offset < index.offset[n.note];
  }

  // What piece p reads of run r: from the last note of the run before the piece to its first
  // note not before the next one.
  Span SpanOf(std::size_t r, std::size_t p) const {
    const RunIndex& index = *indexes_[r];
    const std::size_t notes = index.offset.size();
    Span s;
    s.to = index.bytes;
    if (p > 0) {  // notes before b come before the lower cut, the others not
      const std::size_t b = cuts_[p - 1].before[r];
      s.from = b > 0 ? index.offset[b - 1] : 0;
      s.low_until = b < notes ? index.offset[b] : index.bytes;
    }
    s.high_from = s.to;
    if (p < cuts_.size()) {  // the same for the upper cut
      const std::size_t b = cuts_[p].before[r];
      if (b < notes) s.to = index.offset[b];
      s.high_from = b > 0 ? index.offset[b - 1] + 1 : 0;
    }
    s.to = std::max(s.from, s.to);
    s.low_until = std::clamp(s.low_until, s.from, s.to);
    s.high_from = std::clamp(s.high_from, s.from, s.to);
    return s;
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
      const std::uint64_t offset = c.from + (c.at - c.start);
      if (b.above && c.at >= c.high_from &&
          !Before(stored, prefix, c.run, offset, cuts_[b.high].at)) {
        c.at = c.end;
        return false;
      }
      h.prefix = prefix;
      h.at = c.at;
      const bool maybe_below = b.below && c.at < c.low_until;
      c.at += 2 + n;
      if (!maybe_below || !Before(stored, prefix, c.run, offset, cuts_[b.low].at)) return true;
    }
    return false;
  }

  void ReadSpan(std::size_t r, const Cursor& c, std::uint8_t* base) const {
    std::size_t done = 0;
    const std::size_t want = c.end - c.start;
    while (done < want) {
      const long got = sources_[r]->ReadAt(base + c.start + done, want - done, c.from + done);
      if (got <= 0) throw Abort{msg::kReadMerge, true};  // a failure, or the run is short
      done += static_cast<std::size_t>(got);
    }
  }

  // Cuts at noted records, evenly spaced among all the notes in the order of the pass, about
  // piece_bytes apart. The notes of each run are in that order already: they are merged.
  void ChooseCuts(std::size_t piece_bytes) {
    const std::size_t k = indexes_.size();
    std::size_t notes = 0;
    std::uint64_t bytes = 0;
    for (const RunIndex* index : indexes_) {
      notes += index->offset.size();
      bytes += index->bytes;
    }
    const std::uint64_t pieces = std::max<std::uint64_t>(1, bytes / piece_bytes);
    if (pieces < 2 || notes < 2) return;
    auto later = [this](const NoteAt& x, const NoteAt& y) {  // x comes after y: a min-heap
      const RunIndex& yi = *indexes_[y.run];
      return Before(NoteBytes(y), yi.prefix[y.note], y.run, yi.offset[y.note], x);
    };
    std::vector<NoteAt> heap;
    for (std::size_t r = 0; r < k; ++r) {
      if (!indexes_[r]->offset.empty()) heap.push_back({r, 0});
    }
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<std::size_t> before(k, 0);
    std::uint64_t cut = 1;  // the next cut to take
    for (std::size_t at = 0; !heap.empty(); ++at) {
      std::pop_heap(heap.begin(), heap.end(), later);
      const NoteAt n = heap.back();
      heap.pop_back();
      // The first note of all would cut off an empty first piece.
      while (cut < pieces && cut * notes / pieces < at) ++cut;
      if (cut < pieces && cut * notes / pieces == at && at > 0) {
        cuts_.push_back(Cut{n, before});
        ++cut;
      }
      ++before[n.run];
      if (n.note + 1 < indexes_[n.run]->offset.size()) {
        heap.push_back({n.run, n.note + 1});
        std::push_heap(heap.begin(), heap.end(), later);
      }
    }
  }

  const std::vector<std::unique_ptr<RunSource>>& sources_;
  const std::vector<const RunIndex*>& indexes_;
  const RecordWriter& writer_;
  const Comparator& cmp_;
  std::size_t buffer_length_;  // B: the largest stored length a sound run holds
  std::vector<Cut> cuts_;      // the cuts where pieces begin, in order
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
