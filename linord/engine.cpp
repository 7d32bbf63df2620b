// The sort and merge engine: loads, the reference sort, run files, merge passes and the heap
// merge of each pass.
#include "linord/engine.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "linord/parallel_merge.h"
#include "linord/piece_writer.h"
#include "linord/quicksort.h"

namespace linord {

namespace {

constexpr std::size_t kRunBlock = 1 << 20;         // bytes collected before each run file write
// Stored records a load's run holds at once in the pieces fetched for it: small, so that the
// pieces' room stays beside the sort buffer and the pairs of the next load within its limit.
constexpr std::size_t kRunRing = std::size_t{512} << 10;
constexpr unsigned kRunFetchers = 4;  // threads that fetch a run's pieces, at most
// Threads a load needs for its run to be fetched in pieces: on two, the fetchers, the writer and
// the run file's own thread share two processors, and the extra copy through the pieces costs
// more than the fetching in parallel gains.
constexpr unsigned kRunFetchersMin = 3;
constexpr std::size_t kMaxRunReadBlock = 1 << 20;  // most bytes read from one run at a time
constexpr std::size_t kMinRunReadBlock = 4096;     // fewest bytes read from one run at a time
constexpr std::size_t kPrefetchAhead = 16;         // entries ahead whose records are fetched early
constexpr std::size_t kPrefaultMin = std::size_t{32} << 20;  // buffers this large are prefaulted
constexpr std::size_t kPrefaultStep = std::size_t{1} << 20;  // load progress between reports

// The sort buffer: one block of M bytes, taken from the system lazily so that only the pages
// a load fills count against memory.
class SortBuffer {
 public:
  explicit SortBuffer(std::size_t size) : SortBuffer(size, std::nothrow) {
    if (base_ == nullptr) throw Abort{msg::kBufferAllocation, true};
  }
  // A block taken from the system on its own, given back whole when it goes (the heap would
  // keep a freed block of this size and take the next one beside it); Base() is nullptr when
  // none is to be had.
  SortBuffer(std::size_t size, std::nothrow_t) : size_(size) {
    void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<std::uint8_t*>(p);
#ifdef MADV_HUGEPAGE
    if (size_ >= (std::size_t{8} << 20)) ::madvise(base_, size_, MADV_HUGEPAGE);
#endif
  }
  ~SortBuffer() { Release(); }
  SortBuffer(const SortBuffer&) = delete;
  SortBuffer& operator=(const SortBuffer&) = delete;

  void Release() {
    if (base_ != nullptr) ::munmap(base_, size_);
    base_ = nullptr;
  }
  std::uint8_t* Base() const { return base_; }

 private:
  std::uint8_t* base_ = nullptr;  // start of the block
  std::size_t size_;              // bytes in the block
};

// Takes the pages of the sort buffer from the system on a helper thread, a little ahead of the
// load that fills them, so that zeroing fresh pages overlaps with reading the input. Only
// page tables change: the contents of the buffer are never touched.
class Prefaulter {
 public:
  Prefaulter(std::uint8_t* base, std::size_t size) : base_(base), size_(size) {
    low_done_ = 0;
    high_done_ = size & ~(kChunk - 1);
    StopSignalsHeld held;  // the thread never takes a stop signal
    thread_ = std::thread([this] { Run(); });
  }
  ~Prefaulter() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  // The load has reached top (records) and bottom (reference table).
  void Progress(std::size_t top, std::size_t bottom) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      top_ = top;
      bottom_ = bottom;
    }
    cv_.notify_one();
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{2} << 20;      // pages taken at a time
  static constexpr std::size_t kMaxAhead = std::size_t{8} << 20;   // farthest ahead of the load

  void Run() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      const std::size_t top = top_;
      const std::size_t bottom = bottom_;
      // Ahead by an eighth of what is filled, so a small input takes little more than it needs.
      const std::size_t ahead = std::clamp<std::size_t>(top / 8, kChunk, kMaxAhead);
      const std::size_t table_ahead =
          std::clamp<std::size_t>((size_ - bottom) / 8, kChunk, kMaxAhead / 4);
      const std::size_t low_goal = std::min(top + ahead, bottom);
      const std::size_t high_goal = bottom > table_ahead + top ? bottom - table_ahead : top;
      const bool work = (low_done_ < low_goal && low_done_ < high_done_) ||
                        (high_done_ > high_goal && high_done_ > low_done_);
      if (!work) {
        if (stop_) return;
        cv_.wait(lock);
        if (stop_) return;
        continue;
      }
      lock.unlock();
      if (low_done_ < low_goal && low_done_ < high_done_) {
        Populate(low_done_, kChunk);
        low_done_ += kChunk;
      }
      if (high_done_ > high_goal && high_done_ > low_done_) {
        high_done_ -= kChunk;
        Populate(high_done_, kChunk);
      }
      lock.lock();
      if (stop_) return;
    }
  }
  void Populate(std::size_t at, std::size_t len) {
#ifdef MADV_POPULATE_WRITE
    ::madvise(base_ + at, std::min(len, size_ - at), MADV_POPULATE_WRITE);
#else
    (void)at;
    (void)len;
#endif
  }

  std::uint8_t* base_;
  std::size_t size_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  std::size_t top_ = 0;     // end of the stored records so far
  std::size_t bottom_ = 0;  // lowest entry of the reference table so far
  std::size_t low_done_;    // pages below this offset are taken (helper thread only)
  std::size_t high_done_;   // pages from this offset up are taken (helper thread only)
  bool stop_ = false;       // the load is over
};

