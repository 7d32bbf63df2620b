// The VRN commands about the crash journal and the layaway registrations it keeps track of:
// the charge tickets whose registration was never made ("VRN layaway-pending"), and setting
// aside a journal the repair cannot finish ("VRN set-aside-journal").
#pragma once

#include <string>
#include <vector>

#include "vrn/shop/shop.h"

namespace vrn::shop {

// Names the charge tickets waiting for their layaway registration on ctx.err, once per command
// run (ctx.pending_told).
void TellPendingLayaways(ShopContext& ctx);

// "VRN layaway-pending": lists them; "--drop TICKET": that ticket will not be registered, and
// is no longer named. Returns the exit code.
int LayawayPendingCommand(const std::vector<std::string>& args, ShopContext& ctx);

// "VRN set-aside-journal": under the lock, without repairing, renames whatever is at VRN.JNL to
// VRN.JNL.KEPT (or .KEPT2, ...) and says which step it held. Returns the exit code.
int SetAsideJournalCommand(const std::vector<std::string>& args, ShopContext& ctx);

}  // namespace vrn::shop
