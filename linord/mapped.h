// The quick way in for a file of lines that fits in one load: the file is mapped, or read whole
// into memory of its own in large blocks on all processors; its lines are found and paired with
// their key prefixes on all processors, and they are sorted and written out where they lie, with
// no copy of each line into the sort buffer. A copy is the input as it was read: a program that
// writes the file during the sort changes nothing of what is written out. A mapping shows such
// writes, so a mapped run is checked by its caller once its output is written (the file is still
// the one mapped, as it was) and a file cut short under it takes a bus error. Only
// an input whose records, line ends and load the line reader would make the same is taken (the
// order is the compare rule's; lines equal under it keep no defined order, as in any sort); any
// other is left to the reader with nothing read or written.
#pragma once

#include <cstddef>
#include <functional>

#include "linord/compare.h"
#include "linord/engine.h"
#include "linord/records.h"

namespace linord {

inline constexpr std::size_t kScanChunk = std::size_t{4} << 20;  // input bytes one thread scans at a time

// How SortMappedLines takes its input, and what it tells a test of its way.
struct LineInput {
  // The file is mapped instead of copied: only when nothing of the run's output goes into the
  // file itself (standard output that is the input file takes a copy).
  bool map = false;
  std::function<void()> first_read;  // once the first block is read (mapped: the file mapped)
  std::function<void()> sorting;     // once, when part of the lines are in their final order
  bool* half_prefixes = nullptr;     // set, when given, to whether the lines were paired with
                                     // half their prefixes (many short lines, or asked so)
};

// Sorts the lines of the regular file open on fd, from its offset to its end, straight to
// the writer, when the line reader would have taken them as one load of the budget's sort
// buffer; the offset then stands at the end, as reading would have left it. Returns false,
// having moved the offset nowhere and written nothing, when fd is not a regular file or there
// is no memory for its copy (or it cannot be mapped), when a line ends with a carriage return
// and line feed or holds more than max_length characters, or when the lines are too many for
// one load. The config's input_done is called once the whole input is taken, before anything
// is written. Throws Abort like SortAll, and the read failure's Abort when a copied file cannot
// be read or holds fewer bytes than it did.
bool SortMappedLines(int fd, std::size_t max_length, RecordWriter& writer, LineEnds& line_ends,
                     const Comparator& cmp, const EngineConfig& config,
                     const LineInput& input = {});

}  // namespace linord
