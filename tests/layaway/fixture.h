// A shop for the layaway program's tests: a temporary data directory with "VRN.CLR" and a
// 456-line "VRN.CMP", layaway files written byte for byte in their record layouts (the way the
// ticket program's registration and earlier runs leave them, independent of the program's own
// record code), and the whole program over a scripted keyboard and the fake devices. A test
// types keys from the menu on, runs the program until it quits, and reads screen cells, files
// and printer bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "layaway/layaway.h"
#include "platform/files.h"
#include "platform/testing/fakes.h"
#include "toolkit/session.h"

namespace vrn::layaway::testing {

using vrn::testing::F;
using vrn::testing::kEnter;

// Blank-padded or cut to width, as a record field is stored.
inline std::string Pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// One "LAYAWAY.DAT" / "LAYAWAY.TMP" record: ticket number, amount, date (10 bytes each).
struct Entry {
  std::string no, amount, date;
  std::string Bytes() const { return Pad(no, 10) + Pad(amount, 10) + Pad(date, 10); }
  bool operator==(const Entry& o) const {
    return Pad(no, 10) == Pad(o.no, 10) && Pad(amount, 10) == Pad(o.amount, 10) &&
           Pad(date, 10) == Pad(o.date, 10);
  }
};
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "[" << e.no << "|" << e.amount << "|" << e.date << "]";
}

// One "LAYAWAY.CLI" record (160 bytes).
struct Client {
  std::string no;                    // offset 0, 10
  std::string salesman = "1";        // 10, 2
  std::string date = "03-01-2024";   // 12, 10
  std::string time = "10:15:00";     // 22, 8
  std::string name = "JOHN SMITH";   // 30, 30
  std::string address = "12 ELM ST"; // 60, 30
  std::string city = "SPRINGFIELD IL 62701";  // 90, 30
  std::string phone = "(217)555-0199";        // 120, 13
  std::string due = "04-01-2024";    // 133, 10
  std::string last = "";             // 143, 10
  std::string Bytes() const {
    return Pad(no, 10) + Pad(salesman, 2) + Pad(date, 10) + Pad(time, 8) + Pad(name, 30) +
           Pad(address, 30) + Pad(city, 30) + Pad(phone, 13) + Pad(due, 10) + Pad(last, 10) +
           std::string(7, ' ');
  }
  static Client FromBytes(const std::string& b) {
    Client c;
    c.no = b.substr(0, 10);
    c.salesman = b.substr(10, 2);
    c.date = b.substr(12, 10);
    c.time = b.substr(22, 8);
    c.name = b.substr(30, 30);
    c.address = b.substr(60, 30);
    c.city = b.substr(90, 30);
    c.phone = b.substr(120, 13);
    c.due = b.substr(133, 10);
    c.last = b.substr(143, 10);
    return c;
  }
};

inline Client Layaway(const std::string& no, const std::string& name = "JOHN SMITH") {
  Client c;
  c.no = no;
  c.name = name;
  return c;
}

// The layaway shop's keyboard: a key waited for comes from the script; a look at the keyboard
// without waiting (the listings' check for the stop and pause keys) sees no key unless the test
// has put one at that look's number, so keys typed for later questions are not taken by it.
class ShopDisplay : public vrn::testing::ScriptedDisplay {
 public:
  std::string ReadKey(bool wait) override {
    if (wait) {
      shown.push_back(LastShown());
      if (on_wait) on_wait(LastShown());
      return ScriptedDisplay::ReadKey(true);
    }
    ++polls;
    auto at = poll_keys.find(polls);
    return at == poll_keys.end() ? std::string() : at->second;
  }
  std::map<int, std::string> poll_keys;  // look number (from 1) -> the key it sees
  int polls = 0;                         // looks without waiting so far
  // Called with the screen as shown whenever the program waits for a key.
  std::function<void(const Screen&)> on_wait;
  std::vector<Screen> shown;  // the screen at every wait for a key, in order

  // The first screen waited on that shows text on some row; null when none did.
  const Screen* ShownWith(const std::string& text) const {
    for (const Screen& scr : shown)
      for (int r = 1; r <= Screen::kRows; ++r)
        if (scr.RowText(r).find(text) != std::string::npos) return &scr;
    return nullptr;
  }
  // How many of the screens waited on show text.
  int CountShownWith(const std::string& text) const {
    int n = 0;
    for (const Screen& scr : shown)
      for (int r = 1; r <= Screen::kRows; ++r)
        if (scr.RowText(r).find(text) != std::string::npos) {
          ++n;
          break;
        }
    return n;
  }
};

