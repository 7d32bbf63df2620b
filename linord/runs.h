// Run files of LINORD: "1.SRT", "2.SRT", ... in the current directory, each holding the stored
// records of one sorted load or one merge pass. The engine reaches them only through RunStore,
// so that a test can put a store in between that fails where it is told to.
#pragma once

#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "linord/records.h"

namespace linord {

// A run file open for writing.
class RunSink : public ByteSink {
 public:
  // Closes the file; false when data may not have reached it.
  virtual bool Close() = 0;
};

// A run file open for reading (ByteSource::read).
class RunSource : public ByteSource {};

class RunStore {
 public:
  virtual ~RunStore() = default;
  // Creates (or empties) the run file; nullptr when it cannot be created.
  virtual std::unique_ptr<RunSink> Create(unsigned run) = 0;
  // Opens the run file for reading; nullptr when it cannot, with the reason in *error (errno).
  virtual std::unique_ptr<RunSource> Open(unsigned run, int* error) = 0;
  // Deletes the run file.
  virtual void Remove(unsigned run) = 0;
};

// The highest run number a FileRunStore in the current directory has created in this process
// (0 before the first), so that a signal handler can remove run files without locking.
unsigned HighestRunCreated();

// The name of a run file: the run number in decimal, then ".SRT".
std::string RunFileName(unsigned run);

// Identity of a file, to keep run files off the program's own input and output.
struct FileId {
  dev_t device = 0;  // st_dev
  ino_t inode = 0;   // st_ino
};

// Run files in a directory (the current one by default).
class FileRunStore : public RunStore {
 public:
  // protect: files that must never be emptied by a run file of the same name (the input
  // and the output of the program).
  explicit FileRunStore(std::vector<FileId> protect = {}, std::string directory = "");
  ~FileRunStore() override;

  std::unique_ptr<RunSink> Create(unsigned run) override;
  std::unique_ptr<RunSource> Open(unsigned run, int* error) override;
  void Remove(unsigned run) override;

  // Deletes every run file this store made that is still there (after a failure).
  void RemoveAll();

 private:
  std::string Path(unsigned run) const;

  std::vector<FileId> protect_;  // files a run file may not be
  std::string directory_;        // where run files go; empty for the current directory
  std::set<unsigned> created_;   // run numbers created and not yet deleted
};

}  // namespace linord
