// The VRN commands over the history and the shop's files: "history" (find and reprint tickets),
// "export-history" (the sales journal as CSV), "backup" and "restore". The command table of VRN
// hands them their command line and tells a failure of a file or a device (OutputFailed too);
// each returns its exit code (0 done, 1 failed, with a message saying why).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::history {

int HistoryCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);
int ExportHistoryCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);
// The checks and messages the exports share (export-items, export-clients, export-history).
// CheckOutputName: false, with the message, when file ("" standard output) is one of the shop's
// own files or no file an export may write (a symbolic link, a directory, ...).
bool CheckOutputName(const std::string& cmd, const std::string& file, shop::ShopContext& ctx);

int BackupCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);
int RestoreCommand(const std::vector<std::string>& args, shop::ShopContext& ctx);

// The "--backup [DIR]" of the closes, taken out of args from position first on: true when it was
// there (dir is then its folder, the default one when none was named).
bool TakeBackupOption(std::vector<std::string>& args, size_t first, std::string& dir);
// After a backup (of "VRN backup" or a close's --backup): a note on the error stream when the
// shop's files were archived unsound (WriteBackup's unsound), so the archive cannot be restored.
void WarnUnsoundBackup(const std::string& command, const std::string& unsound, shop::ShopContext& ctx);

}  // namespace vrn::history
