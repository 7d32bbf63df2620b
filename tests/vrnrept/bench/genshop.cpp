// Writes a large shop for the report benchmark into the current directory: "VRN.DAT" with N
// inventory items, their index "VRN.ISM" sorted by stock number (the record order is a fixed
// permutation of it, so the walk jumps about the inventory file as in a shop whose items were
// added over the years; with --ordered the records stand in stock-number order), "VRN.CLR" and
// "VRN.CMP". Usage: vrnrept_genshop [--ordered] N
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace {

// Stock number of record i (0-based): a bijection of 0..n-1 when n is not a multiple of 7919.
std::string StockOf(int64_t i, int64_t n, bool ordered) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "ITEM%09lld", (long long)(ordered ? i : (i * 7919 + 13) % n));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const bool ordered = argc == 3 && std::string(argv[1]) == "--ordered";
  if (argc != 2 && !ordered) {
    std::fprintf(stderr, "usage: vrnrept_genshop [--ordered] ITEMS\n");
    return 2;
  }
  const int64_t n = std::atoll(argv[argc - 1]);
  if (n < 1 || n % 7919 == 0) {
    std::fprintf(stderr, "vrnrept_genshop: ITEMS must be positive and not a multiple of 7919\n");
    return 2;
  }

  std::ofstream dat("VRN.DAT", std::ios::binary | std::ios::trunc);
  std::vector<vrn::InventoryIndexEntry> index;
  index.reserve(size_t(n));
  const char depts[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int64_t i = 0; i < n; ++i) {
    vrn::InventoryRecord r;
    r.StockNo = StockOf(i, n, ordered);
    r.Description = "GENERATED ITEM " + std::to_string(i + 1);
    double qty = double(i % 97) - 10;        // some negative, some at or below the reorder point
    double cost = double(i % 1000) / 8 + 0.37;
    r.QtyOnHand = vrn::NumText(qty);
    r.Cost = vrn::RoundCents(cost);
    for (int level = 1; level <= 4; ++level) {
      std::string p = vrn::RoundCents(cost * (2.0 - 0.1 * level));
      (level == 1 ? r.Price1 : level == 2 ? r.Price2 : level == 3 ? r.Price3 : r.Price4) = p;
    }
    r.Vendor = "VEND" + std::to_string(i % 50);
    r.Unit = "EA";
    r.Dept = std::string(1, depts[i % 36]);
    r.Location = "AISLE " + std::to_string(i % 40);
    r.SoldWTD = vrn::NumText(double(i % 7));
    r.SoldMTD = vrn::NumText(double(i % 31));
    r.SoldYTD = vrn::NumText(double(i % 365));
    r.SoldDTD = vrn::NumText(double(i % 3));
    r.ReorderPoint = i % 5 == 0 ? "" : vrn::NumText(double(i % 13));
    r.ReorderQty = i % 7 == 0 ? "" : vrn::NumText(double(i % 50 + 1));
    dat << r.Encode();
    vrn::InventoryIndexEntry e;
    e.IndexKey = vrn::FieldText(r.StockNo, 20);
    e.IndexRecNo = vrn::NumText(double(i + 1));
    index.push_back(e);
  }
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.IndexKey < b.IndexKey; });
  std::ofstream ism("VRN.ISM", std::ios::binary | std::ios::trunc);
  for (const auto& e : index) ism << e.Encode();

  std::ofstream("VRN.CLR", std::ios::binary) << "N\r\n";
  vrn::CompanyTotals c;
  c.CompanyName = "BENCHMARK HARDWARE";
  std::ofstream("VRN.CMP", std::ios::binary) << vrn::CompanyTotalsText(c);
  return dat && ism ? 0 : 1;
}
