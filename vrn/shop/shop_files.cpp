// Record files from records, the index and the layaway link.
#include "vrn/shop/shop_files.h"

#include <algorithm>
#include <numeric>

#include "platform/failure.h"
#include "platform/files.h"
#include "numtext/numtext.h"
#include "vrninc/file_names.h"

namespace vrn::shop {

// Loads whole record files into vectors and turns such vectors back into the bytes of a file, and
// tells from the files present whether a directory holds a shop. The text functions only build
// strings, which the caller puts in place, while the layaway link is replaced on disk at once.
// Record numbers start at 1 throughout, so reading and index building agree on which item a number
// means.
const std::vector<std::string> kShopFiles = {kColorFile, kFooterFile, kInventoryFile,
                                             kIndexFile, kClientFile, kCompanyFile};

std::vector<std::string> ExistingShopFiles() {
  std::vector<std::string> out;
  for (const auto& f : kShopFiles)
    if (PathExists(f)) out.push_back(f);
  // The link is not in kShopFiles, so it is tested apart and comes last; finding it alone is
  // enough for InitShop to ask for --force.
  if (PathExists(kLayawayProgramFile)) out.push_back(kLayawayProgramFile);
  return out;
}

bool IsShop() { return FileExists(kCompanyFile); }


std::string ColorFileText(const std::string& answer) { return answer + "\r\n"; }

namespace {

// Records 1 to the count of one record file, read through its open routine and its reader.
template <typename Record>
std::vector<Record> ReadEveryRecord(OpenFiles (DataFiles::*open)(), int64_t DataFiles::*count,
                                    Record (DataFiles::*read)(int64_t)) {
  DataFiles files;
  // Must come before the count is used, and held stays in scope until the last record is read.
  OpenFiles held = (files.*open)();
  std::vector<Record> out;
  out.reserve(size_t(files.*count));
  for (int64_t n = 1; n <= files.*count; ++n) out.push_back((files.*read)(n));
  return out;
}

}  // namespace

std::vector<InventoryRecord> ReadAllItems() {
  return ReadEveryRecord(&DataFiles::OpenInventoryFiles, &DataFiles::InventoryCount, &DataFiles::ReadInventory);
}

std::vector<ClientRecord> ReadAllClients() {
  return ReadEveryRecord(&DataFiles::OpenClientFile, &DataFiles::ClientCount, &DataFiles::ReadClient);
}

std::vector<InventoryIndexEntry> ReadAllIndexEntries() {
  return ReadEveryRecord(&DataFiles::OpenInventoryFiles, &DataFiles::IndexCount, &DataFiles::ReadIndex);
}

std::string InventoryFileText(const std::vector<InventoryRecord>& items) { return RecordFileText(items); }

std::string ClientFileText(const std::vector<ClientRecord>& clients) { return RecordFileText(clients); }

std::string IndexFileText(const std::vector<InventoryRecord>& items) {
  std::vector<InventoryIndexEntry> entries;
  entries.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    std::string key = FieldText(items[i].StockNo, 20);
    // A skipped item still uses up its number: for items A, blank, B the entries hold 1 and 3.
    if (key.find_first_not_of(' ') == std::string::npos) continue;  // an emptied record
    entries.push_back({key, NumText(double(i + 1))});
  }
  // std::string compares as unsigned bytes, the order the index search reads.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const InventoryIndexEntry& a, const InventoryIndexEntry& b) {
                     return a.IndexKey < b.IndexKey;
                   });
  return RecordFileText(entries);
}

std::string MakeLayawayLink(const std::string& program_dir) {
  std::string target = program_dir + "/LAYAWAY";
  ReplaceWithLink(kLayawayProgramFile, target);
  // Tested after the link is made, so a missing program gives a warning and still leaves the link
  // in place.
  if (!IsExecutable(target))
    return "the layaway program " + target +
           " is not there yet; " + kLayawayProgramFile + " points at it and works once it is built";
  return "";
}

}  // namespace vrn::shop
