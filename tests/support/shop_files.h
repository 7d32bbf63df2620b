// Writes a test shop's data files in a temporary shop directory the way the main system program
// leaves them: "VRN.DAT" in the order given with its "VRN.ISM" sorted by stock number, "VRN.CLI",
// "VRN.CMP" exactly as CompanyTotalsText lays it out, and the colour answer in "VRN.CLR". Shared
// by the ticket and report programs' fixture shops and the end-to-end tests.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::testing {

// One stocked item of a shop (texts as the main system program stores them; an empty text is
// stored as blanks).
struct ShopItem {
  std::string StockNo, Description, QtyOnHand, Cost, Price1, Price2, Price3, Price4, Unit, Dept;
  std::string Sold = " 0";  // each of the four sold counters not given one by one below
  // The fields below start empty (given defaults so that shorter initialiser lists stay whole).
  std::string Vendor = "";        // the supplier's code
  std::string Location = "";      // where the item is kept
  std::string ReorderPoint = "";  // quantity at or below which the item is due for reorder
  std::string ReorderQty = "";    // quantity to order
  // A sold counter of its own (today, week, month, year) where a shop needs them to differ.
  std::optional<std::string> SoldDTD = std::nullopt, SoldWTD = std::nullopt,
                             SoldMTD = std::nullopt, SoldYTD = std::nullopt;
};

// "VRN.DAT" with the items in the order given, and "VRN.ISM" with an entry per item (record
// numbers from 1) sorted by stock number, so that only the index gives the stock-number order.
inline void WriteItems(const TempShopDir& dir, const std::vector<ShopItem>& items) {
  std::string dat;
  std::vector<InventoryIndexEntry> index;
  for (size_t i = 0; i < items.size(); ++i) {
    const ShopItem& it = items[i];
    InventoryRecord r;
    r.StockNo = it.StockNo;
    r.Description = it.Description;
    r.QtyOnHand = it.QtyOnHand;
    r.Cost = it.Cost;
    r.Price1 = it.Price1;
    r.Price2 = it.Price2;
    r.Price3 = it.Price3;
    r.Price4 = it.Price4;
    r.Vendor = it.Vendor;
    r.Unit = it.Unit;
    r.Dept = it.Dept;
    r.Location = it.Location;
    r.SoldDTD = it.SoldDTD.value_or(it.Sold);
    r.SoldWTD = it.SoldWTD.value_or(it.Sold);
    r.SoldMTD = it.SoldMTD.value_or(it.Sold);
    r.SoldYTD = it.SoldYTD.value_or(it.Sold);
    r.ReorderPoint = it.ReorderPoint;
    r.ReorderQty = it.ReorderQty;
    dat += r.Encode();
    InventoryIndexEntry e;
    e.IndexKey = FieldText(it.StockNo, 20);
    e.IndexRecNo = NumText(double(i + 1));
    index.push_back(e);
  }
  std::stable_sort(index.begin(), index.end(),
                   [](const auto& a, const auto& b) { return a.IndexKey < b.IndexKey; });
  std::string ism;
  for (const auto& e : index) ism += e.Encode();
  dir.Write("VRN.DAT", dat);
  dir.Write("VRN.ISM", ism);
}

// "VRN.CLI" with the clients in record order (none: an empty file).
inline void WriteClients(const TempShopDir& dir, const std::vector<ClientRecord>& clients = {}) {
  std::string cli;
  for (const auto& c : clients) cli += c.Encode();
  dir.Write("VRN.CLI", cli);
}

// "VRN.CMP" holding exactly the texts of c (nothing rounded on the way).
inline void WriteCompany(const TempShopDir& dir, const CompanyTotals& c) {
  dir.Write("VRN.CMP", CompanyTotalsText(c));
}

// "VRN.CLR" with the colour answer ("Y" colour, "N" monochrome).
inline void WriteColourAnswer(const TempShopDir& dir, const std::string& answer) {
  dir.Write("VRN.CLR", answer + "\r\n");
}

}  // namespace vrn::testing
