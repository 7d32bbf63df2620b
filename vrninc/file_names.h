// The names of the shop's files, each written here once: the programs open, replace, list, back
// up and name the shop's files through these. The names the platform layer keeps for itself (the
// crash journal "VRN.JNL", the lock "VRN.LCK", the ledger link "VRNLED.DAT" and the printer file
// "LPT1.PRN") stand beside the code that uses them there.
#pragma once

namespace vrn {

inline constexpr const char* kCompanyFile = "VRN.CMP";   // settings and totals, 456 text lines
inline constexpr const char* kColorFile = "VRN.CLR";     // the screen colours
inline constexpr const char* kFooterFile = "VRN.TKT";    // the ticket footer lines
inline constexpr const char* kReceiptFile = "VRN.RCP";   // the receipt printer's width (vrninc/receipt_width.h)
inline constexpr const char* kInventoryFile = "VRN.DAT"; // inventory records
inline constexpr const char* kIndexFile = "VRN.ISM";     // the stock-number index of "VRN.DAT"
inline constexpr const char* kClientFile = "VRN.CLI";    // client records
inline constexpr const char* kHistoryFile = "VRN.HST";   // the ticket history
inline constexpr const char* kLayawayEntriesFile = "LAYAWAY.DAT";  // layaway entries
inline constexpr const char* kLayawayTempFile = "LAYAWAY.TMP";     // opening entries not merged yet
inline constexpr const char* kLayawayClientsFile = "LAYAWAY.CLI";  // one record per layaway
// The new "LAYAWAY.DAT" while the layaway program's start-up merge builds it, and the pending
// entries the merge has taken.
inline constexpr const char* kLayawayMergedFile = "LAYAWAY.NEW";
inline constexpr const char* kLayawayTakenFile = "LAYAWAY.MRG";
// Charge tickets offered for layaway and not registered yet (vrninc/pending_layaway.h).
inline constexpr const char* kPendingLayawayFile = "LAYAWAY.PND";
// The cash drawer between closes: the float left in it and the last close's count
// (vrn/shop/cash_count.h).
inline constexpr const char* kCashCountFile = "VRN.CSH";
// The manager code, only as its salted slow hash, readable by the shop's owner alone; and the
// wrong codes typed in a row with the time the back office stays locked until
// (vrn/shop/manager_code.h).
inline constexpr const char* kManagerCodeFile = "VRN.MGR";
inline constexpr const char* kManagerLockFile = "VRN.MGL";
// The instruction files the layaway program's pager shows, in order.
inline constexpr const char* kInstructionsFile = "INSTRUCT.DOC";
inline constexpr const char* kLayawayInstructionsFile = "LAYAWAY.DOC";
// The layaway program as the shop folder holds it: the ticket program offers a charge ticket to
// the layaway file only when it is there.
inline constexpr const char* kLayawayProgramFile = "LAYAWAY.EXE";

}  // namespace vrn