// A run file read record by record in large blocks.
class RunReader {
 public:
  RunReader(std::unique_ptr<RunSource> source, std::size_t block, std::size_t buffer_length)
      : source_(std::move(source)), buf_(block), buffer_length_(buffer_length) {}

  // Reads the next stored record (length and bytes) into `into`; false when the run is done.
  bool Next(std::uint8_t* into) {
    if (!Ensure(2)) {
      if (end_ - pos_ == 0) return false;
      throw Abort{msg::kReadMerge, true};  // one byte of a length
    }
    const std::size_t n = StoredLength(buf_.data() + pos_);
    if (n == 0 || n > buffer_length_) throw Abort{msg::kReadMerge, true};
    if (!Ensure(2 + n)) throw Abort{msg::kReadMerge, true};  // fewer bytes than the length says
    std::memcpy(into, buf_.data() + pos_, 2 + n);
    pos_ += 2 + n;
    return true;
  }

 private:
  bool Ensure(std::size_t want) {
    while (end_ - pos_ < want) {
      if (eof_) return false;
      if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
      }
      if (buf_.size() < want) buf_.resize(want);
      const long got = source_->Read(buf_.data() + end_, buf_.size() - end_);
      if (got < 0) throw Abort{msg::kReadMerge, true};
      if (got == 0) eof_ = true;
      end_ += static_cast<std::size_t>(got);
    }
    return true;
  }

  std::unique_ptr<RunSource> source_;
  std::vector<std::uint8_t> buf_;  // bytes read from the run and not yet used
  std::size_t pos_ = 0;            // first unused byte in buf_
  std::size_t end_ = 0;            // one past the last byte in buf_
  bool eof_ = false;               // the run file has nothing more
  std::size_t buffer_length_;      // B: the largest stored length a sound run can hold
};

// Where the records of a merge pass go: a run file or the program output.
class PassOutput {
 public:
  virtual ~PassOutput() = default;
  virtual void Put(const std::uint8_t* stored) = 0;  // a stored record: length then bytes
};

// A run file being written, noted in its sparse index as it goes.
class RunFileOutput : public PassOutput {
 public:
  RunFileOutput(RunSink& sink, bool background, RunIndexes& indexes, unsigned run,
                const Comparator& cmp)
      : out_(sink, kRunBlock, Abort{msg::kWriteMerge, true}, background),
        indexes_(indexes),
        index_(indexes.Start(run)),
        cmp_(cmp) {}
  void Put(const std::uint8_t* stored) override {
    indexes_.Note(index_, stored, cmp_);
    out_.Put(stored, 2 + StoredLength(stored));
  }
  // Puts the records of a sorted load from place `from` up to `to`. Fetching them, scattered
  // over the buffer, is most of the work: with several threads a large range is fetched in
  // pieces by a pool of them while this thread notes and writes the pieces in order. On one,
  // records that follow one another in the buffer as in the order (a load read in order) go
  // out as stretches of about a block: copied while the records just looked at are still in
  // the cache, and each block written while the next one is gathered.
  template <class Sorted>
  void PutSorted(const Sorted& load, std::size_t from, std::size_t to, unsigned threads) {
    if (threads >= kRunFetchersMin && to - from >= kParallelWriteMin && !InReadingOrder(load, from, to)) {
      StoredForm form(*this);
      WriteInPieces(Part<Sorted>{load, from, to}, form, std::min(threads, kRunFetchers), nullptr,
                    kRunRing);
      return;
    }
    const std::uint8_t* start = nullptr;  // the stretch of records not yet put
    std::size_t bytes = 0;
    load.ForEachSorted(from, to, [&](const std::uint8_t* stored) {
      indexes_.Note(index_, stored, cmp_);
      const std::size_t size = 2 + StoredLength(stored);
      if (start != nullptr && start + bytes == stored && bytes < kRunBlock) {
        bytes += size;
        return;
      }
      PutStretch(start, bytes);
      start = stored;
      bytes = size;
    });
    PutStretch(start, bytes);
  }
  void Flush() { out_.Flush(); }

 private:
  // Most records of the range lie one after another in the buffer, as read: the load was read
  // in order, or nearly (a few lines moved break it only at their places), and its stretches
  // are copied whole faster than fetched in pieces. Looked at in a few places over the range.
  template <class Sorted>
  static bool InReadingOrder(const Sorted& load, std::size_t from, std::size_t to) {
    constexpr std::size_t kPlaces = 16;  // places looked at
    constexpr std::size_t kLook = 16;    // neighbours looked at in each
    const std::size_t step = (to - from) / kPlaces;
    std::size_t looked = 0;
    std::size_t after = 0;  // records right after their neighbour before in the order
    for (std::size_t p = 0; p < kPlaces; ++p) {
      const std::size_t at = from + p * step;
      for (std::size_t i = at; i + 1 < std::min(to, at + kLook); ++i) {
        const std::uint8_t* stored = load.StoredAt(i);
        ++looked;
        if (stored + 2 + StoredLength(stored) == load.StoredAt(i + 1)) ++after;
      }
    }
    return 4 * after >= 3 * looked;
  }

