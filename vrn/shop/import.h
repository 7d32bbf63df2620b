// Items and clients from CSV files into "VRN.DAT" (with the index "VRN.ISM" rebuilt) and
// "VRN.CLI", and back out as CSV. An import checks every row before it writes anything; one bad
// row and nothing is written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "vrninc/records.h"

namespace vrn::shop {

// The columns a header row may name, in the order the exports write them.
std::vector<std::string> ItemColumns();
std::vector<std::string> ClientColumns();

// The items of a CSV text as records, checked: on a fault, the messages (each naming the line
// and the column) and no records. existing are the shop's items, for the duplicate check.
std::vector<std::string> ParseItems(const std::string& csv, const std::vector<InventoryRecord>& existing,
                                    std::vector<InventoryRecord>& items);
// `lines`, when given, receives the CSV line of each client.
std::vector<std::string> ParseClients(const std::string& csv, std::vector<ClientRecord>& clients,
                                      std::vector<int>* lines = nullptr);

// Appends items to "VRN.DAT" and rebuilds "VRN.ISM" over all items. The stock numbers must be
// checked already. Both files are replaced together.
void AddItems(const std::vector<InventoryRecord>& items);
// Appends clients to "VRN.CLI".
void AddClients(const std::vector<ClientRecord>& clients);

// The commands: read FILE, check, write; messages to out and err; exit code 0 or 1.
int ImportItemsCommand(const std::string& path, std::ostream& out, std::ostream& err);
int ImportClientsCommand(const std::string& path, std::ostream& out, std::ostream& err);

// CSV of every item (record order) or client (record order, so record n is client number n).
std::string ExportItemsText();
std::string ExportClientsText();

}  // namespace vrn::shop
