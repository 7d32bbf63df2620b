// The commands that keep the shop run beside counters that sell: a sale another process records
// while a command works (holding the step lock as the command begins, or while its list or report
// prints) is never written over by what the command read before it, and the files come out those
// of the same steps made one after the other. And a stress: counters selling while receiving,
// day closes and settings changes run through the command code, every sale counted once.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "platform/devices.h"
#include "platform/journal.h"
#include "tests/vrntkt/counters_sales.h"
#include "vrn/commands.h"
#include "vrn/shop/shop.h"
#include "vrninc/company.h"
#include "vrninc/pending_layaway.h"

namespace vrn::ticket::testing {
namespace {

namespace fs = std::filesystem;

struct CommandRun {
  int code = -1;
  std::string out, err;
};

// An error stream that calls a function at its first write: the lines a command's start writes
// there (the charge tickets waiting for their layaway, named after the journal's repair) are the
// moment between its start and its own reading.
class HookedBuf : public std::stringbuf {
 public:
  std::function<void()> at_first_write;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Fire();
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    Fire();
    return std::stringbuf::overflow(c);
  }

 private:
  void Fire() {
    if (!at_first_write) return;
    auto f = std::move(at_first_write);
    at_first_write = nullptr;
    f();
  }
};

// "VRN args..." run in this process as main runs it, its printer and clock the shop's fakes;
// at_first_err called at its first write to the error stream.
CommandRun Vrn(TicketShop& shop, std::vector<std::string> args, std::function<void()> at_first_err = nullptr) {
  args.insert(args.begin(), "VRN");
  std::ostringstream out;
  HookedBuf err_buf;
  err_buf.at_first_write = std::move(at_first_err);
  std::ostream err(&err_buf);
  shop::ShopContext ctx{out, err, "/nonexistent-programs", [&shop] { return shop.fakes.devices(); },
                        [] { return std::make_shared<int>(0); }};
  const int code = RunCommand(args, ctx).exit_code;
  return {code, out.str(), err_buf.str()};
}

// Counter 1's sale number `sale`, recorded by a process of its own through the ticket program's
// recording: it takes the step lock, says so through a pipe, keeps it hold_ms, records the sale
// (its own step, nested) and ends.
class SaleBeside {
 public:
  SaleBeside(TicketShop& shop, int sale, int hold_ms) {
    if (::pipe(pipe_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      int code = 0;
      try {
        ReadingStep step;
        if (::write(pipe_[1], "x", 1) != 1) code = 2;
        ::usleep(useconds_t(hold_ms) * 1000);
        FillSale(shop.p, 1, sale);
        TakeTicketNumber(shop.p);
        RecordSale(shop.p);
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    ::close(pipe_[1]);
  }
  ~SaleBeside() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(pipe_[0]);
  }
  // True once the process holds the step lock, within timeout_ms.
  bool Holding(int timeout_ms) {
    struct pollfd p {pipe_[0], POLLIN, 0};
    char c;
    return ::poll(&p, 1, timeout_ms) == 1 && ::read(pipe_[0], &c, 1) == 1;
  }
  // True when the sale was recorded within timeout_ms (false: it could not get the step lock).
  bool Recorded(int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
      ::usleep(2000);
    }
    return false;
  }

 private:
  int pipe_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// Puts the shop's files back as they were (VRN.LCK stays: it holds the locks).
void PutBack(TicketShop& shop, const std::map<std::string, std::string>& files) {
  for (const auto& e : fs::directory_iterator(shop.dir.path()))
    if (e.path().filename() != "VRN.LCK") fs::remove_all(e.path());
  for (const auto& [name, bytes] : files) shop.dir.Write(name, bytes);
  ReadCompanyTotals(shop.s.cmp);
}

void RecordOneSale(TicketShop& shop, int sale) {
  FillSale(shop.p, 1, sale);
  TakeTicketNumber(shop.p);
  RecordSale(shop.p);
}

enum class When {
  kAtStart,    // the sale's process takes the step lock once the command has begun (its repair
               // done) and before it reads
  kWhilePrint  // the sale is recorded while the command's list or report prints
};

// A counter's sale beside each command: the command read the shop before the sale and wrote its
// copy after it, losing the sale's totals, sold counters, stock or client (close-day, receive,
// stock-take, price-change, settings, item, import --update, client-add, each read the records
// before they took the step lock). The files must now be those of the sale and the command made
// one after the other; a close is made as of its report, so a sale stored while the report
// prints is of the next day (sale_first false). The command's own lines must be the same too: what
// it says it did is what it did.
TEST(KeepingBesideASale, NothingTheSaleStoredIsWrittenOver) {
  struct Case {
    std::vector<std::string> args;
    When when;
    bool sale_first;  // in the one-by-one order: the sale, then the command
    int sale = 0;     // counter 1's sale: odd ones are of a new client
  };
  const Case cases[] = {
      {{"close-day"}, When::kWhilePrint, false},
      {{"close-day", "--counted", "80"}, When::kWhilePrint, false},
      {{"close-week"}, When::kWhilePrint, false},
      {{"close-year"}, When::kWhilePrint, false},
      {{"close-day"}, When::kAtStart, true},
      {{"receive", "100", "5"}, When::kWhilePrint, true},
      {{"receive", "100", "5"}, When::kAtStart, true},
      {{"stock-take", "count.csv"}, When::kWhilePrint, true},
      {{"price-change", "--all", "--percent", "10", "--yes"}, When::kWhilePrint, true},
      {{"settings", "--name", "BESIDE"}, When::kAtStart, true},
      {{"settings", "--drawer", "Y"}, When::kAtStart, true},
      {{"item", "100", "--description", "WIDGET RED"}, When::kAtStart, true},
      {{"import-items", "--update", "update.csv"}, When::kAtStart, true},
      {{"client-add", "--name", "ANOTHER"}, When::kAtStart, true, 1},
      {{"client", "1", "--phone", "(217)555-0199"}, When::kAtStart, true},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    SCOPED_TRACE(name + (c.when == When::kAtStart ? "(sale holding the lock at its start)" : "(sale while it prints)"));
    TicketShop shop;
    ProgramLock run;
    ASSERT_TRUE(run.Acquire(ShopUser::kCommand));
    shop.dir.Write("count.csv", "stock_no,counted\n100,7\n");
    shop.dir.Write("update.csv", "stock_no,price2\n100,9.50\n");
    {
      ChangeSet step("A CHARGE TICKET WAITING");  // named on the error stream as a command begins
      StagePendingAdded(step, {"999", "10.00", "03-14-2024", "SMITH"});
      step.Commit();
    }
    const auto initial = Files(shop.dir.path());

    CommandRun beside;
    std::string printed;
    {
      std::optional<SaleBeside> sale;
      std::function<void()> at_start;
      if (c.when == When::kAtStart) {
        at_start = [&] {
          sale.emplace(shop, c.sale, 300);
          EXPECT_TRUE(sale->Holding(5000));
        };
      } else {
        shop.fakes.printer.on_write = [&](std::string_view) {
          if (sale) return;
          sale.emplace(shop, c.sale, 0);
          // A command that kept the step lock while it prints would keep the sale waiting.
          EXPECT_TRUE(sale->Recorded(10000)) << "the sale waited for the print";
        };
      }
      beside = Vrn(shop, c.args, at_start);
      ASSERT_TRUE(sale.has_value());
      if (c.when == When::kAtStart) {
        EXPECT_TRUE(sale->Recorded(10000));
      }
      shop.fakes.printer.on_write = nullptr;
      printed = shop.fakes.printer.bytes;
    }
    ASSERT_EQ(beside.code, 0) << beside.err;
    const auto after = Files(shop.dir.path());

    PutBack(shop, initial);
    shop.fakes.printer.bytes.clear();
    if (c.sale_first) RecordOneSale(shop, c.sale);
    const CommandRun alone = Vrn(shop, c.args);
    if (!c.sale_first) RecordOneSale(shop, c.sale);
    ASSERT_EQ(alone.code, 0) << alone.err;
    EXPECT_EQ(beside.out, alone.out);
    // A close's report is what it cleared: the same as the close made before the sale.
    if (!c.sale_first) { EXPECT_EQ(printed, shop.fakes.printer.bytes); }
    const auto oracle = Files(shop.dir.path());
    for (const auto& [file, bytes] : oracle) EXPECT_EQ(after.count(file) ? after.at(file) : "(missing)", bytes) << file;
    EXPECT_EQ(after.size(), oracle.size());
  }
}

// A list printed, then the item it names deleted by another program before the change is stored:
// the command says the printed list is void and changes nothing (it stored a receipt into the
// blanked record, or failed without saying why).
TEST(KeepingBesideASale, AListWhoseItemWentMeanwhileIsNotSaved) {
  TicketShop shop;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kCommand));
  bool deleted = false;
  std::string before;
  shop.fakes.printer.on_write = [&](std::string_view) {
    if (deleted) return;
    deleted = true;
    EXPECT_EQ(Vrn(shop, {"item-delete", "200"}).code, 0);
    before = Files(shop.dir.path()).at("VRN.DAT");
  };
  const CommandRun r = Vrn(shop, {"receive", "200", "5"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the list went to the printer, but the inventory was changed meanwhile by another program, "
                       "so the list was not saved (throw it away and run the command again): the stock number "
                       "\"200\" is not in the inventory; nothing was changed"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files(shop.dir.path()).at("VRN.DAT"), before);
}

// Two closes at once: the second, started while the first one's report prints (its totals read,
// not yet cleared), is refused and changes nothing; it would take the same totals away again
// (the day's totals below zero). Once the first has ended, a close works again.
TEST(KeepingBesideASale, ASecondCloseWhileOneRunsIsRefused) {
  TicketShop shop;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kCommand));
  RecordOneSale(shop, 1);
  bool tried = false;
  CommandRun second;
  std::map<std::string, std::string> during;
  shop.fakes.printer.on_write = [&](std::string_view) {
    if (tried) return;
    tried = true;
    during = Files(shop.dir.path());
    second = Vrn(shop, {"close-day"});
    EXPECT_EQ(Files(shop.dir.path()), during);
  };
  const CommandRun first = Vrn(shop, {"close-day"});
  shop.fakes.printer.on_write = nullptr;
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.err,
            "another program is closing a period of this shop now; nothing was closed: let it "
            "finish (its report tells what it cleared), then close again if need be\n");
  CompanyTotals t;
  ReadCompanyTotals(t);
  EXPECT_EQ(NumValue(t.SalesDaily), 0);
  EXPECT_EQ(Vrn(shop, {"close-day"}).code, 0);
}

