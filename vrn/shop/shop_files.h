// The files of a shop as the set-up commands write them (each command's files go in place in one
// step of the crash journal, platform/journal.h). Record files are laid out by the record types
// of vrninc.
#pragma once

#include <string>
#include <vector>

#include "vrninc/records.h"

namespace vrn::shop {

// The files "VRN init" makes (besides the "LAYAWAY.EXE" link), in the order it writes them.
extern const std::vector<std::string> kShopFiles;

// The shop files that exist in the current directory (the "LAYAWAY.EXE" link included).
std::vector<std::string> ExistingShopFiles();
// A shop is a directory with "VRN.CMP".
bool IsShop();

// "VRN.CLR": the colour answer on its first line.
std::string ColorFileText(const std::string& answer);

// Every record of "VRN.DAT" (whole records only), read through the inventory open routine.
std::vector<InventoryRecord> ReadAllItems();
// Every record of "VRN.CLI".
std::vector<ClientRecord> ReadAllClients();
// Every entry of "VRN.ISM" in its order, read through the inventory open routine.
std::vector<InventoryIndexEntry> ReadAllIndexEntries();

// The bytes of a record file holding these records (or index entries) in order.
template <typename Record>
std::string RecordFileText(const std::vector<Record>& records) {
  std::string out;
  out.reserve(records.size() * Record::kLength);
  for (const auto& r : records) out += r.Encode();
  return out;
}
// The inventory and the client file as their records make them.
std::string InventoryFileText(const std::vector<InventoryRecord>& items);
std::string ClientFileText(const std::vector<ClientRecord>& clients);
// "VRN.ISM" for these items (record n is items[n - 1]): one entry per item with a stock number,
// sorted in byte order of the blank-padded stock number, as the index search expects. Entries
// of equal keys keep the order of their records.
std::string IndexFileText(const std::vector<InventoryRecord>& items);

// Points "LAYAWAY.EXE" of the current directory at the LAYAWAY program of program_dir
// (replacing an old link or file). Returns a warning when that program is not there yet ("" when
// it is). Throws Failure when the link cannot be made.
std::string MakeLayawayLink(const std::string& program_dir);

}  // namespace vrn::shop
