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

// Writes a large sorted load to the program output. Fetching the records, scattered over the
// memory, is most of the work: a pool of threads, started once, puts consecutive pieces of
// the order in output form, each into a slot of a ring, while the calling thread writes the
// finished pieces in order. A piece is taken only when its slot has been written out, so the
// output form held at once stays within the ring.
template <class Sorted>
class PieceWriter {
 public:
  // sorted: when given, the load is still being sorted and says how far it is.
  PieceWriter(const Sorted& load, RecordWriter& writer, unsigned threads,
              SortedUpTo* sorted = nullptr)
      : load_(load), writer_(writer), threads_(threads), count_(load.Count()), sorted_(sorted) {
    const std::size_t per_record = std::max<std::size_t>(1, load.Bytes() / count_);
    slot_count_ = 2 * static_cast<std::size_t>(threads);
    slots_ = std::make_unique<Slot[]>(slot_count_);
    piece_ = std::max<std::size_t>(1, kWritePiece / slot_count_ / per_record);
    pieces_ = (count_ + piece_ - 1) / piece_;
    for (std::size_t i = 0; i < slot_count_; ++i)
      slots_[i].bytes.resize(writer.MaxFormatted(piece_ * per_record * 9 / 8 + 65536));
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
    std::vector<std::uint8_t> bytes;  // room, grown as needed
    std::size_t used = 0;             // bytes of output form in it
    std::size_t piece = 0;            // 1 + the piece it holds once formatted, 0 for none
    std::condition_variable free;     // signalled when the slot has been written out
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
        Format(p, slot);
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
    for (std::size_t p = 0; p < pieces_; ++p) {
      Format(p, slots_[0]);
      writer_.WriteFormatted(slots_[0].bytes.data(), slots_[0].used);
    }
  }

  void Format(std::size_t p, Slot& slot) {
    slot.used = 0;
    const std::size_t from = p * piece_;
    const std::size_t to = std::min(count_, from + piece_);
    if (sorted_ != nullptr && !sorted_->WaitFor(to)) throw Abort{"", false, true};  // told already
    load_.ForEachRecord(from, to, [&](const std::uint8_t* bytes, std::size_t n) {
      const std::size_t room = writer_.MaxFormatted(n);
      if (slot.used + room > slot.bytes.size())
        slot.bytes.resize(std::max(2 * slot.bytes.size(), slot.used + room));
      slot.used += writer_.Format(bytes, n, slot.bytes.data() + slot.used);
    });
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
        writer_.WriteFormatted(slot.bytes.data(), slot.used);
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

  const Sorted& load_;
  RecordWriter& writer_;
  unsigned threads_;               // formatting threads
  std::size_t count_;              // records of the load
  SortedUpTo* sorted_;             // how far the load is sorted, when it still sorts
  std::size_t piece_ = 1;          // records a piece
  std::size_t pieces_ = 0;         // pieces in all
  std::size_t slot_count_ = 0;     // slots in the ring
  std::unique_ptr<Slot[]> slots_;  // the ring of output buffers
  std::atomic<std::size_t> next_{0};  // the next piece to take
  std::mutex mu_;                  // guards the slots' pieces, written_ and failure_
  std::condition_variable ready_;  // signalled when a piece is formatted
  std::size_t written_ = 0;     // pieces written
  std::exception_ptr failure_;  // what stopped the writing
};

// Writes a sorted load to the program output: in pieces on several threads when it is large.
template <class Sorted>
void WriteSorted(const Sorted& load, RecordWriter& writer, unsigned threads) {
  if (threads >= 2 && load.Count() >= kParallelWriteMin) {
    PieceWriter<Sorted>(load, writer, threads).Run();
    return;
  }
  load.ForEachRecord(0, load.Count(), [&writer](const std::uint8_t* bytes, std::size_t n) {
    writer.Write(bytes, n);
  });
  writer.Finish();
}

}  // namespace linord
