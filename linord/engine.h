// The sort and merge engine of LINORD: loads as many records as the sort buffer holds (2 + N
// bytes and a 4-byte reference each), sorts their references, writes each load as a run file
// (or straight to the output when the whole input fits in one load), and merges the runs in
// passes through a heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "linord/compare.h"
#include "linord/records.h"
#include "linord/runs.h"

namespace linord {

// One merge pass as it ran: the runs merged and where they went.
struct MergePass {
  std::vector<unsigned> inputs;  // run numbers merged, in opening order
  unsigned output = 0;           // the run written, 0 for the program output
  bool operator==(const MergePass&) const = default;
};

// What a sort did, for tests and for the curious.
struct SortReport {
  bool direct = false;                     // the input fitted in one load: no run files
  bool mapped = false;                     // ... and was sorted where it lies in its file
  bool half_prefixes = false;              // ... its lines paired with half prefixes
  std::vector<std::size_t> run_records;    // records of each run written from a load, run 1 first
  std::size_t fan_in = 0;                  // F: runs one merge may take
  std::vector<MergePass> passes;           // the merge passes in order
  std::size_t last_pass_pieces = 0;        // pieces the last pass was merged in, 0: one thread
};

// How a load's references are sorted: paired with their records' cached key prefixes when
// there is room (Auto), with half prefixes, or bare. Tests ask for the last two.
enum class Pairs { Auto, Half, Bare };

struct EngineConfig {
  std::size_t buffer_length = 0;  // B: room one record needs
  std::uint64_t memory = 0;       // M: bytes of the sort buffer
  unsigned threads = 1;           // threads that may sort a load
  // Called, when set, once the whole input has been read and before anything is written to
  // the output: it may throw Abort (the input file changed while it was read) or make the
  // output ready.
  std::function<void()> input_done;
  Pairs pairs = Pairs::Auto;      // how the loads are sorted
};

// How the sort buffer is shared out, from M and B.
struct Budget {
  std::size_t memory = 0;     // M: bytes of the sort buffer
  std::size_t block = 0;      // bytes taken for it: M rounded up to whole 4-byte references
  std::size_t table_end = 0;  // end of the reference table (the end of the block)
  // A load reads the next record while more than this is free between the records and the
  // table: B + 6, and the bytes the block holds beyond M, so that the free space is counted
  // within M exactly.
  std::size_t need = 0;
  std::size_t fan_in = 0;     // F: runs one merge may take
};

// The budget of a sort; throws Abort when the buffer cannot hold one record.
Budget PlanBudget(const EngineConfig& config);

// Sorts the whole input to the output. Every failure throws Abort.
SortReport SortAll(RecordReader& reader, RecordWriter& writer, const Comparator& cmp,
                    RunStore& runs, const EngineConfig& config);

// The abort messages of the engine.
namespace msg {
inline constexpr const char* kBufferAllocation = "Buffer allocation error";
inline constexpr const char* kCreateMerge = "Unable to create merge file";
inline constexpr const char* kWriteMerge = "Error writing to merge file";
inline constexpr const char* kMergeMemory = "Insufficient memory for merge buffers";
inline constexpr const char* kMergeAllocation = "Merge buffer allocation error";
inline constexpr const char* kReadMerge = "I/O Error reading merge file";
inline constexpr const char* kWriteOutput = "Error writing output file";
inline constexpr const char* kOneRecord =
    "Sort buffer too small to hold one record -- nothing sorted";
inline constexpr const char* kOpenMerge = "Unable to open merge file";
inline constexpr const char* kTooFewFiles =
    "Too few files can be open at once to merge -- nothing sorted";
}  // namespace msg

}  // namespace linord