// The money lines of one day's closing reports in the printer's bytes, added up: label -> sum.
std::map<std::string, double> ReportedDaily(const std::string& printed) {
  std::map<std::string, double> sums;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const char* label : {"DAILY SALES (incl tax): ", "DAILY CASH SALES (incl tax): ",
                              "DAILY CHARGE SALES (incl tax): ", "DAILY CARD SALES (incl tax): ",
                              "DAILY TAXABLE SALES: ", "DAILY NON-TAXABLE SALES: ", "QUANTITY SOLD TODAY: "})
      if (line.rfind(label, 0) == 0) sums[label] += std::stod(line.substr(39));
    if (line.rfind("ALL  ", 0) == 0) {
      std::istringstream w(line.substr(5));
      double sales = 0, cogs = 0;
      w >> sales >> cogs;
      sums["ALL SALES"] += sales;
      sums["ALL COGS"] += cogs;
    }
  }
  return sums;
}

std::vector<InventoryRecord> Items(const std::string& dat) {
  std::vector<InventoryRecord> out;
  for (size_t at = 0; at + InventoryRecord::kLength <= dat.size(); at += InventoryRecord::kLength)
    out.push_back(InventoryRecord::Decode(std::string_view(dat).substr(at, InventoryRecord::kLength)));
  return out;
}

