// The line input taken whole: the mapping or the copy of the file, the two passes over its lines
// (count, then pair each line with its prefix in its bucket), the sort of the pairs and the
// output.
#include "linord/mapped.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <exception>
#include <thread>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "linord/piece_writer.h"
#include "linord/quicksort.h"
#include "linord/stop_signals.h"

namespace linord {

namespace {

constexpr std::size_t kPrefetchAhead = 16;  // lines ahead whose bytes are fetched early

constexpr std::size_t kReadChunk = std::size_t{4} << 20;  // input bytes one read takes
// Memory beyond the sort buffer that the input taken whole and its entries may take.
constexpr std::uint64_t kBeyondBuffer = std::uint64_t{16} << 20;

// The input file read whole into memory of its own, with room after its last byte for the
// newline that a last line without one is given (the reader gives it one too). A copy, not a
// mapping of the file: what another program writes into the file afterwards never reaches the
// lines being sorted and written.
class InputCopy {
 public:
  InputCopy() = default;
  ~InputCopy() {
    if (base_ != nullptr) ::munmap(base_, length_);
  }
  InputCopy(const InputCopy&) = delete;
  InputCopy& operator=(const InputCopy&) = delete;

  // Takes the memory for size bytes and the newline after them. False when none is to be had.
  bool Allocate(std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    size_ = size;
    length_ = (size + 1 + page - 1) & ~(page - 1);
    void* p = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    base_ = static_cast<std::uint8_t*>(p);
    return true;
  }

  // Reads the size bytes of fd from offset `from` on, leaving its offset alone: ReadFirst the
  // first chunk, ReadRest the others on all threads. Throw the read failure's Abort when the
  // file cannot be read or holds fewer bytes than it did.
  void ReadFirst(int fd, off_t from) const {
    if (!ReadChunk(fd, from, 0)) throw Abort{kReadInputMessage, false};
  }
  void ReadRest(int fd, off_t from, unsigned threads) const {
    const std::size_t chunks = (size_ + kReadChunk - 1) / kReadChunk;
    std::atomic<bool> failed{false};  // a chunk could not be read whole
    if (chunks > 1) {
      ParallelFor(chunks - 1, threads, [&](std::size_t c) {
        if (!failed && !ReadChunk(fd, from, c + 1)) failed = true;
      });
    }
    if (failed) throw Abort{kReadInputMessage, false};
  }
  // Bytes the first chunk holds.
  std::size_t FirstSize() const { return std::min(size_, kReadChunk); }

  std::uint8_t* Data() const { return base_; }
  std::size_t Size() const { return size_; }

 private:
  // False when chunk c cannot be read whole: a failure, or a file cut short.
  bool ReadChunk(int fd, off_t from, std::size_t c) const {
    std::size_t at = c * kReadChunk;
    const std::size_t end = std::min(size_, at + kReadChunk);
    while (at < end) {
      const ssize_t got = ::pread(fd, base_ + at, end - at, from + static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      at += static_cast<std::size_t>(got);
    }
    return true;
  }

  std::uint8_t* base_ = nullptr;  // the bytes read, then the room for a newline
  std::size_t length_ = 0;        // bytes taken in all
  std::size_t size_ = 0;          // bytes of input
};

// The input file mapped for reading, with room after its last byte for the newline that a last
// line without one is given (the reader gives it one too).
class InputMapping {
 public:
  InputMapping() = default;
  ~InputMapping() {
    if (base_ != nullptr) ::munmap(base_, length_);
  }
  InputMapping(const InputMapping&) = delete;
  InputMapping& operator=(const InputMapping&) = delete;

  // Maps size bytes of fd from offset `from`. False when the system refuses.
  bool Map(int fd, off_t from, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const off_t aligned = from & ~static_cast<off_t>(page - 1);
    skip_ = static_cast<std::size_t>(from - aligned);
    size_ = size;
    length_ = (skip_ + size + 1 + page - 1) & ~(page - 1);
    // Anonymous pages first, then the file over them: the byte after the end is always there.
    void* p = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    base_ = static_cast<std::uint8_t*>(p);
    if (::mmap(base_, skip_ + size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, aligned) ==
        MAP_FAILED) {
      return false;
    }
    end_page_ = base_ + ((skip_ + size) & ~(page - 1));
    page_ = page;
    return true;
  }

  const std::uint8_t* Data() const { return base_ + skip_; }

