// Record files from records, the index and the layaway link.
#include "vrn/shop/shop_files.h"

#include <algorithm>
#include <numeric>

#include "platform/failure.h"
#include "platform/files.h"
#include "numtext/numtext.h"

namespace vrn::shop {

const std::vector<std::string> kShopFiles = {"VRN.CLR", "VRN.TKT", "VRN.DAT",
                                             "VRN.ISM", "VRN.CLI", "VRN.CMP"};

std::vector<std::string> ExistingShopFiles() {
  std::vector<std::string> out;
  for (const auto& f : kShopFiles)
    if (PathExists(f)) out.push_back(f);
  if (PathExists("LAYAWAY.EXE")) out.push_back("LAYAWAY.EXE");
  return out;
}

bool IsShop() { return FileExists("VRN.CMP"); }


std::string ColorFileText(const std::string& answer) { return answer + "\r\n"; }

std::vector<InventoryRecord> ReadAllItems() {
  DataFiles files;
  files.OpenInventoryFiles();
  std::vector<InventoryRecord> items;
  items.reserve(size_t(files.InventoryCount));
  for (int64_t n = 1; n <= files.InventoryCount; ++n) items.push_back(files.ReadInventory(n));
  files.CloseAll();
  return items;
}

std::vector<ClientRecord> ReadAllClients() {
  DataFiles files;
  files.OpenClientFile();
  std::vector<ClientRecord> clients;
  clients.reserve(size_t(files.ClientCount));
  for (int64_t n = 1; n <= files.ClientCount; ++n) clients.push_back(files.ReadClient(n));
  files.CloseAll();
  return clients;
}

std::string InventoryFileText(const std::vector<InventoryRecord>& items) {
  std::string out;
  out.reserve(items.size() * InventoryRecord::kLength);
  for (const auto& r : items) out += r.Encode();
  return out;
}

std::string ClientFileText(const std::vector<ClientRecord>& clients) {
  std::string out;
  out.reserve(clients.size() * ClientRecord::kLength);
  for (const auto& r : clients) out += r.Encode();
  return out;
}

std::string IndexFileText(const std::vector<InventoryRecord>& items) {
  std::vector<InventoryIndexEntry> entries;
  entries.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    std::string key = FieldText(items[i].StockNo, 20);
    if (key.find_first_not_of(' ') == std::string::npos) continue;  // an emptied record
    entries.push_back({key, NumText(double(i + 1))});
  }
  // std::string compares as unsigned bytes, the order the index search reads.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const InventoryIndexEntry& a, const InventoryIndexEntry& b) {
                     return a.IndexKey < b.IndexKey;
                   });
  std::string out;
  out.reserve(entries.size() * InventoryIndexEntry::kLength);
  for (const auto& e : entries) out += e.Encode();
  return out;
}

std::string MakeLayawayLink(const std::string& program_dir) {
  std::string target = program_dir + "/LAYAWAY";
  ReplaceWithLink("LAYAWAY.EXE", target);
  if (!IsExecutable(target))
    return "the layaway program " + target +
           " is not there yet; LAYAWAY.EXE points at it and works once it is built";
  return "";
}

}  // namespace vrn::shop