// The totals of a "VRN.CMP" text, read by the programs' own reader in a folder of their own.
CompanyTotals Totals(const std::string& text) {
  const fs::path here = fs::current_path();
  fs::create_directory("totals.read");
  fs::current_path("totals.read");
  { std::ofstream("VRN.CMP", std::ios::binary) << text; }
  CompanyTotals t;
  ReadCompanyTotals(t);
  fs::current_path(here);
  fs::remove_all("totals.read");
  return t;
}

// Counters sell while this process receives stock, closes days and changes the settings through
// the commands: every sale is counted once (what the day closes reported and what the day holds
// now add up to the sales made), the stock is the start plus what was received less what was
// sold, and every other file is that of the same sales made one after the other.
TEST(KeepingBesideCounters, StressBooksHoldEverySaleOnce) {
  constexpr int kCounters = 4, kSales = 12, kRounds = 8;
  TicketShop shop;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kCommand));
  const std::string dir = shop.dir.path();
  const auto initial = Files(dir);
  std::vector<pid_t> pids;
  for (int k = 0; k < kCounters; ++k) {
    pid_t pid = ::fork();
    if (pid == 0) {
      std::mt19937 rng(unsigned(k) + 11);
      int code = 0;
      try {
        for (int i = 0; i < kSales; ++i) {
          ::usleep(rng() % 3000);
          FillSale(shop.p, k, i);
          TakeTicketNumber(shop.p);
          ::usleep(rng() % 1500);
          RecordSale(shop.p);
        }
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    pids.push_back(pid);
  }
  double received = 0;
  std::mt19937 rng(5);
  for (int round = 0; round < kRounds; ++round) {
    ::usleep(rng() % 4000);
    const int qty = 1 + round;
    CommandRun r = Vrn(shop, {"receive", "100", std::to_string(qty)});
    EXPECT_EQ(r.code, 0) << r.err;
    received += qty;
    r = Vrn(shop, {"close-day"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Vrn(shop, {"settings", "--name", "STRESS " + std::to_string(round)});
    EXPECT_EQ(r.code, 0) << r.err;
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto after = Files(dir);
  const std::map<std::string, double> reported = ReportedDaily(shop.fakes.printer.bytes);
  const std::vector<Stored> order = HistorySales(after.at("VRN.HST"));
  ASSERT_EQ(int(order.size()), kCounters * kSales);

  // The same sales one after the other, with no command between them.
  PutBack(shop, initial);
  for (const Stored& st : order) {
    FillSale(shop.p, st.counter, st.sale);
    shop.p.sale.TicketNo = NumText(double(st.number));
    RecordSale(shop.p);
  }
  const auto oracle = Files(dir);
  for (const auto& [file, bytes] : oracle)
    if (file != "VRN.CMP" && file != "VRN.DAT") {
      EXPECT_EQ(after.count(file) ? after.at(file) : "(missing)", bytes) << file;
    }
  EXPECT_EQ(after.size(), oracle.size());

  CompanyTotals books = Totals(after.at("VRN.CMP")), one = Totals(oracle.at("VRN.CMP"));
  EXPECT_EQ(books.CompanyName, "STRESS " + std::to_string(kRounds - 1));
  // The day's totals: what the closes cleared and what is left, together the day of all sales.
  const std::pair<const char*, std::string CompanyTotals::*> daily[] = {
      {"DAILY SALES (incl tax): ", &CompanyTotals::SalesDaily},
      {"DAILY CASH SALES (incl tax): ", &CompanyTotals::CashDaily},
      {"DAILY CHARGE SALES (incl tax): ", &CompanyTotals::ChargeDaily},
      {"DAILY CARD SALES (incl tax): ", &CompanyTotals::CardDaily},
      {"DAILY TAXABLE SALES: ", &CompanyTotals::TaxableDaily},
      {"DAILY NON-TAXABLE SALES: ", &CompanyTotals::NonTaxableDaily}};
  const double start_daily = NumValue(Totals(initial.at("VRN.CMP")).SalesDaily);
  EXPECT_GT(NumValue(one.SalesDaily), start_daily);  // the sales were made
  for (const auto& [label, field] : daily) {
    EXPECT_NEAR(NumValue(books.*field) + (reported.count(label) ? reported.at(label) : 0), NumValue(one.*field),
                0.001)
        << label;
    books.*field = one.*field;
  }
  double dept_sales = 0, dept_cogs = 0, one_sales = 0, one_cogs = 0;
  for (size_t d = 0; d < books.DeptTotals.size(); ++d) {
    dept_sales += NumValue(books.DeptTotals[d].SalesDaily);
    dept_cogs += NumValue(books.DeptTotals[d].CogsDaily);
    one_sales += NumValue(one.DeptTotals[d].SalesDaily);
    one_cogs += NumValue(one.DeptTotals[d].CogsDaily);
    books.DeptTotals[d].SalesDaily = one.DeptTotals[d].SalesDaily;
    books.DeptTotals[d].CogsDaily = one.DeptTotals[d].CogsDaily;
  }
  EXPECT_NEAR(dept_sales + reported.at("ALL SALES"), one_sales, 0.001);
  EXPECT_NEAR(dept_cogs + reported.at("ALL COGS"), one_cogs, 0.001);
  books.CompanyName = one.CompanyName;
  // Every other total (the week, month and year, the tax, the salesmen, the last ticket) is that
  // of the sales alone.
  EXPECT_EQ(CompanyTotalsText(CompanyTotalsAsFiled(books)), CompanyTotalsText(CompanyTotalsAsFiled(one)));

  // The stock: what was received on top of the sales; the day's sold counters as the totals.
  std::vector<InventoryRecord> items = Items(after.at("VRN.DAT")), alone = Items(oracle.at("VRN.DAT"));
  ASSERT_EQ(items.size(), alone.size());
  double sold_today = 0, alone_today = 0;
  for (size_t n = 0; n < items.size(); ++n) {
    sold_today += NumValue(items[n].SoldDTD);
    alone_today += NumValue(alone[n].SoldDTD);
    items[n].SoldDTD = alone[n].SoldDTD;
    if (Trimmed(items[n].StockNo) == "100") {
      EXPECT_NEAR(NumValue(items[n].QtyOnHand), NumValue(alone[n].QtyOnHand) + received, 0.001);
      items[n].QtyOnHand = alone[n].QtyOnHand;
    }
    EXPECT_EQ(items[n].Encode(), alone[n].Encode()) << "record " << n + 1;
  }
  EXPECT_NEAR(sold_today + reported.at("QUANTITY SOLD TODAY: "), alone_today, 0.001);
}

}  // namespace
}  // namespace vrn::ticket::testing