  // Puts a newline after the last byte, in a private copy of the page that holds it.
  bool EndWithNewline() {
    if (::mprotect(end_page_, page_, PROT_READ | PROT_WRITE) != 0) return false;
    base_[skip_ + size_] = '\n';
    return true;
  }

 private:
  std::uint8_t* base_ = nullptr;      // start of the mapped pages
  std::size_t length_ = 0;            // bytes mapped in all
  std::size_t skip_ = 0;              // bytes before the offset on the first page
  std::size_t size_ = 0;              // bytes of input
  std::uint8_t* end_page_ = nullptr;  // the page that holds the byte after the input
  std::size_t page_ = 0;              // bytes a page
};

// A line paired with its cached key prefix, for sorting.
struct __attribute__((packed)) LineEntry {
  static constexpr bool kHalves = false;  // the prefix is whole
  std::uint64_t prefix;  // cached key prefix
  std::uint32_t at;      // offset of the line in the input
  std::uint16_t chars;   // characters of the line, its newline not counted

  static LineEntry Make(std::uint64_t p, std::size_t at, std::size_t chars) {
    return LineEntry{p, static_cast<std::uint32_t>(at), static_cast<std::uint16_t>(chars)};
  }
  std::uint64_t Key() const { return prefix; }
  std::size_t Chars(const std::uint8_t*) const { return chars; }
};
static_assert(sizeof(LineEntry) == 14, "a line entry is packed");

// A line with half its cached key prefix, or, once a range of them shares that half, the
// lower half; then the next prefix's halves. The line's length is found again from its
// newline. For many short lines, whose whole entries would take far more than the file.
struct CompactLineEntry {
  static constexpr bool kHalves = true;  // the prefix is taken half by half
  std::uint32_t prefix;  // half of the cached key prefix
  std::uint32_t at;      // offset of the line in the input

  static CompactLineEntry Make(std::uint64_t p, std::size_t at, std::size_t) {
    return CompactLineEntry{static_cast<std::uint32_t>(p >> 32), static_cast<std::uint32_t>(at)};
  }
  std::uint64_t Key() const { return std::uint64_t{prefix} << 32; }
  // The input holds a newline after its last line. The lines are short: a plain scan finds
  // the newline sooner than a call of the library's search.
  std::size_t Chars(const std::uint8_t* data) const {
    const auto* line = data + at;
    std::size_t n = 0;
    while (line[n] != '\n') ++n;
    return n;
  }
};
static_assert(sizeof(CompactLineEntry) == 8, "a compact line entry is two words");

// What the first pass learns of the lines that start in one chunk of the input.
struct ChunkScan {
  std::size_t first = 0;             // offset of the first line that starts in the chunk
  std::size_t lines = 0;             // lines that start in the chunk
  std::uint64_t chars = 0;           // their characters, newlines not counted
  bool refused = false;              // a line ends with CR LF or is too long
  std::array<std::size_t, 256> top;  // lines by the top byte of their prefix, then next places
};

// The sorted lines as WriteSorted takes them.
template <class Entry>
class MappedLoad {
 public:
  MappedLoad(const std::uint8_t* data, const Entry* entries, std::size_t count,
             std::uint64_t bytes)
      : data_(data), entries_(entries), count_(count), bytes_(bytes) {}
  std::size_t Count() const { return count_; }
  std::size_t Bytes() const { return static_cast<std::size_t>(bytes_); }
  template <class Put>
  void ForEachRecord(std::size_t from, std::size_t to, Put put) const {
    for (std::size_t i = from; i < to; ++i) {
      if (i + kPrefetchAhead < to) __builtin_prefetch(data_ + entries_[i + kPrefetchAhead].at);
      // The stored length N of a line counts its newline and its terminating zero.
      put(data_ + entries_[i].at, entries_[i].Chars(data_) + 2);
    }
  }

 private:
  const std::uint8_t* data_;   // the input
  const Entry* entries_;       // the lines in sorted order
  std::size_t count_;          // lines
  std::uint64_t bytes_;        // bytes of the lines with their newlines
};

// The lines of an input taken whole: found chunk by chunk, accounted as the reader's load would
// account them, then paired with their prefixes and sorted.
template <class Entry>
class MappedLines {
 public:
  MappedLines(const std::uint8_t* data, std::size_t size, std::size_t max_length,
              const Comparator& cmp, unsigned threads)
      : data_(data),
        size_(size),
        max_length_(max_length),
        cmp_(cmp),
        threads_(threads),
        chunks_((size_ + kScanChunk - 1) / kScanChunk) {}

