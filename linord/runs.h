// Run files of LINORD: "1.SRT", "2.SRT", ... each holding the stored records of one sorted load
// or one merge pass. Runs in one folder never share a file: the run that holds the folder's lock
// (flock on the folder itself) uses the names in the folder; a run that finds the lock held puts
// its run files in a private folder of its own ("LINORD.xxxxxx", locked the same way) and removes
// it at the end. Files and private folders left by a killed run are removed by the next run that
// takes the lock. The engine reaches run files only through RunStore, so that a test can put a
// store in between that fails where it is told to.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "linord/records.h"
#include "linord/stop_signals.h"

namespace linord {

// A run file open for writing.
class RunSink : public ByteSink {
 public:
  // Closes the file; false when data may not have reached it.
  virtual bool Close() = 0;
};

// A run file open for reading (ByteSource::Read), or by position from several threads at once.
class RunSource : public ByteSource {
 public:
  // Reads up to max bytes from byte `offset` of the file, leaving where Read goes on from as it
  // was: the count read, 0 past the end, negative on a failure.
  virtual long ReadAt(void* into, std::size_t max, std::uint64_t offset) = 0;
};

class RunStore {
 public:
  virtual ~RunStore() = default;
  // Creates the run file; nullptr when it cannot be created. Throws Abort when a file planted
  // under the name (a symbolic link) makes it unsafe to go on.
  virtual std::unique_ptr<RunSink> Create(unsigned run) = 0;
  // Opens the run file for reading; nullptr when it cannot, with the reason in *error (errno).
  virtual std::unique_ptr<RunSource> Open(unsigned run, int* error) = 0;
  // Deletes the run file.
  virtual void Remove(unsigned run) = 0;
};

// The name of a run file: the run number in decimal, then ".SRT".
std::string RunFileName(unsigned run);

// Identity of a file, to keep run files off the program's own input and output.
struct FileId {
  dev_t device = 0;  // st_dev
  ino_t inode = 0;   // st_ino
};

// How a file was made by CreateFresh.
enum class Fresh {
  Created,    // a new file of ours, open for writing
  Symlink,    // a symbolic link stands under the name: refused, nothing touched
  Protected,  // the name is one of the protected files (the program's input or output)
  Failed,     // it could not be created (errno tells why)
};

// Creates the file `name` in the folder `dir` (a descriptor, or AT_FDCWD) with O_CREAT | O_EXCL |
// O_NOFOLLOW, after removing a stale regular file of that name that is none of `protect`.
// *fd receives the open descriptor when the result is Created.
Fresh CreateFresh(int dir, const char* name, const std::vector<FileId>& protect, int* fd);

// Run files in a folder (the current one by default). The folder's lock is claimed when the
// first run file is created, so that a sort in memory never touches the folder.
class FileRunStore : public RunStore {
 public:
  // protect: files that must never be removed or emptied by a run file of the same name (the
  // input and the output of the program). folder: where run files go ("" the current one).
  explicit FileRunStore(std::vector<FileId> protect = {}, std::string folder = "");
  // Removes the run files still there and the private folder, and releases the lock.
  ~FileRunStore() override;
  FileRunStore(const FileRunStore&) = delete;
  FileRunStore& operator=(const FileRunStore&) = delete;

  std::unique_ptr<RunSink> Create(unsigned run) override;
  std::unique_ptr<RunSource> Open(unsigned run, int* error) override;
  void Remove(unsigned run) override;

  // Deletes every run file this store made that is still there, and its private folder.
  void RemoveAll();

  // The private folder the run files went to (relative to the folder given), empty when they
  // use the folder itself or none was created yet.
  const std::string& PrivateFolder() const { return private_name_; }

 private:
  bool Claim();  // takes the lock or makes the private folder; false when neither can be done
  // Makes and locks a private folder in folder; false when none can be made there.
  bool MakePrivateFolder(const std::string& folder);
  void PublishForSignals();  // tells the signal handler where this store's run files are

  std::vector<FileId> protect_;  // files a run file may not be
  std::string folder_;           // the folder given, "" for the current one
  int folder_fd_ = -1;           // that folder, open (and flock-held when lock_held_)
  bool lock_held_ = false;       // this run uses the run-file names of the folder itself
  int runs_fd_ = -1;             // where the run files go: folder_fd_ or the private folder
  std::string private_name_;     // the private folder's name, "" when none
  bool claimed_ = false;         // Claim has been tried
  std::set<unsigned> created_;   // run numbers created and not yet deleted
};

// Removes the run files and private folder of the store that created run files in this process,
// using only calls that are safe in a signal handler.
void RemoveRunFilesOnSignal();

}  // namespace linord
