// "VRN layaway-pending" and "VRN set-aside-journal".
#include "vrn/shop/journal_commands.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/journal.h"
#include "vrninc/pending_layaway.h"
#include "vrn/shop/shop_text.h"

namespace vrn::shop {

namespace {

// The step a journal file names on its second line, fit to be shown; "" when it names none.
std::string StepOf(const std::string& path) {
  // lstat does not follow a symbolic link, so a link counts as no regular file. That, a directory
  // or a missing file gives "", and only a regular file is opened.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  std::string head = DiskFile::Open(path, DiskFile::Mode::kRead).ReadAt(0, 200);
  // The line break in front ties the match to the start of a line, and means a STEP on the very
  // first line is not found.
  size_t at = head.find("\r\nSTEP ");
  if (at == std::string::npos) return "";
  // Skips the 2 bytes of the line break and the 5 of "STEP ". In "X\r\nSTEP CLOSE\r\n" the match
  // is at 1, the name starts at 8 and its length is 13 - 8 = 5.
  at += 7;
  // When no line end follows within the 200 bytes read, find returns npos and the length is still
  // far past the end, so substr takes all that is left.
  std::string step = head.substr(at, head.find("\r\n", at) - at);
  for (char& c : step)
    if (c < 32 || c > 126) c = '?';
  return step;
}

}  // namespace

void TellPendingLayaways(ShopContext& ctx) {
  if (ctx.pending_told) return;
  // Set before the list is read, so a second call stays silent even if this one found nothing to
  // name.
  ctx.pending_told = true;
  for (const std::string& line : PendingLayawayLines()) ctx.err << "VRN: " << FromCp437(line) << "\n";
}

int LayawayPendingCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  if (!NeedShop(ctx)) return 1;
  if (args.size() == 2) {
    std::vector<PendingLayaway> list;
    {
      // The block ends the reading step before anything is printed; the list outlives it.
      ReadingStep step;
      list = ReadPendingLayaways();
    }
    if (list.empty()) {
      ctx.out << "No charge ticket is waiting for its layaway registration.\n";
      return 0;
    }
    ctx.out << "Charge tickets whose layaway registration was never made:\n";
    for (const PendingLayaway& p : list)
      ctx.out << "  ticket " << p.ticket << "  " << p.amount << "  sold " << p.date << "  "
              << FromCp437(p.client) << "\n";
    ctx.out << "Register one by manual entry (M) in the layaway program with its ticket number, or\n"
               "drop it with VRN layaway-pending --drop TICKET if it is not to be a layaway.\n";
    return 0;
  }
  if (args.size() != 4 || args[2] != "--drop") {
    ctx.err << "VRN layaway-pending: give nothing (the list) or --drop TICKET; nothing was changed\n";
    return 1;
  }
  const std::string& ticket = args[3];
  {
    ReadingStep reading;  // the pending entries as they are when the step is made, beside the counters
    // The argument is still unchecked here, so at most 12 characters of it go into the step's
    // name; the lookup below uses it whole.
    ChangeSet step("NO LAYAWAY FOR TICKET " + ticket.substr(0, 12));
    // The order matters: only text of digits and blanks reaches StagePendingRemoved. When any test
    // fails, the return leaves the step uncommitted.
    if (ticket.empty() || ticket.find_first_not_of("0123456789 ") != std::string::npos ||
        !StagePendingRemoved(step, ticket)) {
      ctx.err << "VRN layaway-pending: ticket \"" << ticket
              << "\" is not waiting for its layaway registration (VRN layaway-pending lists those "
                 "that are); nothing was changed\n";
      return 1;
    }
    step.Commit();
  }
  ctx.out << "Ticket " << ticket << " will not be registered as a layaway; it is no longer named.\n";
  return 0;
}

int SetAsideJournalCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  if (args.size() != 2) {
    ctx.err << "VRN set-aside-journal: takes no arguments; nothing was changed\n";
    return 1;
  }
  // Without a lock function a non-null placeholder takes its place, so only a lock that was
  // refused gives null below. The pointer lives until the return, which keeps the lock held across
  // the rename.
  std::shared_ptr<void> held = ctx.lock ? ctx.lock() : std::make_shared<int>(0);
  if (!held) {
    ctx.err << "VRN: "
            << (ctx.busy.empty() ? std::string("another program of the system is running in this "
                                               "directory; leave it first")
                                 : ctx.busy)
            << " (nothing was changed)\n";
    return 1;
  }
  // Read before the journal is set aside, because afterwards it is no longer under this name.
  const std::string step = StepOf(kJournalFile);
  const std::string kept = SetJournalAside();
  if (kept.empty()) {
    ctx.out << "There is no " << kJournalFile << " here; nothing was changed.\n";
    return 0;
  }
  ctx.out << "Set " << kJournalFile << " aside as " << kept << "; nothing more of "
          << (step.empty() ? std::string("it") : "its step (" + step + ")")
          << " will be applied.\nIf that step had begun, part of it may be in the shop's files: "
             "check what it changed\n(the ticket, the layaway or the close it names) before "
             "going on. " << kept << " may be deleted then.\n";
  return 0;
}

}  // namespace vrn::shop