  // First pass: false when a line is refused.
  bool Scan() {
    ParallelFor(chunks_.size(), threads_, [&](std::size_t c) {
      ChunkScan& s = chunks_[c];
      s.top.fill(0);
      s.first = FirstLineFrom(c * kScanChunk);
      s.refused = !Walk(c, s.first, [&](std::size_t, std::size_t chars, std::uint64_t prefix) {
        ++s.lines;
        s.chars += chars;
        ++s.top[prefix >> 56];
      });
    });
    for (const ChunkScan& s : chunks_) {
      if (s.refused) return false;
      count_ += s.lines;
      chars_ += s.chars;
    }
    return true;
  }

  // The load's record bytes as the reader accounts them: 2 + N bytes and a 4-byte reference
  // a line, where N is its characters with its newline and terminating zero.
  std::uint64_t Accounted() const { return chars_ + 8 * std::uint64_t{count_}; }
  std::size_t Count() const { return count_; }

  // Second pass: each line paired with its prefix in the bucket of the prefix's top byte.
  // False when no memory is to be had for the pairs.
  bool Pair() {
    entries_.reset(new (std::nothrow) Entry[count_]);
    if (!entries_) return false;
    for (int b = 0; b < 256; ++b) {
      std::size_t at = bucket_[b];
      for (ChunkScan& s : chunks_) {
        const std::size_t n = s.top[b];
        s.top[b] = at;
        at += n;
      }
      bucket_[b + 1] = at;
    }
    Entry* entries = entries_.get();
    ParallelFor(chunks_.size(), threads_, [&](std::size_t c) {
      ChunkScan& s = chunks_[c];
      Walk(c, s.first, [&](std::size_t at, std::size_t chars, std::uint64_t prefix) {
        entries[s.top[prefix >> 56]++] = Entry::Make(prefix, at, chars);
      });
    });
    return true;
  }