  // Records from place `from` up to `to` of a sorted load, as the piece writer takes a load.
  template <class Sorted>
  struct Part {
    const Sorted& load;
    std::size_t from;
    std::size_t to;
    std::size_t Count() const { return to - from; }
    std::size_t Bytes() const {
      return load.Bytes() / std::max<std::size_t>(1, load.Count()) * Count();
    }
    template <class Put>
    void ForEachRecord(std::size_t a, std::size_t b, Put put) const {
      load.ForEachRecord(from + a, from + b, put);
    }
  };

  // The stored form of records (length, then bytes) as the piece writer puts records out: a
  // piece's stored records are noted in the index, in order, as they go to the run file.
  class StoredForm : public RecordWriter {
   public:
    explicit StoredForm(RunFileOutput& run) : run_(run) {}
    void Write(const std::uint8_t* bytes, std::size_t n) override {
      std::uint8_t* to = run_.out_.Reserve(2 + n);
      run_.out_.Commit(Format(bytes, n, to));
      run_.indexes_.Note(run_.index_, to, run_.cmp_);
    }
    void Finish() override {}  // the run is flushed by its owner
    std::size_t MaxFormatted(std::size_t n) const override { return 2 + n; }
    std::size_t Format(const std::uint8_t* bytes, std::size_t n, std::uint8_t* to) const override {
      SetStoredLength(to, n);
      std::memcpy(to + 2, bytes, n);
      return 2 + n;
    }
    void WriteFormatted(const std::uint8_t* bytes, std::size_t count) override {
      for (std::size_t at = 0; at < count; at += 2 + StoredLength(bytes + at)) {
        run_.indexes_.Note(run_.index_, bytes + at, run_.cmp_);
      }
      run_.PutStretch(bytes, count);
    }

   private:
    RunFileOutput& run_;
  };

  // A stretch goes into the blocks a block at most at a time: one copy, and the writes as
  // before, of a block each on the writer's thread.
  void PutStretch(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t take = std::min(count, kRunBlock);
      out_.Put(bytes, take);
      bytes += take;
      count -= take;
    }
  }

  BlockWriter out_;
  RunIndexes& indexes_;    // the indexes of all runs
  RunIndex& index_;        // this run's
  const Comparator& cmp_;  // gives the prefixes noted
};

class ProgramOutput : public PassOutput {
 public:
  explicit ProgramOutput(RecordWriter& w) : w_(w) {}
  void Put(const std::uint8_t* stored) override { w_.Write(stored + 2, StoredLength(stored)); }

 private:
  RecordWriter& w_;
};

// Merges the open runs into out through a heap of references to their current records. Each
// heap entry carries its record's key prefix beside the reference, like the sort entries.
void MergeRuns(std::vector<std::unique_ptr<RunReader>>& readers, PassOutput& out,
               const Comparator& cmp, std::size_t buffer_length) {
  struct HeapEntry {
    std::uint64_t prefix;  // cached key prefix of the current record
    std::uint32_t ref;     // offset of the current record in the merge block
    std::uint32_t run;     // index of the run in readers
  };
  const std::size_t k = readers.size();
  const std::size_t slot = buffer_length + 2;  // room for one stored record
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[k * slot]);
  std::unique_ptr<HeapEntry[]> heap(new (std::nothrow) HeapEntry[k]);
  if (!block || !heap) throw Abort{msg::kMergeAllocation, true};
  std::uint8_t* base = block.get();
  auto prefix_of = [&](std::uint32_t ref) {
    return cmp.Prefix(base + ref + 2, StoredLength(base + ref));
  };

  std::size_t count = 0;  // entries in the heap
  for (std::size_t i = 0; i < k; ++i) {
    const auto ref = static_cast<std::uint32_t>(i * slot);
    if (readers[i]->Next(base + ref)) {  // an empty run is left out
      heap[count++] = HeapEntry{prefix_of(ref), ref, static_cast<std::uint32_t>(i)};
    }
  }
  auto compare = [base, &cmp](const HeapEntry& x, const HeapEntry& y) {
    if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
    return cmp.CompareStored(base + x.ref, base + y.ref);
  };
  // A sorted table is a heap with the smallest record first.
  HeapEntry* h = heap.get();
  Quicksort(h, h + count, compare);
  std::size_t runner_up = 0;  // the smaller child of the first entry, 0: not known
  while (count > 0) {
    out.Put(base + h[0].ref);
    if (readers[h[0].run]->Next(base + h[0].ref)) {
      h[0].prefix = prefix_of(h[0].ref);
    } else {
      h[0] = h[--count];
      runner_up = 0;
    }
    SiftFirstDownKnowing(h, count, compare, &runner_up);
  }
}


