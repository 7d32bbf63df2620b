// The reference sorts of LINORD: a quicksort with a three-way partition so that runs of records
// equal to the pivot cost linear time and a depth limit that falls back to heap sort; a radix
// sort on a 64-bit key whose order agrees with the compare rule, most significant byte first,
// that leaves only ties of the whole key to the compare rule; and parallel forms of both that
// hand independent ranges to several threads. Partitions never overlap and each
// is sorted by the same steps whichever thread takes it, so the result does not depend on the
// number of threads or on the order in which they finish.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "linord/stop_signals.h"

namespace linord {

// Cmp is int(const T&, const T&): negative, zero or positive like the record compare rule.

// Partitions [lo, hi) (at least two elements) around the element in the middle. Afterwards
// [lo, first) compare less than the pivot, [first, last) equal to it, [last, hi) greater.
template <class T, class Cmp>
std::pair<T*, T*> Partition3(T* lo, T* hi, const Cmp& cmp) {
  const std::size_t n = static_cast<std::size_t>(hi - lo);
  std::swap(lo[0], lo[n / 2]);
  const T pivot = lo[0];
  // Equal elements gather at both ends while the scan runs: [lo, a) and (d, hi).
  T* a = lo + 1;
  T* b = lo + 1;
  T* c = hi - 1;
  T* d = hi - 1;
  for (;;) {
    int r;
    while (b <= c && (r = cmp(*b, pivot)) <= 0) {
      if (r == 0) std::swap(*a++, *b);
      ++b;
    }
    while (b <= c && (r = cmp(*c, pivot)) >= 0) {
      if (r == 0) std::swap(*c, *d--);
      --c;
    }
    if (b > c) break;
    std::swap(*b++, *c--);
  }
  // Now [a, b) is less and [b, d] greater; move the equal ends into the middle.
  std::size_t s = static_cast<std::size_t>(std::min(a - lo, b - a));
  std::swap_ranges(lo, lo + s, b - s);
  s = static_cast<std::size_t>(std::min(d - c, hi - 1 - d));
  std::swap_ranges(b, b + s, hi - s);
  return {lo + (b - a), hi - (d - c)};
}

template <class T, class Cmp>
void InsertionSort(T* lo, T* hi, const Cmp& cmp) {
  for (T* i = lo + 1; i < hi; ++i) {
    T t = *i;
    T* j = i;
    while (j > lo && cmp(t, j[-1]) < 0) {
      *j = j[-1];
      --j;
    }
    *j = t;
  }
}

template <class T, class Cmp>
void HeapSort(T* lo, T* hi, const Cmp& cmp) {
  auto less = [&cmp](const T& x, const T& y) { return cmp(x, y) < 0; };
  std::make_heap(lo, hi, less);
  std::sort_heap(lo, hi, less);
}

inline int DepthLimit(std::size_t n) {
  int d = 0;
  while (n > 1) {
    n >>= 1;
    ++d;
  }
  return 2 * d + 8;
}

constexpr std::ptrdiff_t kInsertionLimit = 12;  // ranges this short are sorted by insertion

// Sorts [lo, hi): the smaller side of each partition by recursion, the larger by the loop,
// so the recursion never goes deeper than the logarithm of the count.
template <class T, class Cmp>
void Quicksort(T* lo, T* hi, const Cmp& cmp, int depth) {
  while (hi - lo > kInsertionLimit) {
    if (depth-- <= 0) {
      HeapSort(lo, hi, cmp);
      return;
    }
    auto [first, last] = Partition3(lo, hi, cmp);
    if (first - lo < hi - last) {
      Quicksort(lo, first, cmp, depth);
      lo = last;
    } else {
      Quicksort(last, hi, cmp, depth);
      hi = first;
    }
  }
  if (hi - lo > 1) InsertionSort(lo, hi, cmp);
}

template <class T, class Cmp>
void Quicksort(T* lo, T* hi, const Cmp& cmp) {
  Quicksort(lo, hi, cmp, DepthLimit(static_cast<std::size_t>(hi - lo)));
}

// The merge heap, a table whose first element is its smallest: after the first element has
// changed, moves it down to its place among the `count` elements (the right child is taken
// only when the left is greater).
template <class T, class Cmp>
void SiftFirstDown(T* h, std::size_t count, const Cmp& cmp, std::size_t at = 0) {
  for (;;) {
    const std::size_t left = 2 * at + 1;
    if (left >= count) return;
    std::size_t child = left;
    if (left + 1 < count && cmp(h[left], h[left + 1]) > 0) child = left + 1;
    if (cmp(h[at], h[child]) <= 0) return;
    std::swap(h[at], h[child]);
    at = child;
  }
}

// The same with the runner-up kept: *runner_up is the place of the smaller of the first
// element's children (1 or 2), or 0 when it is not known (at first, and after the heap has
// lost an element). A first element no greater than the runner-up stays where it is at the
// cost of one comparison, so that a merge taking many records in a row from one run (runs in
// order, equal records) compares each with one head only.
template <class T, class Cmp>
void SiftFirstDownKnowing(T* h, std::size_t count, const Cmp& cmp, std::size_t* runner_up) {
  if (count < 2) return;
  std::size_t child = *runner_up;
  if (child == 0) child = count > 2 && cmp(h[1], h[2]) > 0 ? 2 : 1;
  if (cmp(h[0], h[child]) <= 0) {
    *runner_up = child;
    return;
  }
  *runner_up = 0;
  std::swap(h[0], h[child]);
  SiftFirstDown(h, count, cmp, child);
}

// Tasks in no order of their own: the last one shared is taken first.
struct LastSharedFirst {
  template <class Task>
  bool operator()(const Task&, const Task&) const { return false; }
  static constexpr bool kOrdered = false;
};

// Runs tasks, the first ones given, on up to `threads` threads (the caller's among them) until
// none is left. work(task, share) does one task and may hand further tasks to the others
// through share(task). The task taken next is the last one shared, or, when `before` orders
// tasks (kOrdered), the first of those waiting in its order.
template <class Task, class Work, class Before = LastSharedFirst>
void RunTasks(std::vector<Task> first, unsigned threads, const Work& work,
              const Before& before = Before{}) {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Task> stack = std::move(first);  // a heap with the next task on top when ordered
  std::size_t unfinished = stack.size();  // tasks handed out or waiting, not yet done
  if (unfinished == 0) return;
  // std::push_heap keeps the greatest on top: the task that comes first is the "greatest".
  auto later = [&before](const Task& a, const Task& b) { return before(b, a); };
  if constexpr (Before::kOrdered) std::make_heap(stack.begin(), stack.end(), later);

  auto share = [&](const Task& t) {
    {
      std::lock_guard<std::mutex> lock(mu);
      stack.push_back(t);
      if constexpr (Before::kOrdered) std::push_heap(stack.begin(), stack.end(), later);
      ++unfinished;
    }
    cv.notify_one();
  };
  auto worker = [&]() {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      cv.wait(lock, [&] { return !stack.empty() || unfinished == 0; });
      if (stack.empty()) return;
      if constexpr (Before::kOrdered) std::pop_heap(stack.begin(), stack.end(), later);
      Task t = stack.back();
      stack.pop_back();
      lock.unlock();
      work(t, share);
      lock.lock();
      if (--unfinished == 0) cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  {
    StopSignalsHeld held;  // the helpers never take a stop signal
    for (unsigned i = 1; i < threads; ++i) {
      try {
        pool.emplace_back(worker);
      } catch (const std::system_error&) {
        break;  // fewer threads than asked: the work is shared by those there are
      }
    }
  }
  worker();
  for (std::thread& th : pool) th.join();
}

// Calls fn(i) for every i from 0 up to count on up to `threads` threads.
template <class Fn>
void ParallelFor(std::size_t count, unsigned threads, const Fn& fn) {
  if (count == 0) return;
  struct Task {
    std::size_t lo;  // first index
    std::size_t hi;  // one past the last
  };
  RunTasks(std::vector<Task>{{0, count}}, threads, [&](Task t, const auto& share) {
    while (t.hi - t.lo > 1) {
      const std::size_t mid = t.lo + (t.hi - t.lo) / 2;
      share(Task{mid, t.hi});
      t.hi = mid;
    }
    fn(t.lo);
  });
}

// Sorts [lo, hi) on up to `threads` threads. Ranges above `grain` elements are partitioned
// and the smaller side handed to the others.
template <class T, class Cmp>
void ParallelQuicksort(T* lo, T* hi, const Cmp& cmp, unsigned threads, std::size_t grain = 0) {
  const std::size_t n = static_cast<std::size_t>(hi - lo);
  if (grain == 0)
    grain = std::max<std::size_t>(16384, n / (static_cast<std::size_t>(threads) * 16));
  if (threads < 2 || n <= grain) {
    Quicksort(lo, hi, cmp);
    return;
  }
  struct Task {
    T* lo;      // first element
    T* hi;      // one past the last element
    int depth;  // partitions left before the heap-sort fallback
  };
  RunTasks(std::vector<Task>{{lo, hi, DepthLimit(n)}}, threads, [&](Task t, const auto& share) {
    while (static_cast<std::size_t>(t.hi - t.lo) > grain && t.depth > 0) {
      auto [first, last] = Partition3(t.lo, t.hi, cmp);
      --t.depth;
      Task left{t.lo, first, t.depth};
      Task right{last, t.hi, t.depth};
      // Keep the larger side, share the smaller one.
      if (left.hi - left.lo > right.hi - right.lo) std::swap(left, right);
      t = right;
      if (left.hi - left.lo > 1) share(left);
    }
    Quicksort(t.lo, t.hi, cmp, t.depth);
  });
}

// Elements with a 64-bit key whose order agrees with cmp: when two keys differ, the smaller
// key's element sorts first (KeyOf is std::uint64_t(const T&)).

// One step of the radix sort: puts [lo, hi) in order of the key's byte `byte` (7 the most
// significant) in place, by counting and cycling elements into their buckets; end[b] receives
// the end of bucket b. Returns false, moving nothing, when every element has the same byte.
template <class T, class KeyOf>
bool RadixSplit(T* lo, T* hi, int byte, const KeyOf& key, T** end) {
  const int shift = 8 * byte;
  std::size_t count[256] = {};
  for (T* p = lo; p < hi; ++p) ++count[(key(*p) >> shift) & 0xFF];
  const auto n = static_cast<std::size_t>(hi - lo);
  T* head[256];
  T* at = lo;
  for (int b = 0; b < 256; ++b) {
    if (count[b] == n) return false;
    head[b] = at;
    at += count[b];
    end[b] = at;
  }
  for (int b = 0; b < 256; ++b) {
    while (head[b] < end[b]) {
      T v = *head[b];
      int d = static_cast<int>((key(v) >> shift) & 0xFF);
      while (d != b) {
        std::swap(v, *head[d]++);
        d = static_cast<int>((key(v) >> shift) & 0xFF);
      }
      *head[b]++ = v;
    }
  }
  return true;
}

constexpr std::ptrdiff_t kRadixSmall = 48;  // ranges this short are sorted by insertion

// Puts [lo, hi) in order when it already is in order, or in the reverse order (equal elements
// anywhere): true then. Stops at the first pair that shows neither, false; so a range in no
// order costs a compare or two.
template <class T, class Cmp>
bool SortedAlready(T* lo, T* hi, const Cmp& cmp) {
  if (hi - lo < 2) return true;
  T* p = lo;
  while (p + 1 < hi && cmp(p[0], p[1]) == 0) ++p;
  if (p + 1 >= hi) return true;  // all equal
  if (cmp(p[0], p[1]) < 0) {
    for (++p; p + 1 < hi; ++p) {
      if (cmp(p[0], p[1]) > 0) return false;
    }
    return true;
  }
  for (++p; p + 1 < hi; ++p) {
    if (cmp(p[0], p[1]) < 0) return false;
  }
  std::reverse(lo, hi);
  return true;
}

// SortedAlready on up to `threads` threads for a large range: each thread looks at a stretch
// of it (and the pair across its end) for a pair out of order and out of reverse order, and
// all stop once one stretch has shown both. A range in no order still costs a few compares a
// stretch; a range in order (all alike, say) is looked at as a whole in a fraction of the time.
template <class T, class Cmp>
bool ParallelSortedAlready(T* lo, T* hi, const Cmp& cmp, unsigned threads) {
  constexpr std::size_t kMinStretch = std::size_t{1} << 15;  // elements a thread looks at
  constexpr std::size_t kLookEvery = 1024;  // elements between looks at the others' findings
  const auto n = static_cast<std::size_t>(hi - lo);
  const std::size_t stretches = std::min<std::size_t>(threads, n / kMinStretch);
  if (threads < 2 || stretches < 2) return SortedAlready(lo, hi, cmp);
  std::atomic<bool> up{true};    // no pair seen out of order
  std::atomic<bool> down{true};  // no pair seen out of reverse order
  ParallelFor(stretches, threads, [&](std::size_t c) {
    T* from = lo + c * n / stretches;
    T* to = std::min(hi, lo + (c + 1) * n / stretches + 1);  // with the pair across the end
    bool my_up = true;
    bool my_down = true;
    for (T* p = from; p + 1 < to;) {
      T* stop = p + std::min<std::size_t>(kLookEvery, static_cast<std::size_t>(to - p - 1));
      for (; p < stop; ++p) {
        const int d = cmp(p[0], p[1]);
        if (d > 0) my_up = false;
        if (d < 0) my_down = false;
      }
      if (!my_up) up.store(false, std::memory_order_relaxed);
      if (!my_down) down.store(false, std::memory_order_relaxed);
      if (!up.load(std::memory_order_relaxed) && !down.load(std::memory_order_relaxed)) return;
    }
  });
  if (up.load()) return true;
  if (!down.load()) return false;
  std::reverse(lo, hi);
  return true;
}

// The highest key byte, from `byte` down, in which elements of [lo, hi) differ; -1 when their
// keys are equal. One pass, where trying the bytes one by one would take one each.
template <class T, class KeyOf>
int FirstDifferingByte(T* lo, T* hi, int byte, const KeyOf& key) {
  if (byte < 0) return byte;
  const std::uint64_t first = key(*lo);
  std::uint64_t differ = 0;
  for (T* p = lo + 1; p < hi; ++p) differ |= key(*p) ^ first;
  if (differ == 0) return -1;
  return std::min(byte, (63 - __builtin_clzll(differ)) / 8);
}

// Gives a radix sort more key where its keys run out: deepen(lo, hi, level) is called for a
// range whose elements all hold the same key of that level, and either gives each element the
// key of level + 1 (whose order agrees with cmp among elements equal up to level) and returns
// true, or returns false, changing nothing, when no later key can tell them apart.
struct NoDeeperKey {
  template <class T>
  bool operator()(T*, T*, int) const { return false; }
};

// Calls give(e) for every element of [lo, hi): a deepen step's new keys, on several threads
// when the range is large. fetch(e) is called some elements ahead of give(e), to ask for what
// give will read.
template <class T, class Give, class Fetch>
void DeepenInParts(T* lo, T* hi, unsigned threads, const Give& give, const Fetch& fetch) {
  constexpr std::size_t kPart = std::size_t{1} << 16;  // elements one thread takes at a time
  constexpr std::ptrdiff_t kAhead = 16;                // elements fetched ahead
  auto part = [&](T* from, T* to) {
    for (T* p = from; p < to; ++p) {
      if (to - p > kAhead) fetch(p[kAhead]);
      give(*p);
    }
  };
  const auto n = static_cast<std::size_t>(hi - lo);
  if (threads < 2 || n < 4 * kPart) {
    part(lo, hi);
    return;
  }
  ParallelFor((n + kPart - 1) / kPart, threads, [&](std::size_t c) {
    part(lo + c * kPart, lo + std::min(n, (c + 1) * kPart));
  });
}

// Sorts [lo, hi), whose keys of `level` agree above byte `byte`, by the key's bytes from
// `byte` down, then by deeper keys, then by cmp among elements of equal keys. A range already
// in order, or in reverse order, is taken as it stands.
template <class T, class KeyOf, class Cmp, class Deepen = NoDeeperKey>
void RadixSort(T* lo, T* hi, int byte, const KeyOf& key, const Cmp& cmp,
               const Deepen& deepen = Deepen{}, int level = 0) {
  if (SortedAlready(lo, hi, cmp)) return;
  for (;;) {
    if (hi - lo <= kRadixSmall) {
      if (hi - lo < 2) return;
      // Keys all alike: the next bytes of the key tell the elements apart for less than
      // comparing them whole, over and over, from the first byte.
      if (FirstDifferingByte(lo, hi, 7, key) >= 0 || !deepen(lo, hi, level)) {
        InsertionSort(lo, hi, cmp);
        return;
      }
      ++level;
      byte = 7;
      continue;
    }
    if (byte < 0) {
      if (deepen(lo, hi, level)) {  // the next bytes of the key, from their top byte
        ++level;
        byte = 7;
        continue;
      }
      Quicksort(lo, hi, cmp);  // the keys are equal: the compare rule decides
      return;
    }
    T* end[256];
    if (RadixSplit(lo, hi, byte, key, end)) {
      T* from = lo;
      for (int b = 0; b < 256; ++b) {
        RadixSort(from, end[b], byte - 1, key, cmp, deepen, level);
        from = end[b];
      }
      return;
    }
    byte = FirstDifferingByte(lo, hi, byte - 1, key);  // every element has this byte
  }
}

// A range for the parallel radix sort: its elements' keys of `level` agree above byte `byte`.
template <class T>
struct RadixRange {
  T* lo;          // first element
  T* hi;          // one past the last element
  int byte;       // the key byte to sort on next
  int level = 0;  // the key the elements hold: 0 the first, each deeper one the next bytes
  bool looked = false;  // already looked at for an order of its own
};

// Radix tasks by where they lie: the first one first.
struct LowestFirst {
  template <class T>
  bool operator()(const RadixRange<T>& a, const RadixRange<T>& b) const {
    return a.lo < b.lo;
  }
  static constexpr bool kOrdered = true;
};

// What the parallel radix sort tells of a part of the input once it is in its final order.
struct NothingToTell {
  template <class T>
  void operator()(T*, T*) const {}
};

// The radix sort of several ranges on up to `threads` threads: ranges above `grain` elements
// are split by one byte (by deeper keys, through deepen, once their keys are spent) and their
// buckets handed out. done(lo, hi) is called, on any of the
// threads, for every part of the ranges once it is in order, each element in exactly one part.
// The lowest part waiting is always taken first, so that parts tend to be done from the first.
template <class T, class KeyOf, class Cmp, class Done = NothingToTell,
          class Deepen = NoDeeperKey>
void ParallelRadixSort(std::vector<RadixRange<T>> ranges, std::size_t total, const KeyOf& key,
                       const Cmp& cmp, unsigned threads, const Done& done = Done{},
                       const Deepen& deepen = Deepen{}) {
  if (threads < 2 || total <= 16384) {
    for (const RadixRange<T>& r : ranges) {
      RadixSort(r.lo, r.hi, r.byte, key, cmp, deepen, r.level);
      done(r.lo, r.hi);
    }
    return;
  }
  const std::size_t grain =
      std::max<std::size_t>(16384, total / (static_cast<std::size_t>(threads) * 8));
  // A range as large as a good part of the load (all of it, when its records share their first
  // key byte) is looked at for an order of its own by all threads at once, not by one.
  std::vector<RadixRange<T>> left;
  for (RadixRange<T>& r : ranges) {
    if (static_cast<std::size_t>(r.hi - r.lo) > total / 4 && r.hi - r.lo > 2 * kRadixSmall) {
      if (ParallelSortedAlready(r.lo, r.hi, cmp, threads)) {
        done(r.lo, r.hi);
        continue;
      }
      r.looked = true;
    }
    left.push_back(r);
  }
  if (left.empty()) return;
  RunTasks(std::move(left), threads, [&](RadixRange<T> t, const auto& share) {
    bool first = !t.looked;  // the range as handed out: looked at for an order of its own
    while (static_cast<std::size_t>(t.hi - t.lo) > grain) {
      if (first && SortedAlready(t.lo, t.hi, cmp)) {
        done(t.lo, t.hi);
        return;
      }
      first = false;
      if (t.byte < 0) {
        if (!deepen(t.lo, t.hi, t.level)) break;
        ++t.level;
        t.byte = 7;
        continue;
      }
      T* end[256];
      if (!RadixSplit(t.lo, t.hi, t.byte, key, end)) {
        t.byte = FirstDifferingByte(t.lo, t.hi, t.byte - 1, key);
        continue;
      }
      T* from = t.lo;
      for (int b = 0; b < 256; ++b) {
        if (end[b] - from > 1) {
          share(RadixRange<T>{from, end[b], t.byte - 1, t.level});
        } else if (end[b] - from == 1) {
          done(from, end[b]);
        }
        from = end[b];
      }
      return;
    }
    RadixSort(t.lo, t.hi, t.byte, key, cmp, deepen, t.level);
    done(t.lo, t.hi);
  }, LowestFirst{});  // the part of the ranges that comes first is taken first
}

}  // namespace linord
