// Plain file access for the data files: positioned reads and writes, sizes, rename and remove,
// and where the files outside the data directory are.
// Every call goes through one place that a test can arm to fail on its Nth call of a kind, so
// that each failure path of the programs can be driven on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace vrn {

enum class FileOp { kOpen, kRead, kWrite, kSync, kRename, kRemove, kMakeDir };

// Test hooks.
//
// Arm: the nth call (1-based, counted from arming) of operation op fails with kind; disarmed
// after it fires. ArmCrash: the nth file call of any kind throws Killed, as if the program had been
// killed there (a write that is killed writes the first half of its bytes, a torn write), and so
// does every file call after it; Killed is no Failure, so no handler of the programs takes it and
// it ends the program's run. The files are left as a killed program leaves them. Disarm() turns every pending
// failure off. Fired() tells whether an armed failure has fired since the last arming.
//
// Outside the test suite the same place kills the real program: with VRN_TEST_KILL_AT_WRITE=N in
// the environment the program sends itself SIGKILL at its Nth write (after writing the first half
// of that write's bytes); with VRN_TEST_KILL_PATH=TEXT as well, only writes to paths containing
// TEXT are counted. The end-to-end tests use it to kill a step at a chosen write.
namespace faults {
struct Killed {
  std::string where;  // the file of the call the program was stopped at
};
void Arm(FileOp op, int nth, FailureKind kind);
// Every call of op fails with kind until Disarm: a disk that stays full, a file that stays
// read-only.
void ArmEvery(FileOp op, FailureKind kind);
void ArmCrash(int nth);
// The nth file call of any kind fails once with kind (a transient failure: the program goes on).
void ArmAnyCall(int nth, FailureKind kind);
void Disarm();
bool Fired();
// Called by every file operation: throws when an armed failure is due.
void Check(FileOp op, const std::string& what);
}  // namespace faults

// An open file. Moves, does not copy. Closed by Close or by the destructor.
class DiskFile {
 public:
  DiskFile() = default;
  DiskFile(DiskFile&& o) noexcept;
  DiskFile& operator=(DiskFile&& o) noexcept;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;
  ~DiskFile();

  enum class Mode {
    kReadWriteCreate,  // record files: read and write, created empty when missing
    kRead,             // text files read whole; missing is kFileNotFound
    kCreateTruncate,   // a new file replacing any old content
    kAppend,           // text files that grow (history, printer file)
    kWriteDirect,      // a FIFO or device written as it is: never created, cut or followed as a link;
                       // a FIFO nobody reads is refused at once
    kReadWriteNoFollow,  // as kReadWriteCreate, but a symbolic link at path is refused, never followed
    kCreateNew,        // a new file where nothing is yet (O_EXCL): no link followed, nothing replaced
    kCreateNewPrivate,  // as kCreateNew, readable and writable by its owner only
  };
  static DiskFile Open(const std::string& path, Mode mode);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  int64_t Size() const;
  // Reads up to len bytes at offset; returns the bytes read (short at the end of the file).
  std::string ReadAt(int64_t offset, size_t len) const;
  void WriteAt(int64_t offset, std::string_view bytes);
  void Append(std::string_view bytes);
  // Flushes the bytes and the length to the disk (not the file's times).
  void Sync();
  // Cuts or extends the file to size bytes.
  void Truncate(int64_t size);
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
};

bool FileExists(const std::string& path);  // a regular file (or a link to one) is there
// The file opens for reading (through the fault points, as every open does).
bool FileOpensForReading(const std::string& path);
// Anything is there under the name: a file, a directory, a link (one that leads nowhere too).
bool PathExists(const std::string& path);
// Both names are there and name one file (the same device and inode: a link or another spelling).
bool SameFile(const std::string& a, const std::string& b);
// A program file the user may run is there.
bool IsExecutable(const std::string& path);
// Reads a whole file; throws kFileNotFound when it is missing.
std::string ReadWholeFile(const std::string& path);
// Reads a text file as its lines, each without its carriage return and line feed (a bare line
// feed ends a line too; a last line without one counts); throws kFileNotFound when it is missing.
std::vector<std::string> ReadTextLines(const std::string& path);
// Writes a file beside the old one, flushes it to the disk and renames it into place, so an
// interruption leaves either the old file or the new one whole.
void ReplaceFileAtomically(const std::string& path, std::string_view content);
// A file a command writes for the user, named on its command line (an export). A regular file,
// or a name where nothing is yet, is written beside itself under the name PATH.NEW and renamed
// into place by Commit, so it holds either what it held or the whole new text; a FIFO or a
// character device (a pipe to another program, /dev/null, a terminal) is written directly, as
// standard output would be, and is never replaced. Anything else under the name is refused
// (OutputRefusal says why): a symbolic link (its target would be replaced or written through),
// a directory, a block device (a disk), a socket. Every call passes the file fault points.
class OutputFile {
 public:
  // Opens it; throws Failure kBadFileName for a name OutputRefusal refuses, or the failure of
  // the open.
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // not committed: the work file is removed, the named file left as it was
  void Append(std::string_view bytes);
  // Everything appended is in place under the file's name.
  void Commit();
  bool Direct() const { return direct_; }  // a FIFO or device, written as it goes

 private:
  std::string path_;     // the name given
  DiskFile file_;        // the work file PATH.NEW, or the FIFO or device itself
  bool direct_ = false;
  bool done_ = false;    // committed
};
// "" when path may be written by OutputFile, else what is under the name ("a symbolic link",
// "a directory", "a block device (a disk)", "a socket").
std::string OutputRefusal(const std::string& path);
// Flushes and closes the program's standard output; 0, or the errno value of the write or close
// that failed (a full disk, a closed pipe, an output error), so that a command whose output was
// lost does not end as if it had been written.
int CloseStandardOutput();
void RenameFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);  // a missing file is not a failure
// Renames from to to only when from is there and nothing is at to yet (renameat2 with
// RENAME_NOREPLACE, or a link and an unlink where the file system has no such rename), so it can
// be made again after a stop at any point: a move stopped between the link and the unlink is
// finished. Returns false when nothing was moved: from is missing, or to is there already.
bool MoveFileNoReplace(const std::string& from, const std::string& to);
// Makes the directory path, whose parent is there; false when anything is there under the name
// already (nothing is made then).
bool MakeDirectory(const std::string& path);
// Makes the directory path with any missing parents; nothing when it is a directory already.
// Throws the failure when one cannot be made (a file in the way included).
void MakeDirectories(const std::string& path);
// Flushes a directory's entries (a file made, renamed or removed in it) to the disk.
void SyncDirectory(const std::string& dir);
// The directory part of a path ("." for a bare file name).
std::string DirectoryOf(const std::string& path);

// Makes path a symbolic link to target (which need not exist yet), replacing what was there: the
// link is made under a temporary name and renamed into place.
void ReplaceWithLink(const std::string& path, const std::string& target);
// Removes the temporary link a ReplaceWithLink of path left beside it when it was stopped before
// its rename (a symbolic link of that name only; anything else there is left alone).
void RemoveLinkLeftover(const std::string& path);

// The current directory (the data directory of a program); empty when it cannot be told.
std::string CurrentDirectory();
// Makes a directory with any missing parents and makes it the current directory; false when
// either cannot be done.
bool EnterDirectory(const std::string& path);

// Where the outside ledger program keeps its link file "VRNLED.DAT": in the directory named by
// the setting VRN_LEDGER, or in the sibling directory ../LEDGER when that is unset or empty.
std::string LedgerPath();

}  // namespace vrn