  // Sorts the buckets and writes the lines out. A large input is written by a thread of its
  // own, from the first bucket on as soon as it is sorted, while the later ones still sort.
  // sorting, when set, is called once the first part of the lines is in order.
  void SortAndWrite(RecordWriter& writer, const std::function<void()>& sorting) {
    std::once_flag told;
    auto tell = [&] {
      if (sorting) std::call_once(told, sorting);
    };
    if (threads_ < 2 || count_ < kParallelWriteMin) {
      if (sorting) {
        SortBuckets([&](Entry*, Entry*) { tell(); });
      } else {
        SortBuckets(NothingToTell{});
      }
      WriteSorted(Sorted(), writer, threads_);
      return;
    }
    SortedUpTo sorted;
    std::exception_ptr failure;
    std::thread output;
    {
      StopSignalsHeld held;  // the writing thread never takes a stop signal
      output = std::thread([&] {
        try {
          WriteInPieces(Sorted(), writer, threads_, &sorted);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    }
    // Lines of each bucket still unsorted; the buckets done from the first on tell the writer.
    std::array<std::atomic<std::size_t>, 256> left;
    std::array<bool, 256> bucket_done{};
    std::mutex mu;
    int first_open = 0;  // the lowest bucket not yet done
    auto finished = [&](int b) {
      std::lock_guard<std::mutex> lock(mu);
      bucket_done[b] = true;
      while (first_open < 256 && bucket_done[first_open]) ++first_open;
      sorted.Advance(bucket_[first_open]);
    };
    for (int b = 0; b < 256; ++b) left[b] = bucket_[b + 1] - bucket_[b];
    try {
      for (int b = 0; b < 256; ++b) {
        if (left[b] <= 1) finished(b);
      }
      Entry* entries = entries_.get();
      SortBuckets([&](Entry* lo, Entry* hi) {
        // A part lies in one bucket (its prefix may since hold deeper bytes of the key).
        const auto at = static_cast<std::size_t>(lo - entries);
        const auto b = static_cast<int>(
            std::upper_bound(bucket_.begin(), bucket_.end(), at) - bucket_.begin() - 1);
        const auto n = static_cast<std::size_t>(hi - lo);
        if (left[b].fetch_sub(n) == n) finished(b);
        tell();
      });
    } catch (...) {
      sorted.Abandon();  // the writing thread stops, writing nothing more
      output.join();
      throw;
    }
    output.join();
    if (failure) std::rethrow_exception(failure);
  }

  MappedLoad<Entry> Sorted() const {
    return MappedLoad<Entry>(data_, entries_.get(), count_, chars_ + count_);
  }

 private:
  // Sorts every bucket on all threads, telling done(lo, hi) of each part once it is in order
  // (buckets of one line are not told).
  template <class Done>
  void SortBuckets(const Done& done) {
    Entry* entries = entries_.get();
    std::vector<RadixRange<Entry>> ranges;
    for (int b = 0; b < 256; ++b) {
      if (bucket_[b + 1] - bucket_[b] > 1) {
        ranges.push_back({entries + bucket_[b], entries + bucket_[b + 1], 6});
      }
    }
    const std::uint8_t* data = data_;
    const Comparator& cmp = cmp_;
    auto compare = [data, &cmp](const Entry& x, const Entry& y) {
      if (x.prefix != y.prefix) return x.prefix < y.prefix ? -1 : 1;
      return cmp.Compare(data + x.at, x.Chars(data) + 2, data + y.at, y.Chars(data) + 2);
    };
    auto fetch = [data](const Entry& e) { __builtin_prefetch(data + e.at); };
    auto prefix = [data, &cmp](const Entry& e, unsigned level) {
      return cmp.Prefix(data + e.at, e.Chars(data) + 2, level);
    };
    if constexpr (!Entry::kHalves) {
      ParallelRadixSort(
          std::move(ranges), count_, [](const Entry& e) { return e.Key(); }, compare, threads_,
          done,
          // Lines that share their cached prefix get the key's next bytes in its place.
          [&cmp, &prefix, &fetch, threads = threads_](Entry* lo, Entry* hi, int level) {
            if (!cmp.PrefixGoesOn(lo->prefix, static_cast<unsigned>(level))) return false;
            const auto next = static_cast<unsigned>(level) + 1;
            DeepenInParts(
                lo, hi, threads, [&prefix, next](Entry& e) { e.prefix = prefix(e, next); },
                fetch);
            return true;
          });
    } else {
      ParallelRadixSort(
          std::move(ranges), count_, [](const Entry& e) { return e.Key(); }, compare, threads_,
          done,
          // The level counted is in halves: an even one the upper half of prefix level / 2, an
          // odd one its lower half. The lower half follows the upper one whatever it holds (the
          // bytes after the end of a key are zero, alike for all); the next prefix only where
          // this one goes on.
          [&cmp, &prefix, &fetch, threads = threads_](Entry* lo, Entry* hi, int half) {
            const auto level = static_cast<unsigned>(half) / 2;
            const bool upper = half % 2 == 0;  // the range shares the upper half of its prefix
            if (!upper && !cmp.PrefixGoesOn(prefix(*lo, level), level)) return false;
            DeepenInParts(
                lo, hi, threads,
                [&prefix, level, upper](Entry& e) {
                  e.prefix = upper ? static_cast<std::uint32_t>(prefix(e, level))
                                   : static_cast<std::uint32_t>(prefix(e, level + 1) >> 32);
                },
                fetch);
            return true;
          });
    }
  }

  // The offset of the first line that starts at or after `from` (size_ when none does).
  std::size_t FirstLineFrom(std::size_t from) const {
    if (from == 0) return 0;
    const void* nl = std::memchr(data_ + from - 1, '\n', size_ - (from - 1));
    return nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - data_) + 1
              : size_;
  }

  // Calls visit(offset, characters, prefix) for each line that starts in chunk c, from the
  // first one at `at`. False, at the first refused line, when one is.
  template <class Visit>
  bool Walk(std::size_t c, std::size_t at, const Visit& visit) const {
    const std::size_t end = std::min(size_, (c + 1) * kScanChunk);
    while (at < end) {
      const void* nl = std::memchr(data_ + at, '\n', size_ - at);
      const std::size_t stop =
          nl ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - data_) : size_;
      const std::size_t chars = stop - at;
      // A carriage return before the newline is the reader's to take away.
      if (chars > max_length_ || (nl && chars > 0 && data_[stop - 1] == '\r')) return false;
      visit(at, chars, cmp_.Prefix(data_ + at, chars + 2));
      at = stop + 1;
    }
    return true;
  }

  const std::uint8_t* data_;       // the input, a newline after its last byte
  std::size_t size_;               // bytes of input
  std::size_t max_length_;         // L: the most characters a line may hold
  const Comparator& cmp_;          // the compare rule
  unsigned threads_;               // threads that may work on the lines
  std::vector<ChunkScan> chunks_;  // the input in chunks of kScanChunk bytes
  std::size_t count_ = 0;          // lines in all
  std::uint64_t chars_ = 0;        // their characters
  std::unique_ptr<Entry[]> entries_;  // the lines with their prefixes, sorted at the end
  std::array<std::size_t, 257> bucket_{};  // bucket b of the entries is [bucket_[b], bucket_[b + 1])
};

}  // namespace

bool SortMappedLines(int fd, std::size_t max_length, RecordWriter& writer, LineEnds& line_ends,
                     const Comparator& cmp, const EngineConfig& config, const LineInput& input) {
  const Budget budget = PlanBudget(config);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t from = ::lseek(fd, 0, SEEK_CUR);
  if (from < 0 || from >= st.st_size) return false;
  const auto size = static_cast<std::uint64_t>(st.st_size - from);
  // A load accounts at least a byte for each byte of input: a larger input cannot fit.
  if (size >= budget.table_end - budget.need ||
      size >= std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  // A first line that ends with CR LF sets the output's line ends: the reader's to do.
  auto first_line_crlf = [](const std::uint8_t* data, std::size_t bytes) {
    const void* nl = std::memchr(data, '\n', bytes);
    return nl != nullptr && nl != data && static_cast<const std::uint8_t*>(nl)[-1] == '\r';
  };
  InputMapping mapping;
  InputCopy copy;
  const std::uint8_t* data = nullptr;
  if (input.map) {
    if (!mapping.Map(fd, from, static_cast<std::size_t>(size))) return false;
    data = mapping.Data();
    if (data[size - 1] != '\n' && !mapping.EndWithNewline()) return false;
    if (first_line_crlf(data, static_cast<std::size_t>(size))) return false;
    if (input.first_read) input.first_read();
  } else {
    if (!copy.Allocate(static_cast<std::size_t>(size))) return false;
    copy.ReadFirst(fd, from);
    if (first_line_crlf(copy.Data(), copy.FirstSize())) return false;
    if (input.first_read) input.first_read();
    copy.ReadRest(fd, from, config.threads);
    // A last line without its newline is given one, after the input's last byte.
    if (copy.Data()[size - 1] != '\n') copy.Data()[size] = '\n';
    data = copy.Data();
  }

  // The lines are paired with whole prefixes, or with half prefixes when the input and its
  // entries would otherwise take more than the sort buffer and kBeyondBuffer beside it (many
  // short lines) or the config asks for them; more even than that is left to the reader.
  const std::uint64_t allowed = std::uint64_t{budget.memory} + kBeyondBuffer;
  auto sort = [&](auto& lines) {
    if (!lines.Pair()) return false;
    if (config.input_done) config.input_done();
    line_ends.decided = true;
    line_ends.crlf = false;
    lines.SortAndWrite(writer, input.sorting);
    return true;
  };
  bool whole = false;  // the lines are sorted with whole prefixes
  {
    MappedLines<LineEntry> lines(data, static_cast<std::size_t>(size), max_length, cmp,
                                 config.threads);
    if (!lines.Scan()) return false;
    // The reader reads on while more than `need` bytes are free: at the end of the input then.
    const std::uint64_t accounted = lines.Accounted();
    if (accounted >= budget.table_end || budget.table_end - accounted <= budget.need) {
      return false;
    }
    const std::uint64_t count = lines.Count();
    if (size + count * sizeof(CompactLineEntry) > allowed) return false;
    whole = config.pairs == Pairs::Auto && size + count * sizeof(LineEntry) <= allowed;
    if (whole && !sort(lines)) return false;
  }
  if (!whole) {
    MappedLines<CompactLineEntry> lines(data, static_cast<std::size_t>(size), max_length, cmp,
                                        config.threads);
    if (!lines.Scan() || !sort(lines)) return false;
  }
  if (input.half_prefixes) *input.half_prefixes = !whole;
  ::lseek(fd, from + static_cast<off_t>(size), SEEK_SET);
  return true;
}

}  // namespace linord
