// What every VRN command does first: the check for a shop in the current directory, and the
// single-program lock with the repair of an interrupted step and the clearing of a stopped
// restore's work files; and the settings written as one step of the journal.
#include "vrn/shop/shop.h"

#include <unistd.h>

#include <filesystem>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrn/shop/journal_commands.h"
#include "vrn/shop/settings.h"
#include "vrn/shop/shop_files.h"
#include "vrninc/file_names.h"
#include "vrninc/receipt_width.h"

namespace vrn::shop {

std::string CurrentDir() {
  std::string dir = CurrentDirectory();
  return dir.empty() ? std::string(".") : dir;
}

bool NeedShop(ShopContext& ctx) {
  if (IsShop()) return true;
  ctx.err << "VRN: " << CurrentDir()
          << " is not a shop (it has no " << kCompanyFile
          << "): run VRN init here first, or change to the shop's directory\n";
  return false;
}

// Every command that reads or writes the shop's files holds the lock while it runs, and first
// finishes or throws away a step that a stopped program left in the journal, saying so on the
// error stream, then removes the work files a stopped restore or init left. Empty when another
// program holds the lock or the journal cannot be applied.
std::shared_ptr<void> TakeLock(ShopContext& ctx) {
  std::shared_ptr<void> held = ctx.lock ? ctx.lock() : std::make_shared<int>(0);
  if (!held) {
    ctx.err << "VRN: "
            << (ctx.busy.empty() ? std::string("a command that needs the shop to itself is running in "
                                               "this directory; try again when it has ended")
                                 : ctx.busy)
            << " (nothing was changed)\n";
    return held;
  }
  try {
    std::string repaired = RecoverJournal();
    if (!repaired.empty()) ctx.err << "VRN: " << repaired << "\n";
    TellPendingLayaways(ctx);
  } catch (const JournalStuck& f) {
    // The programs' screens say the same line in capitals; the command itself changed nothing.
    ctx.err << "VRN: " << f.words << "; this command changed nothing\n";
    return nullptr;
  } catch (const Failure& f) {
    ctx.err << "VRN: the interrupted step kept in " << kJournalFile
            << " cannot be finished (" << f.what() << "); nothing was changed\n";
    return nullptr;
  }
  // Work files of a restore or an init that was stopped, never needed once the repair is done;
  // one that cannot be removed now is tried again by the next command.
  try {
    ClearRestoreLeftovers();
    RemoveLinkLeftover(kLayawayProgramFile);
  } catch (const Failure&) {
  }
  return held;
}

void WriteSettings(const SettingsOptions& o, CompanyTotals& t) {
  std::string color = ColorAnswerOf(o);
  ChangeSet step("CHANGE OF SETTINGS");
  if (!color.empty()) step.Replace(kColorFile, ColorFileText(color));
  if (const int width = ReceiptWidthOf(o)) step.Replace(kReceiptFile, ReceiptWidthFileText(width));
  StageCompanyTotals(step, t);
  step.Commit();
}

void ClearRestoreLeftovers() {
  if (PathExists(kJournalFile)) return;  // a restore's moves may still need the staged files
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(kRestoreStaging, ec);  // a link of that name is removed, never followed
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // rmdir removes a folder only when it is empty: one holding a shop's files is kept.
    std::error_code kind;
    if (name.rfind(kRestoreAsidePrefix, 0) == 0 && it->is_directory(kind) && !it->is_symlink(kind))
      ::rmdir(name.c_str());
  }
}

}  // namespace vrn::shop
