// Benchmark of several counters recording at once, run by hand (scripts/bench_counters.sh):
// N processes record M sales each at full speed through the recording code the stress test
// uses, in one shop on the disk of the current directory; prints the sales recorded per second,
// the longest any counter waited for the step lock, how long a step held it (on average and at
// the longest), and whether the books equal those of one
// counter that made the same sales one after the other in the history's order.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/devices.h"
#include "platform/journal.h"
#include "tests/vrntkt/counters_sales.h"
#include "vrninc/file_names.h"

using namespace vrn;
using namespace vrn::ticket;
using namespace vrn::ticket::testing;

int main(int argc, char** argv) {
  const int counters = argc > 1 ? std::atoi(argv[1]) : 1;
  const int sales = argc > 2 ? std::atoi(argv[2]) : 200;
  if (counters < 1 || sales < 1) {
    std::fprintf(stderr, "usage: vrntkt_counters_bench COUNTERS SALES-EACH\n");
    return 2;
  }
  TicketShop shop;
  const std::string dir = shop.dir.path();
  const auto initial = Files(dir);
  int waits[2];
  if (::pipe(waits) != 0) return 1;
  const auto begin = std::chrono::steady_clock::now();
  for (int k = 0; k < counters; ++k) {
    if (::fork() != 0) continue;
    ProgramLock run;
    if (!run.Acquire(ShopUser::kTicket)) ::_exit(3);
    for (int i = 0; i < sales; ++i) {
      FillSale(shop.p, k, i);
      TakeTicketNumber(shop.p);
      RecordSale(shop.p);
    }
    const StepLock::Times held = StepLock::HoldTimes();
    const int64_t report[4] = {StepLock::LongestWaitMicros(), held.holds, held.total_us, held.longest_us};
    if (::write(waits[1], report, sizeof report) != sizeof report) ::_exit(4);
    ::_exit(0);
  }
  ::close(waits[1]);
  bool all_ran = true;
  for (int k = 0; k < counters; ++k) {
    int status = 0;
    if (::wait(&status) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) all_ran = false;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  int64_t longest = 0, holds = 0, held_us = 0, longest_hold = 0;
  for (int64_t r[4]; ::read(waits[0], r, sizeof r) == sizeof r;) {
    longest = std::max(longest, r[0]);
    holds += r[1];
    held_us += r[2];
    longest_hold = std::max(longest_hold, r[3]);
  }

  // The one-counter oracle, as in the stress test.
  const auto after = Files(dir);
  const std::vector<Stored> order = HistorySales(after.at(kHistoryFile));
  std::set<int64_t> numbers;
  bool exact = all_ran && int(order.size()) == counters * sales;
  for (const Stored& st : order) exact = numbers.insert(st.number).second && !st.voided && exact;
  exact = exact && OneByOne(shop, initial, order) == after;
  std::printf("%2d counters  %6d sales  %7.3f s  %8.1f sales/s  longest step-lock wait %7.2f ms  "
              "step lock held %5.2f ms a time (longest %6.2f ms)  books %s\n",
              counters, counters * sales, seconds, counters * sales / seconds, double(longest) / 1000.0,
              holds ? double(held_us) / double(holds) / 1000.0 : 0.0, double(longest_hold) / 1000.0,
              exact ? "exact" : "DIFFER");
  return exact ? 0 : 1;
}