// One load in the sort buffer: stored records packed upward from the start, a table of 4-byte
// references growing downward from the end, then the order the compare rule gives them.
class Load {
 public:
  Load(std::uint8_t* base, const Budget& budget, const Comparator& cmp)
      : base_(base), budget_(budget), cmp_(cmp) {}

  // Reads records while more than budget.need bytes are free; true when the reader returned
  // "end". Pages of a large buffer are taken ahead of the load on a helper thread when asked.
  bool Fill(RecordReader& reader, bool prefault) {
    top_ = 0;
    bottom_ = budget_.table_end;
    std::unique_ptr<Prefaulter> helper;
    if (prefault) {
      try {
        helper = std::make_unique<Prefaulter>(base_, budget_.block);
        helper->Progress(0, bottom_);
      } catch (const std::system_error&) {
        helper.reset();  // no helper thread: the load takes its own pages
      }
    }
    std::size_t next_report = kPrefaultStep;
    while (bottom_ - top_ > budget_.need) {
      if (helper && top_ >= next_report) {
        helper->Progress(top_, bottom_);
        next_report = top_ + kPrefaultStep;
      }
      const long n = reader.Read(base_ + top_ + 2);
      if (n == RecordReader::kEnd) return true;
      SetStoredLength(base_ + top_, static_cast<std::size_t>(n));
      bottom_ -= sizeof(std::uint32_t);
      const auto ref = static_cast<std::uint32_t>(top_);
      std::memcpy(base_ + bottom_, &ref, sizeof ref);
      top_ += 2 + static_cast<std::size_t>(n);
    }
    return false;
  }

  std::size_t Count() const { return (budget_.table_end - bottom_) / sizeof(std::uint32_t); }

  // Puts the load in order. Each reference is paired with its record's cached key prefix, so
  // that most comparisons never touch the records: the pairs go into the free space of the
  // buffer when it has room, else into a block of their own of at most kOutsideSortLimit
  // bytes. A load of many short records, whose 12-byte pairs fit neither, pairs each reference
  // with half the prefix (8 bytes a pair); a load too large even for those is sorted by its
  // bare references.
  void Sort(unsigned threads, Pairs pairs) {
    const std::size_t k = Count();
    refs_ = reinterpret_cast<std::uint32_t*>(base_ + bottom_);
    entries_ = nullptr;
    small_ = nullptr;
    outside_.reset();
    void* room = nullptr;
    if (pairs == Pairs::Auto && (room = PairRoom(k * sizeof(SortEntry), alignof(SortEntry)))) {
      entries_ = static_cast<SortEntry*>(room);
      SortPairs(entries_, k, threads);
    } else if (pairs != Pairs::Bare &&
               (room = PairRoom(k * sizeof(SmallEntry), alignof(SmallEntry)))) {
      small_ = static_cast<SmallEntry*>(room);
      SortSmallPairs(small_, k, threads);
    } else {
      const std::uint8_t* base = base_;
      const Comparator& cmp = cmp_;
      ParallelQuicksort(
          refs_, refs_ + k,
          [base, &cmp](std::uint32_t x, std::uint32_t y) {
            return cmp.CompareStored(base + x, base + y);
          },
          threads);
    }
    if (outside_) {  // the order goes back into the table, so that the pairs' block is given back
      for (std::size_t i = 0; i < k; ++i) refs_[i] = entries_ ? entries_[i].ref : small_[i].ref;
      entries_ = nullptr;
      small_ = nullptr;
      outside_.reset();
    }
  }

  // Hands each stored record (length, then bytes) to put, in sorted order: all of them, or
  // those from place `from` up to `to` in the order.
  template <class Put>
  void ForEachSorted(Put put) const {
    ForEachSorted(0, Count(), put);
  }
  template <class Put>
  void ForEachSorted(std::size_t from, std::size_t to, Put put) const {
    for (std::size_t i = from; i < to; ++i) {
      if (i + kPrefetchAhead < to) __builtin_prefetch(base_ + RefAt(i + kPrefetchAhead));
      put(base_ + RefAt(i));
    }
  }

  // Hands each record (its bytes and stored length N) to put, in sorted order, from place
  // `from` up to `to`: what WriteSorted takes.
  template <class Put>
  void ForEachRecord(std::size_t from, std::size_t to, Put put) const {
    ForEachSorted(from, to, [&put](const std::uint8_t* stored) {
      put(stored + 2, StoredLength(stored));
    });
  }

  // Bytes of the stored records of the load.
  std::size_t Bytes() const { return top_; }

  // The stored record (length, then bytes) at place i of the sorted order.
  const std::uint8_t* StoredAt(std::size_t i) const { return base_ + RefAt(i); }

