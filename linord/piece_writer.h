// Writing a sorted load to the program output. Fetching the records, scattered over memory, is
// most of the work, so a large load is put in output form on a pool of threads, piece by
// piece, while one thread writes the finished pieces in order.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "linord/records.h"
#include "linord/stop_signals.h"

namespace linord {

inline constexpr std::size_t kParallelWriteMin = 65536;  // records a load needs to be written in pieces
inline constexpr std::size_t kWritePiece = std::size_t{8} << 20;  // output form held at once, in all

// A sorted load, as PieceWriter and WriteSorted take it:
//   std::size_t Count() const;   records
//   std::size_t Bytes() const;   bytes they hold, about
//   void ForEachRecord(std::size_t from, std::size_t to, Put put) const;
//     calls put(bytes, n) for the records from place `from` up to `to` in sorted order, with
//     each record's bytes and stored length N.

// How far a load being sorted part by part is in its final order: the records before a mark
// that only grows. Formatting waits for it, so the output starts while the rest still sorts.
class SortedUpTo {
 public:
  void Advance(std::size_t to) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      upto_ = std::max(upto_, to);
    }
    cv_.notify_all();
  }
  // The sort failed: nothing more comes in order, and no waiting record is to be written.
  void Abandon() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      abandoned_ = true;
    }
    cv_.notify_all();
  }
  // Waits until the records before `to` are in order; false when the sort was abandoned.
  bool WaitFor(std::size_t to) {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [&] { return upto_ >= to || abandoned_; });
    return upto_ >= to;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::size_t upto_ = 0;    // records in their final order, from the first
  bool abandoned_ = false;  // the sort failed
};

// Output form of one piece, as the ring of the piece writer holds it.
struct OutputSlot {
  std::vector<std::uint8_t> bytes;    // room, grown as needed
  std::size_t used = 0;               // bytes of output form in it
  std::vector<std::uint8_t> scratch;  // room a piece source may use while it fills the slot
  // Puts a record of stored length n in output form after what the slot holds.
  void Put(const RecordWriter& writer, const std::uint8_t* bytes_of_record, std::size_t n) {
    const std::size_t room = writer.MaxFormatted(n);
    if (used + room > bytes.size()) bytes.resize(std::max(2 * bytes.size(), used + room));
    used += writer.Format(bytes_of_record, n, bytes.data() + used);
  }
};

// The ring of output buffers that writes numbered pieces to the program output in order. The
// pieces come from a source:
//   std::size_t Pieces() const;                        how many
//   void Fill(std::size_t p, OutputSlot& slot) const;  piece p in output form into an empty
//                                                      slot (slot.Put); may throw
// Fetching the records is most of the work: a pool of threads, started once, fills consecutive
// pieces, each into a slot of the ring, while the calling thread writes the finished pieces in
// order. A piece is taken only when its slot has been written out, so the output form held at
// once stays within the ring.
template <class Source>
class PieceWriter {
 public:
  PieceWriter(const Source& source, RecordWriter& writer, unsigned threads,
              std::size_t slot_bytes)
      : source_(source), writer_(writer), threads_(threads), pieces_(source.Pieces()) {
    slot_count_ = 2 * static_cast<std::size_t>(threads);
    slots_ = std::make_unique<Slot[]>(slot_count_);
    for (std::size_t i = 0; i < slot_count_; ++i) slots_[i].out.bytes.resize(slot_bytes);
  }

