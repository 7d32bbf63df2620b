// The sales the several-counters stress test and benchmark record: counter c's i-th sale, the
// shop's files read back, and the history's ticket records in file order.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {

// The sale of counter c's i-th ticket: payment type, quantities and client vary with both.
inline void FillSale(TicketProgram& p, int c, int i) {
  p.t = Ticket{};
  Ticket& t = p.t;
  t.PaymentType = std::to_string(1 + (c + i) % 3);
  t.SalesmanNo = std::to_string(1 + c);
  t.ClientName = (i % 2 == 0) ? "JONES HARDWARE" : "NEW " + std::to_string(c) + "-" + std::to_string(i);
  t.ClientAddress = "12 MAIN ST";
  t.ClientCityStZip = "SPRINGFIELD IL 62701";
  t.ClientPhone = "(217)555-0100";
  t.ClientRecordNo = (i % 2 == 0) ? 1 : 0;
  t.SalesTaxRate = 0.065f;
  t.CommentLine1 = "SALE " + std::to_string(c) + " " + std::to_string(i);  // names it in the history
  const std::string q = std::to_string(1 + (c * 7 + i) % 4);
  AddLine(t, {"100", "WIDGET BLUE", q, " 10", "Y", " " + std::to_string(10 * std::stoi(q)), " 3", "A"});
  AddLine(t, {"200", "GADGET", "-1", " 4.99", "Y", "-4.99", "-2.25", "B"});
  EndItemEntry(p);
}

inline std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == "VRN.LCK" || !e.is_regular_file()) continue;
    out[name] = ReadWholeFile(e.path().string());
  }
  return out;
}

// The history's ticket records and void entries in file order: each one's number and the sale
// a record's comment names.
struct Stored {
  int64_t number;
  int counter, sale;
  bool voided = false;  // a "TICKET n VOID" entry
};
inline std::vector<Stored> HistorySales(const std::string& history) {
  std::vector<Stored> out;
  std::istringstream in(history);
  for (std::string line; std::getline(in, line);) {
    if (size_t at = line.find("TICKET #:"); at != std::string::npos) out.push_back({std::stoll(line.substr(at + 9)), -1, -1});
    if (size_t at = line.find("  TICKET "); at == 10 && line.find(" VOID ") != std::string::npos)
      out.push_back({std::stoll(line.substr(at + 9)), -1, -1, true});
    if (line.rfind("SALE ", 0) == 0 && !out.empty()) {
      std::istringstream w(line.substr(5));
      w >> out.back().counter >> out.back().sale;
    }
  }
  return out;
}

// The books of one counter making the same steps one after the other in the history's order,
// from the shop's files as they were first (initial): the files it leaves.
inline std::map<std::string, std::string> OneByOne(TicketShop& shop, const std::map<std::string, std::string>& initial,
                                                   const std::vector<Stored>& order) {
  const std::string dir = shop.dir.path();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename() != "VRN.LCK") std::filesystem::remove_all(e.path());
  for (const auto& [name, bytes] : initial) shop.dir.Write(name, bytes);
  ReadCompanyTotals(shop.s.cmp);
  for (const Stored& st : order) {
    if (st.voided) {
      TellNumberVoid(shop.p, st.number);
      continue;
    }
    FillSale(shop.p, st.counter, st.sale);
    shop.p.sale.TicketNo = NumText(double(st.number));
    RecordSale(shop.p);
  }
  return Files(dir);
}

}  // namespace vrn::ticket::testing