 private:
  // A reference with its record's cached key prefix, for sorting.
  struct SortEntry {
    std::uint32_t prefix_high;  // upper half of the cached key prefix
    std::uint32_t prefix_low;   // lower half
    std::uint32_t ref;          // offset of the stored record in the sort buffer
    std::uint64_t Key() const { return (std::uint64_t{prefix_high} << 32) | prefix_low; }
  };
  // A reference with the upper half of its record's cached key prefix, or, once a range of
  // them shares that half, the lower half; then the next prefix's halves.
  struct SmallEntry {
    std::uint32_t prefix;  // half of the cached key prefix
    std::uint32_t ref;     // offset of the stored record in the sort buffer
    std::uint64_t Key() const { return std::uint64_t{prefix} << 32; }
  };
  static constexpr std::size_t kEntryChunk = 65536;  // records one thread pairs at a time
  static constexpr std::size_t kOutsideSortLimit = std::size_t{24} << 20;  // pairs kept outside

  // Room for `bytes` of pairs: the free space of the buffer with the table, ending where the
  // table ends, or a block of their own within kOutsideSortLimit; nullptr when neither is.
  void* PairRoom(std::size_t bytes, std::size_t align) {
    if (budget_.table_end - top_ >= bytes + align) return base_ + budget_.table_end - bytes;
    if (bytes > kOutsideSortLimit) return nullptr;
    outside_ = std::make_unique<SortBuffer>(bytes, std::nothrow);
    if (outside_->Base() == nullptr) {
      outside_.reset();
      return nullptr;
    }
    return outside_->Base();
  }

  const std::uint8_t* Record(std::uint32_t ref) const { return base_ + ref + 2; }
  std::size_t Length(std::uint32_t ref) const { return StoredLength(base_ + ref); }

  void SortPairs(SortEntry* entries, std::size_t k, unsigned threads) {
    std::vector<RadixRange<SortEntry>> ranges =
        MakeEntries(entries, k, threads, [](std::uint64_t p, std::uint32_t at) {
          return SortEntry{static_cast<std::uint32_t>(p >> 32), static_cast<std::uint32_t>(p), at};
        });
    const std::uint8_t* base = base_;
    const Comparator& cmp = cmp_;
    ParallelRadixSort(
        std::move(ranges), k, [](const SortEntry& e) { return e.Key(); },
        [base, &cmp](const SortEntry& x, const SortEntry& y) {
          if (x.Key() != y.Key()) return x.Key() < y.Key() ? -1 : 1;
          return cmp.CompareStored(base + x.ref, base + y.ref);
        },
        threads, NothingToTell{},
        // Records that share their cached prefix get the key's next bytes in its place.
        [this, &cmp, base, threads](SortEntry* lo, SortEntry* hi, int level) {
          if (!cmp.PrefixGoesOn(lo->Key(), static_cast<unsigned>(level))) return false;
          const auto next = static_cast<unsigned>(level) + 1;
          DeepenInParts(
              lo, hi, threads,
              [this, &cmp, next](SortEntry& e) {
                const std::uint64_t p = cmp.Prefix(Record(e.ref), Length(e.ref), next);
                e.prefix_high = static_cast<std::uint32_t>(p >> 32);
                e.prefix_low = static_cast<std::uint32_t>(p);
              },
              [base](const SortEntry& e) { __builtin_prefetch(base + e.ref); });
          return true;
        });
  }

  // The same with half prefixes: the level the radix sort counts is in halves, an even one the
  // upper half of prefix level / 2, an odd one its lower half.
  void SortSmallPairs(SmallEntry* entries, std::size_t k, unsigned threads) {
    std::vector<RadixRange<SmallEntry>> ranges =
        MakeEntries(entries, k, threads, [](std::uint64_t p, std::uint32_t at) {
          return SmallEntry{static_cast<std::uint32_t>(p >> 32), at};
        });
    const std::uint8_t* base = base_;
    const Comparator& cmp = cmp_;
    ParallelRadixSort(
        std::move(ranges), k, [](const SmallEntry& e) { return e.Key(); },
        [base, &cmp](const SmallEntry& x, const SmallEntry& y) {
          if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
          return cmp.CompareStored(base + x.ref, base + y.ref);
        },
        threads, NothingToTell{},
        [this, &cmp, base, threads](SmallEntry* lo, SmallEntry* hi, int half) {
          const auto level = static_cast<unsigned>(half) / 2;
          const bool upper = half % 2 == 0;  // the range shares the upper half of its prefix
          // The lower half follows the upper one whatever it holds (the bytes after the end of
          // a key are zero, alike for all); the next prefix only where this one goes on.
          if (!upper &&
              !cmp.PrefixGoesOn(cmp.Prefix(Record(lo->ref), Length(lo->ref), level), level)) {
            return false;
          }
          DeepenInParts(
              lo, hi, threads,
              [this, &cmp, level, upper](SmallEntry& e) {
                e.prefix = upper ? static_cast<std::uint32_t>(
                                       cmp.Prefix(Record(e.ref), Length(e.ref), level))
                                 : static_cast<std::uint32_t>(
                                       cmp.Prefix(Record(e.ref), Length(e.ref), level + 1) >> 32);
              },
              [base](const SmallEntry& e) { __builtin_prefetch(base + e.ref); });
          return true;
        });
  }

