// The reference quicksort of LINORD, with a three-way partition so that runs of records equal
// to the pivot cost linear time, a depth limit that falls back to heap sort, and a parallel
// form that hands independent partitions to several threads. Partitions never overlap and each
// is sorted by the same steps whichever thread takes it, so the result does not depend on the
// number of threads or on the order in which they finish.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// Sorts [lo, hi) on up to `threads` threads (the caller's among them). Ranges above `grain`
// elements are partitioned and one side handed to the shared stack of work.
template <class T, class Cmp>
void ParallelQuicksort(T* lo, T* hi, const Cmp& cmp, unsigned threads,
                        std::size_t grain = 0) {
  const std::size_t n = static_cast<std::size_t>(hi - lo);
  if (grain == 0) grain = std::max<std::size_t>(16384, n / (static_cast<std::size_t>(threads) * 16));
  if (threads < 2 || n <= grain) {
    Quicksort(lo, hi, cmp);
    return;
  }
  struct Task {
    T* lo;      // first element
    T* hi;      // one past the last element
    int depth;  // partitions left before the heap-sort fallback
  };
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Task> stack{{lo, hi, DepthLimit(n)}};
  std::size_t unfinished = 1;  // tasks pushed and not yet done

  auto worker = [&]() {
    std::unique_lock<std::mutex> lock(mu);
    for (;;) {
      cv.wait(lock, [&] { return !stack.empty() || unfinished == 0; });
      if (stack.empty()) return;
      Task t = stack.back();
      stack.pop_back();
      lock.unlock();
      while (static_cast<std::size_t>(t.hi - t.lo) > grain && t.depth > 0) {
        auto [first, last] = Partition3(t.lo, t.hi, cmp);
        --t.depth;
        Task left{t.lo, first, t.depth};
        Task right{last, t.hi, t.depth};
        // Keep the larger side, share the smaller one.
        if (left.hi - left.lo > right.hi - right.lo) std::swap(left, right);
        t = right;
        if (left.hi - left.lo > 1) {
          lock.lock();
          stack.push_back(left);
          ++unfinished;
          lock.unlock();
          cv.notify_one();
        }
      }
      Quicksort(t.lo, t.hi, cmp, t.depth);
      lock.lock();
      if (--unfinished == 0) cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked: the work is shared by those there are
    }
  }
  worker();
  for (std::thread& th : pool) th.join();
}

}  // namespace linord
