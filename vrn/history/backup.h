// Backups of a shop: its files copied into one dated gzip-compressed tar archive, readable by
// tar, and put back from one. Writing happens beside the final name and is renamed into place
// only when complete; a restore first reads and unpacks the whole archive into a staging folder,
// so a truncated or damaged archive, or one holding anything but the shop's plain files, is
// refused before any file of the shop is touched. The caller holds the single-program lock.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace vrn::history {

// The shop's files a backup holds, when present: the settings and totals, colours, footer,
// inventory, index, clients, history, layaway files, the instruction pages and the cash drawer's
// float. Nothing else (lock, printer file, work files of a program, the layaway link, the
// manager code and its lock-out, which stay with the shop's folder and its owner) is ever
// archived or restored.
extern const std::vector<std::string> kBackupFiles;
// A file name that is one of those files of the shop (an export must never write over them).
bool IsShopFile(const std::string& path);

inline constexpr const char* kDefaultBackupDir = "../VRN-BACKUP";

// A refusal or failure of a backup or restore, with its message.
struct BackupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "VRN-YYYYMMDD-HHMMSS.tar.gz" for the clock's date and time; the nth backup of one second
// (n from 2) "VRN-YYYYMMDD-HHMMSS-n.tar.gz".
std::string ArchiveName(Clock& clock, int n = 1);

// Writes the archive of the current directory's shop files into dir (made when missing), under
// the first name of the second that no file there has. Returns the archive's path. An archive
// already there is never replaced. A shop whose files are not sound records is archived as it
// is, unsound (when given) set to why (see ArchiveContents), so that the caller can warn.
std::string WriteBackup(const std::string& dir, Clock& clock, std::string* unsound = nullptr);

// What reading an archive whole found.
struct ArchiveContents {
  struct Member {
    std::string name;  // one of kBackupFiles
    int64_t size = 0;  // bytes
  };
  std::vector<Member> members;
  // Why the files are not sound records, "" when they are: a VRN.CMP of other than its 456
  // lines, or a record file (VRN.DAT, VRN.ISM, VRN.CLI, the layaway files) whose length is no
  // whole number of its records. Such an archive is no backup that can be restored.
  std::string unsound;
};
// Reads the archive to its end: the compressed stream checked whole (its length and check sum),
// every member a plain file of kBackupFiles, named once, read to its last byte, VRN.CMP among
// them. Throws BackupError saying what is wrong; tells in unsound whether its files are sound
// records. With unpack_to given, each member is written into that folder too.
ArchiveContents ReadArchive(const std::string& path, const std::string& unpack_to = "");

// Puts the shop of the archive in place of the current directory's: the archive read whole into
// a staging folder and its files checked to be sound records, then, as one step of the crash journal, the present shop files moved into a
// dated folder "VRN-OLD-YYYYMMDD-HHMMSS" and the archive's files moved into place. Returns the
// dated folder's name. Throws BackupError (nothing changed) when the archive is refused or the
// step cannot begin; a Failure after the step's journal is complete leaves it to the next start.
std::string RestoreBackup(const std::string& path, Clock& clock);

// What a stopped restore leaves of its own (the staging folder, a dated folder left empty) is
// removed by shop::ClearRestoreLeftovers, which every command calls after its repair.

// The archives in dir ("VRN-*.tar.gz"), oldest first: by name, the backups of one second in the
// order they were made.
std::vector<std::string> ListArchives(const std::string& dir);

// Each archive of ListArchives read whole: when it was made (from its name), and whether it is
// a whole backup that can be restored, or why not. The command's list and the screen's.
struct ListedBackup {
  std::string name;  // "VRN-20240315-143005.tar.gz"
  std::string made;  // "03-15-2024 14:30:05"
  std::string path;  // in its folder
  size_t files = 0;
  int64_t bytes = 0;
  std::string damage;  // "" when whole
};
std::vector<ListedBackup> ListBackups(const std::string& dir);

// The folder a restore now would move the present files into ("VRN-OLD-YYYYMMDD-HHMMSS"; a
// later one of the same second takes "-2" and so on).
std::string AsideFolderName(Clock& clock);

}  // namespace vrn::history