  // Pairs every record with its prefix, in chunks of records on several threads, each chunk
  // walking its records from the first one's reference (taken before any pair is written, since
  // the pairs may lie over the table). The pairs go straight into buckets by the top byte of
  // their prefix, counted first; the buckets are returned as the ranges left to sort (the
  // whole table when every prefix has the same top byte).
  template <class E, class MakeEntry>
  std::vector<RadixRange<E>> MakeEntries(E* entries, std::size_t k, unsigned threads,
                                         const MakeEntry& entry) {
    const std::size_t chunks = (k + kEntryChunk - 1) / kEntryChunk;
    std::vector<std::uint32_t> starts(chunks);
    // The table holds the first record read at its highest place.
    for (std::size_t c = 0; c < chunks; ++c) starts[c] = refs_[k - 1 - c * kEntryChunk];
    auto walk = [&](std::size_t c, const auto& visit) {
      std::size_t at = starts[c];
      const std::size_t end = std::min(k, (c + 1) * kEntryChunk);
      for (std::size_t r = c * kEntryChunk; r < end; ++r) {
        const std::size_t n = StoredLength(base_ + at);
        visit(r, cmp_.Prefix(base_ + at + 2, n), static_cast<std::uint32_t>(at));
        at += 2 + n;
      }
    };
    std::vector<std::array<std::size_t, 256>> place(chunks);  // counts, then next places
    ParallelFor(chunks, threads, [&](std::size_t c) {
      place[c].fill(0);
      walk(c, [&](std::size_t, std::uint64_t p, std::uint32_t) { ++place[c][p >> 56]; });
    });
    std::array<std::size_t, 257> bucket{};  // bucket b is [bucket[b], bucket[b + 1])
    for (int b = 0; b < 256; ++b) {
      std::size_t at = bucket[b];
      for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t n = place[c][b];
        place[c][b] = at;
        at += n;
      }
      bucket[b + 1] = at;
      if (at - bucket[b] == k) {  // one top byte for all: in reading order, sorted from the top
        ParallelFor(chunks, threads, [&](std::size_t c) {
          walk(c, [&](std::size_t r, std::uint64_t p, std::uint32_t at) {
            entries[r] = entry(p, at);
          });
        });
        return {RadixRange<E>{entries, entries + k, 7}};
      }
    }
    ParallelFor(chunks, threads, [&](std::size_t c) {
      walk(c, [&](std::size_t, std::uint64_t p, std::uint32_t at) {
        entries[place[c][p >> 56]++] = entry(p, at);
      });
    });
    std::vector<RadixRange<E>> ranges;
    for (int b = 0; b < 256; ++b) {
      if (bucket[b + 1] - bucket[b] > 1) {
        ranges.push_back({entries + bucket[b], entries + bucket[b + 1], 6});
      }
    }
    return ranges;
  }

  std::uint32_t RefAt(std::size_t i) const {
    return entries_ ? entries_[i].ref : small_ ? small_[i].ref : refs_[i];
  }

  std::uint8_t* base_;             // the sort buffer
  const Budget& budget_;           // its sizes
  const Comparator& cmp_;          // the compare rule
  std::size_t top_ = 0;            // end of the last stored record
  std::size_t bottom_ = 0;         // the lowest reference of the table
  std::uint32_t* refs_ = nullptr;  // the table, once sorted by bare references
  SortEntry* entries_ = nullptr;   // the sorted pairs, when the load was sorted with prefixes
  SmallEntry* small_ = nullptr;    // ... or with half prefixes
  std::unique_ptr<SortBuffer> outside_;  // the pairs' own block, when they had one
};

// Writes the records of a sorted load from place `from` up to `to` as run file `run`.
void WriteRun(const Load& load, std::size_t from, std::size_t to, RunStore& runs, unsigned run,
              unsigned threads, RunIndexes& indexes, const Comparator& cmp) {
  const bool background = threads > 1;
  std::unique_ptr<RunSink> sink = runs.Create(run);
  if (!sink) throw Abort{msg::kCreateMerge, false};
  {
    RunFileOutput out(*sink, background, indexes, run, cmp);
    out.PutSorted(load, from, to, threads);
    out.Flush();
  }
  if (!sink->Close()) throw Abort{msg::kWriteMerge, true};
}

// The run that loads in order go on: kept open after its load, with a copy of its last
// record, so that a load whose records (or most of them) come at or after that record is
// written on at its end instead of starting a run of its own. Input in order, or all alike,
// then makes one run, which the last pass passes through without a comparison.
class OpenRun {
 public:
  OpenRun(RunStore& runs, RunIndexes& indexes, const Comparator& cmp, unsigned threads)
      : runs_(runs), indexes_(indexes), cmp_(cmp), threads_(threads) {}

