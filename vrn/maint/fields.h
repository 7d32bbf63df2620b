// The fields of an item and of a client as maintenance shows and changes them: the CSV column
// (and command option) that names each field, its label on the screen, its width, whether it is
// a number, and whether maintenance may change it. The commands, the screens and the lines that
// say what changed all read these tables.
#pragma once

#include <string>
#include <vector>

#include "vrninc/records.h"

namespace vrn::maint {

template <typename Rec>
struct FieldInfo {
  const char* column;      // CSV column name; the option is "--" + it with "-" for "_"
  const char* label;       // screen label, up to 15 characters
  std::string Rec::*field;
  int width;               // characters of the field in the record
  bool number;             // a number field (typed through a "9" mask)
  bool changeable;         // false: only sales and closes change it (shown read-only)
};

using IR = InventoryRecord;
inline const std::vector<FieldInfo<IR>> kItemFields = {
    {"stock_no", "STOCK NUMBER", &IR::StockNo, 20, false, true},
    {"description", "DESCRIPTION", &IR::Description, 30, false, true},
    {"qty_on_hand", "QTY ON HAND", &IR::QtyOnHand, 10, true, true},
    {"cost", "COST", &IR::Cost, 10, true, true},
    {"price1", "PRICE 1", &IR::Price1, 10, true, true},
    {"price2", "PRICE 2", &IR::Price2, 10, true, true},
    {"price3", "PRICE 3", &IR::Price3, 10, true, true},
    {"price4", "PRICE 4", &IR::Price4, 10, true, true},
    {"vendor", "VENDOR", &IR::Vendor, 10, false, true},
    {"unit", "UNIT", &IR::Unit, 3, false, true},
    {"dept", "DEPARTMENT", &IR::Dept, 1, false, true},
    {"location", "LOCATION", &IR::Location, 10, false, true},
    {"reorder_point", "REORDER POINT", &IR::ReorderPoint, 10, true, true},
    {"reorder_qty", "REORDER QTY", &IR::ReorderQty, 10, true, true},
    {"sold_dtd", "SOLD TODAY", &IR::SoldDTD, 10, true, false},
    {"sold_wtd", "SOLD THIS WEEK", &IR::SoldWTD, 10, true, false},
    {"sold_mtd", "SOLD THIS MONTH", &IR::SoldMTD, 10, true, false},
    {"sold_ytd", "SOLD THIS YEAR", &IR::SoldYTD, 10, true, false},
};

inline std::string IR::*const kSoldFields[] = {&IR::SoldDTD, &IR::SoldWTD, &IR::SoldMTD, &IR::SoldYTD};
inline std::string IR::*const kPriceFields[] = {&IR::Price1, &IR::Price2, &IR::Price3, &IR::Price4};

using CR = ClientRecord;
inline const std::vector<FieldInfo<CR>> kClientFields = {
    {"name", "NAME", &CR::ClientName, 30, false, true},
    {"address", "ADDRESS", &CR::ClientAddress, 30, false, true},
    {"city_st_zip", "CITY, ST ZIP", &CR::ClientCityStZip, 30, false, true},
    {"phone", "PHONE", &CR::ClientPhone, 13, false, true},
    {"purchases_ytd", "PURCHASES YTD", &CR::ClientPurchasesYTD, 10, true, false},
};

// "price1: 12.99 -> 13.99" for each field whose text differs (texts in UTF-8).
std::vector<std::string> FieldChanges(const InventoryRecord& before, const InventoryRecord& after);
std::vector<std::string> ClientFieldChanges(const ClientRecord& before, const ClientRecord& after);

// A field's text as shown and edited: trailing blanks off, numbers without their leading blank.
std::string ShownText(const std::string& stored, bool number);

}  // namespace vrn::maint