// "VRN.CMP": 456 lines ended by CR LF, as the main system program writes it.
inline std::string CompanyFile(const std::string& cash_daily = " 150.25") {
  std::vector<std::string> lines(456, " 0");
  lines[0] = "ACME HARDWARE";
  lines[1] = "1 MARKET SQUARE";
  lines[2] = "SPRINGFIELD IL 62701";
  lines[3] = "(217)555-0000";
  lines[4] = "6.5";
  lines[6] = " 1000";
  lines[12] = cash_daily;  // line 13, the daily cash total
  for (int i = 411; i < 447; i += 3) {
    lines[size_t(i)] = "";  // state code
  }
  lines[447] = "N";
  lines[448] = "1";
  lines[449] = " 7";
  lines[450] = "N";
  lines[451] = "Y";
  lines[452] = " 1";
  lines[453] = " 0";
  lines[454] = "";
  lines[455] = " 0";
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// Line n (from 1) of a CR LF text.
inline std::string LineOf(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 1; i < n; ++i) {
    at = text.find("\r\n", at);
    if (at == std::string::npos) return "<missing>";
    at += 2;
  }
  size_t end = text.find("\r\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Printed bytes split into lines at CR LF (the last piece after the final CR LF is dropped
// when empty).
inline std::vector<std::string> PrintedLines(const std::string& bytes) {
  std::vector<std::string> out;
  size_t at = 0;
  while (true) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      if (at < bytes.size()) out.push_back(bytes.substr(at));
      return out;
    }
    out.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
}

class LayawayShop {
 public:
  explicit LayawayShop(const std::string& colour = "N") : s(con, fakes.devices()) {
    if (!colour.empty()) dir.Write("VRN.CLR", colour + "\r\n");
    dir.Write("VRN.CMP", CompanyFile());
    // No ledger program unless a test makes one.
    ledger_dir = dir.path() + "/LEDGER";
    ::setenv("VRN_LEDGER", ledger_dir.c_str(), 1);
  }
  ~LayawayShop() {
    ::unsetenv("VRN_LEDGER");
    faults::Disarm();
  }

  vrn::testing::TempShopDir dir;
  ShopDisplay display;
  Console con{display};
  vrn::testing::FakeDevices fakes;
  Session s;
  std::string ledger_dir;  // where the ledger-link file is looked for

  void WriteClients(const std::vector<Client>& clients) const {
    std::string b;
    for (const auto& c : clients) b += c.Bytes();
    dir.Write("LAYAWAY.CLI", b);
  }
  static std::string EntryFile(const std::vector<Entry>& entries) {
    std::string b;
    for (const auto& e : entries) b += e.Bytes();
    return b;
  }
  void WriteEntries(const std::vector<Entry>& entries) const { dir.Write("LAYAWAY.DAT", EntryFile(entries)); }
  void WritePending(const std::vector<Entry>& entries) const { dir.Write("LAYAWAY.TMP", EntryFile(entries)); }

  // The ledger-link file with records of 20 bytes: tag and amount.
  void WriteLedger(const std::vector<std::pair<std::string, std::string>>& records) const {
    std::string b;
    for (const auto& [tag, amount] : records) b += Pad(tag, 10) + Pad(amount, 10);
    std::string cmd = "mkdir -p '" + ledger_dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    dir.Write("LEDGER/VRNLED.DAT", b);
  }
  std::string LedgerAmount(int n) const {
    return dir.Read("LEDGER/VRNLED.DAT").substr(size_t(n - 1) * 20 + 10, 10);
  }

  bool Exists(const std::string& name) const { return FileExists(dir.path() + "/" + name); }

  std::vector<Entry> Entries(const std::string& file = "LAYAWAY.DAT") const {
    std::string b = dir.Read(file);
    std::vector<Entry> out;
    for (size_t at = 0; at + 30 <= b.size(); at += 30)
      out.push_back({b.substr(at, 10), b.substr(at + 10, 10), b.substr(at + 20, 10)});
    EXPECT_EQ(b.size() % 30, 0u) << file << " holds a partial record";
    return out;
  }
  std::vector<Client> Clients() const {
    std::string b = dir.Read("LAYAWAY.CLI");
    std::vector<Client> out;
    for (size_t at = 0; at + 160 <= b.size(); at += 160) out.push_back(Client::FromBytes(b.substr(at, 160)));
    EXPECT_EQ(b.size() % 160, 0u) << "LAYAWAY.CLI holds a partial record";
    return out;
  }

  void Type(std::initializer_list<std::string> parts) { display.Add(vrn::testing::Keys(parts)); }

  // Runs the program from its start. True when it ended by starting the main system program or
  // back to the operating system; false when the keys ran out first.
  bool Run() {
    try {
      exit_code = RunLayawayProgram(s);
      return true;
    } catch (const vrn::testing::MainSystemStarted&) {
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  std::string Row(int row) const { return s.scr.RowText(row); }
  std::string Text(int row, int col, int len) const { return s.scr.Text(row, col, len); }
  std::string Dump() const { return s.scr.Dump(); }
  std::vector<std::string> Printed() const { return PrintedLines(fakes.printer.bytes); }
  int exit_code = -1;
};

}  // namespace vrn::layaway::testing