  // Where in the sorted load the records at or after the run's last one begin (the load's
  // count when none does, or when no run is open to go on).
  std::size_t GoesOnFrom(const Load& load) const {
    std::size_t lo = 0;
    std::size_t hi = load.Count();
    if (!out_ || last_.empty()) return hi;
    while (lo < hi) {  // the first record not before the last one
      const std::size_t mid = lo + (hi - lo) / 2;
      if (cmp_.CompareStored(load.StoredAt(mid), last_.data()) < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }

  // Writes the load's records from place `from` to its end on at the end of the open run.
  void Append(const Load& load, std::size_t from) {
    out_->PutSorted(load, from, load.Count(), threads_);
    KeepLast(load);
  }

  // Closes the open run, if any, and starts run `run` with the whole load.
  void Start(const Load& load, unsigned run) {
    Close();
    sink_ = runs_.Create(run);
    if (!sink_) throw Abort{msg::kCreateMerge, false};
    out_ = std::make_unique<RunFileOutput>(*sink_, threads_ > 1, indexes_, run, cmp_);
    last_.clear();
    Append(load, 0);
  }

  // Writes out and closes the open run.
  void Close() {
    if (!out_) return;
    out_->Flush();
    out_.reset();
    const bool closed = sink_->Close();
    sink_.reset();
    if (!closed) throw Abort{msg::kWriteMerge, true};
  }

 private:
  void KeepLast(const Load& load) {
    if (load.Count() == 0) return;
    const std::uint8_t* stored = load.StoredAt(load.Count() - 1);
    last_.assign(stored, stored + 2 + StoredLength(stored));
  }

  RunStore& runs_;
  RunIndexes& indexes_;
  const Comparator& cmp_;
  unsigned threads_;                    // threads that may write a run
  std::unique_ptr<RunSink> sink_;       // the open run's file
  std::unique_ptr<RunFileOutput> out_;  // writing it
  std::vector<std::uint8_t> last_;      // its last record, stored; empty when it has none
};

// Loads, sorts and writes the input: straight to the output when it fits in the first load
// (report.direct), else as run files 1, 2, ... A load goes on at the end of the previous run
// when at least half of it comes at or after that run's last record; its records before that
// then make a run of their own. Returns the number of runs written.
unsigned LoadAndSortRuns(RecordReader& reader, RecordWriter& writer, const Comparator& cmp,
                         RunStore& runs, const EngineConfig& config, const Budget& budget,
                         RunIndexes& indexes, SortReport& report) {
  SortBuffer buffer(budget.block);
  Load load(buffer.Base(), budget, cmp);
  OpenRun open(runs, indexes, cmp, config.threads);
  std::size_t open_report = 0;  // the open run's place in report.run_records
  unsigned run = 0;  // the last run written
  bool at_end = false;
  while (!at_end) {
    const bool prefault = run == 0 && config.threads > 1 && budget.memory >= kPrefaultMin;
    at_end = load.Fill(reader, prefault);
    if (at_end && config.input_done) config.input_done();
    load.Sort(config.threads, config.pairs);
    if (at_end && run == 0) {
      WriteSorted(load, writer, config.threads);
      report.direct = true;
      return 0;
    }
    if (run == 0 && budget.fan_in < 2) throw Abort{msg::kMergeMemory, false};
    const std::size_t k = load.Count();
    const std::size_t from = open.GoesOnFrom(load);
    if (k > 0 && k - from >= k - k / 2) {
      open.Append(load, from);
      report.run_records[open_report] += k - from;
      if (from > 0) {
        WriteRun(load, 0, from, runs, ++run, config.threads, indexes, cmp);
        report.run_records.push_back(from);
      }
    } else {
      open.Start(load, ++run);
      open_report = report.run_records.size();
      report.run_records.push_back(k);
    }
  }
  open.Close();
  return run;
}

// The runs of one merge pass, open, and where the pass writes.
struct PassPlan {
  std::vector<std::unique_ptr<RunSource>> sources;  // the runs merged, in opening order
  std::vector<unsigned> numbers;                    // their run numbers
  std::unique_ptr<RunSink> sink;                    // the new run, or nullptr for the output
  unsigned out_run = 0;                             // its number, 0 for the output
};

// Opens runs next, next + 1, ... until F are open or the last run is open; an open that fails
// for want of file handles ends the opening early.
void OpenPassInputs(RunStore& runs, unsigned next, unsigned last, std::size_t fan_in,
                    PassPlan& plan) {
  for (unsigned r = next; r <= last && plan.sources.size() < fan_in; ++r) {
    int error = 0;
    std::unique_ptr<RunSource> s = runs.Open(r, &error);
    if (!s) {
      // Out of file handles ends the opening early; any other failure would lose a run.
      if (error == EMFILE || error == ENFILE) break;
      throw Abort{std::string(msg::kOpenMerge) + " " + RunFileName(r), false};
    }
    plan.sources.push_back(std::move(s));
    plan.numbers.push_back(r);
  }
}

// A pass that is not the last writes run last + 1. One more file is first created on trial;
// then the most recently opened file is closed, and further ones (the trial file first, then
// input runs from the highest down, each given back to the unopened ones) until the runs left
// for later passes, the unopened ones and the new one, are at least as many as were opened.
void ChoosePassOutput(RunStore& runs, unsigned& last, PassPlan& plan) {
  const std::size_t opened = plan.sources.size();
  std::unique_ptr<RunSink> trial = runs.Create(last + 1);
  bool closed_one = false;
  if (trial) {
    trial->Close();
    trial.reset();
    closed_one = true;
  }
  while (!plan.sources.empty()) {
    const std::size_t left_for_later = last - plan.numbers.back() + 1;
    if (closed_one && left_for_later >= opened) break;
    plan.sources.pop_back();
    plan.numbers.pop_back();
    closed_one = true;
  }
  if (plan.sources.size() < 2) throw Abort{msg::kTooFewFiles, false};
  plan.sink = runs.Create(last + 1);
  if (!plan.sink) throw Abort{msg::kCreateMerge, false};
  plan.out_run = ++last;
}

// The last pass on several threads when the input is large and its runs can be cut into
// pieces: returns the pieces, or 0, having done nothing, when the merge of one thread is to
// do it.
std::size_t MergeLastPassInPieces(PassPlan& plan, RecordWriter& writer, const Comparator& cmp,
                           const Budget& budget, const EngineConfig& config,
                           const RunIndexes& indexes) {
  if (config.threads < 2) return 0;
  std::vector<const RunIndex*> of_runs;
  std::uint64_t records = 0;
  for (unsigned r : plan.numbers) {
    const RunIndex* index = indexes.Of(r);
    if (index == nullptr) return 0;
    of_runs.push_back(index);
    records += index->records;
  }
  if (records < kParallelWriteMin) return 0;
  return MergeInPieces(plan.sources, of_runs, writer, cmp, config.buffer_length, budget.memory,
                       config.threads);
}

// Merges the pass's runs into its output and deletes them.
void RunPass(PassPlan& plan, RunStore& runs, RecordWriter& writer, const Comparator& cmp,
             const Budget& budget, const EngineConfig& config, RunIndexes& indexes,
             SortReport& report) {
  if (!plan.sink &&
      (report.last_pass_pieces =
           MergeLastPassInPieces(plan, writer, cmp, budget, config, indexes)) > 0) {
    plan.sources.clear();
    for (unsigned r : plan.numbers) {
      runs.Remove(r);
      indexes.Forget(r);
    }
    return;
  }
  const std::size_t buffer_length = config.buffer_length;
  const std::size_t read_block = std::clamp<std::size_t>(budget.memory / (plan.sources.size() + 1),
                                                         kMinRunReadBlock, kMaxRunReadBlock);
  std::vector<std::unique_ptr<RunReader>> readers;
  for (auto& s : plan.sources) {
    readers.push_back(std::make_unique<RunReader>(std::move(s), read_block, buffer_length));
  }
  if (plan.sink) {
    RunFileOutput out(*plan.sink, config.threads > 1, indexes, plan.out_run, cmp);
    MergeRuns(readers, out, cmp, buffer_length);
    out.Flush();
    if (!plan.sink->Close()) throw Abort{msg::kWriteMerge, true};
  } else {
    ProgramOutput out(writer);
    MergeRuns(readers, out, cmp, buffer_length);
    writer.Finish();
  }
  readers.clear();
  for (unsigned r : plan.numbers) {
    runs.Remove(r);
    indexes.Forget(r);
  }
}

// Merges runs 1 to last in passes until one pass writes the program output.
void MergeAllRuns(RunStore& runs, RecordWriter& writer, const Comparator& cmp, const Budget& budget,
                  const EngineConfig& config, unsigned last, RunIndexes& indexes,
                  SortReport& report) {
  unsigned next = 1;  // the next run to open; every run below it is merged
  // One run (loads in order went on at its end) is the output as it stands: a pass of one.
  while (next < last || (next == 1 && last == 1)) {
    PassPlan plan;
    OpenPassInputs(runs, next, last, budget.fan_in, plan);
    const bool final_pass = !plan.numbers.empty() && plan.numbers.back() == last;
    if (!final_pass) ChoosePassOutput(runs, last, plan);
    report.passes.push_back(MergePass{plan.numbers, plan.out_run});
    next = plan.numbers.back() + 1;
    RunPass(plan, runs, writer, cmp, budget, config, indexes, report);
  }
}

}  // namespace

Budget PlanBudget(const EngineConfig& config) {
  Budget b;
  // References are 4 bytes: the buffer can be no larger than they reach.
  b.memory = static_cast<std::size_t>(
      std::min<std::uint64_t>(config.memory, std::numeric_limits<std::uint32_t>::max()));
  // The table ends on a whole reference: the block is M and up to 3 bytes more, which the
  // load never counts as free.
  b.block = (b.memory + 3) & ~std::size_t{3};
  b.table_end = b.block;
  // Room for the longest record, its 2-byte length and its 4-byte reference.
  b.need = config.buffer_length + 2 + sizeof(std::uint32_t) + (b.block - b.memory);
  if (b.table_end <= b.need) throw Abort{msg::kOneRecord, false};
  b.fan_in = b.memory / (config.buffer_length + 8);
  return b;
}

SortReport SortAll(RecordReader& reader, RecordWriter& writer, const Comparator& cmp,
                   RunStore& runs, const EngineConfig& config) {
  SortReport report;
  const Budget budget = PlanBudget(config);
  report.fan_in = budget.fan_in;
  RunIndexes indexes;
  const unsigned last =
      LoadAndSortRuns(reader, writer, cmp, runs, config, budget, indexes, report);
  if (!report.direct) MergeAllRuns(runs, writer, cmp, budget, config, last, indexes, report);
  return report;
}

}  // namespace linord
