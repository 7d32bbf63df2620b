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
// In both, a row whose every field is empty is a deleted record, as the exports write it: a
// record of blanks at its place (for an item, no index entry), nothing else about it checked.
// A row with only some fields empty is checked as any other.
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
// The faults of an import on err, each after "FILE: " (at most 30, then how many more), and that
// nothing was imported.
void ReportImportFaults(const std::vector<std::string>& faults, const std::string& command, const std::string& file,
                        std::ostream& err);

// A client name that begins with a number is taken by the ticket program's client question as a
// client number, so the client is reached only by typing its number. The warning saying so (with
// the client's number), or "" for any other name (code page 437); the screen's form fits the
// 78 characters of a message line.
std::string ClientNameWarning(const std::string& name, int64_t number);
std::string ClientNameScreenWarning(const std::string& name, int64_t number);

// "import-items --update": one row of the file, an existing item changed or a new one.
struct ItemUpdate {
  int line = 0;         // line of the file
  int64_t rec_no = 0;   // the item's record in "VRN.DAT"; 0 for a new item
  InventoryRecord rec;  // the record as it is to be written
};
// The rows of an items CSV for an update: a row whose stock number is in existing (record n is
// existing[n - 1]) changes only the columns the header names, and its sold counters must read
// as they are; any other row is a new item and needs description and dept. Only stock_no is a
// required column. A row whose every field is empty (a deleted item, as the export writes it)
// is passed over and counted in passed_over. On a fault, the messages (line and column) and no
// rows.
std::vector<std::string> ParseItemUpdates(const std::string& csv,
                                          const std::vector<InventoryRecord>& existing,
                                          std::vector<ItemUpdate>& rows, int* passed_over = nullptr);

// One column of an item or client set from text as the import checks it ("price1", "12.99"):
// "" or what is wrong (an unknown column is wrong too).
std::string SetItemColumn(const std::string& column, const std::string& raw, InventoryRecord& rec);
std::string SetClientColumn(const std::string& column, const std::string& raw, ClientRecord& rec);
// Whether an item column is one of the four sold counters, which only sales and closes change.
bool IsSoldColumn(const std::string& column);
// A column name as a header row may write it ("Stock No", "stock-no") in the form of the
// column names ("stock_no").
std::string ColumnKey(const std::string& header);
// A new item or client as an import begins it: numbers " 0", texts blank.
InventoryRecord NewItemRecord();
ClientRecord NewClientRecord();

// CSV of every item (record order) or client (record order, so record n is client number n). A
// deleted record (every byte a blank) is a row of empty fields, so an import gives it back at
// its place.
std::string ExportItemsText();
std::string ExportClientsText();

}  // namespace vrn::shop