  void Run() {
    writer_.Finish();  // nothing is held before the pieces
    std::vector<std::thread> pool = StartFormatters();
    if (pool.empty()) {
      FormatAndWriteInOrder();  // no thread to be had: this one does both, piece by piece
      return;
    }
    WritePieces();
    for (std::thread& th : pool) th.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Slot {
    OutputSlot out;                // the piece's output form
    std::size_t piece = 0;         // 1 + the piece it holds once formatted, 0 for none
    std::condition_variable free;  // signalled when the slot has been written out
  };

  std::vector<std::thread> StartFormatters() {
    std::vector<std::thread> pool;
    StopSignalsHeld held;  // the formatters never take a stop signal
    for (unsigned i = 0; i < threads_; ++i) {
      try {
        pool.emplace_back([this] { FormatPieces(); });
      } catch (const std::system_error&) {
        break;  // fewer threads than asked: those there are share the pieces
      }
    }
    return pool;
  }

  // A formatter: takes the next piece, waits for its slot to be free, fills it.
  void FormatPieces() {
    for (;;) {
      const std::size_t p = next_.fetch_add(1);
      if (p >= pieces_) return;
      Slot& slot = slots_[p % slot_count_];
      {
        std::unique_lock<std::mutex> lock(mu_);
        slot.free.wait(lock, [&] { return p < written_ + slot_count_ || failure_; });
        if (failure_) return;
      }
      try {
        slot.out.used = 0;
        source_.Fill(p, slot.out);
      } catch (...) {
        Fail();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        slot.piece = p + 1;
      }
      ready_.notify_one();
    }
  }

  void FormatAndWriteInOrder() {
    OutputSlot& out = slots_[0].out;
    for (std::size_t p = 0; p < pieces_; ++p) {
      out.used = 0;
      source_.Fill(p, out);
      writer_.WriteFormatted(out.bytes.data(), out.used);
    }
  }

  // The calling thread: each piece in order once it is formatted.
  void WritePieces() {
    for (std::size_t p = 0; p < pieces_; ++p) {
      Slot& slot = slots_[p % slot_count_];
      {
        std::unique_lock<std::mutex> lock(mu_);
        ready_.wait(lock, [&] { return slot.piece == p + 1 || failure_; });
        if (failure_) return;
      }
      try {
        writer_.WriteFormatted(slot.out.bytes.data(), slot.out.used);
      } catch (...) {
        Fail();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        ++written_;
      }
      slot.free.notify_all();  // the formatter of the piece that takes this slot next
    }
  }

  // Records the exception being handled and wakes every thread, so that none waits for ever.
  void Fail() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!failure_) failure_ = std::current_exception();
    }
    ready_.notify_all();
    for (std::size_t i = 0; i < slot_count_; ++i) slots_[i].free.notify_all();
  }

  const Source& source_;
  RecordWriter& writer_;
  unsigned threads_;               // formatting threads
  std::size_t pieces_ = 0;         // pieces in all
  std::size_t slot_count_ = 0;     // slots in the ring
  std::unique_ptr<Slot[]> slots_;  // the ring of output buffers
  std::atomic<std::size_t> next_{0};  // the next piece to take
  std::mutex mu_;                  // guards the slots' pieces, written_ and failure_
  std::condition_variable ready_;  // signalled when a piece is formatted
  std::size_t written_ = 0;     // pieces written
  std::exception_ptr failure_;  // what stopped the writing
};

// A sorted load cut into pieces of consecutive records for the piece writer. sorted: when
// given, the load is still being sorted and says how far it is.
template <class Sorted>
class SortedPieces {
 public:
  // ring: the output form held at once, in all.
  SortedPieces(const Sorted& load, const RecordWriter& writer, unsigned threads,
               SortedUpTo* sorted = nullptr, std::size_t ring = kWritePiece)
      : load_(load), writer_(writer), count_(load.Count()), sorted_(sorted) {
    per_record_ = std::max<std::size_t>(1, load.Bytes() / std::max<std::size_t>(1, count_));
    piece_ = std::max<std::size_t>(1, ring / (2 * std::size_t{threads}) / per_record_);
  }
  std::size_t Pieces() const { return (count_ + piece_ - 1) / piece_; }
  // Room a slot starts with: a piece's records in output form, and some to spare.
  std::size_t SlotBytes() const { return writer_.MaxFormatted(piece_ * per_record_ * 9 / 8 + 65536); }
  void Fill(std::size_t p, OutputSlot& slot) const {
    const std::size_t from = p * piece_;
    const std::size_t to = std::min(count_, from + piece_);
    if (sorted_ != nullptr && !sorted_->WaitFor(to)) throw Abort{"", false, true};  // told already
    load_.ForEachRecord(from, to, [&](const std::uint8_t* bytes, std::size_t n) {
      slot.Put(writer_, bytes, n);
    });
  }

 private:
  const Sorted& load_;
  const RecordWriter& writer_;
  std::size_t count_;            // records of the load
  SortedUpTo* sorted_;           // how far the load is sorted, when it still sorts
  std::size_t per_record_ = 1;   // bytes a record holds, about
  std::size_t piece_ = 1;        // records a piece
};

// Writes a sorted load in pieces on several threads (sorted and ring as for SortedPieces).
template <class Sorted>
void WriteInPieces(const Sorted& load, RecordWriter& writer, unsigned threads,
                   SortedUpTo* sorted = nullptr, std::size_t ring = kWritePiece) {
  const SortedPieces<Sorted> pieces(load, writer, threads, sorted, ring);
  PieceWriter<SortedPieces<Sorted>>(pieces, writer, threads, pieces.SlotBytes()).Run();
}

// Writes a sorted load to the program output: in pieces on several threads when it is large.
template <class Sorted>
void WriteSorted(const Sorted& load, RecordWriter& writer, unsigned threads) {
  if (threads >= 2 && load.Count() >= kParallelWriteMin) {
    WriteInPieces(load, writer, threads);
    return;
  }
  load.ForEachRecord(0, load.Count(), [&writer](const std::uint8_t* bytes, std::size_t n) {
    writer.Write(bytes, n);
  });
  writer.Finish();
}

}  // namespace linord
