// Writes a large "VRN.HST" for the history benchmark into the current directory: N ticket
// records made by the ticket program's own record writer, 250 a day from 01-01-2015 on, with
// 1 to 5 lines each, clients "CLIENT 0000" to "CLIENT 4999", and a comment entry after every
// 97th ticket. Usage: vrn_genhistory N
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/vrn/history_fixture.h"

int main(int argc, char** argv) {
  const long long n = argc == 2 ? std::atoll(argv[1]) : 0;
  if (n < 1) {
    std::fprintf(stderr, "usage: vrn_genhistory TICKETS\n");
    return 2;
  }
  using vrn::history::testing::Sale;
  std::ofstream out("VRN.HST", std::ios::binary | std::ios::trunc);
  std::string block;
  char date[32], time[32], client[32], stock[32];
  for (long long i = 0; i < n; ++i) {
    const long long day = i / 250;  // months of 28 days keep every date a real one
    std::snprintf(date, sizeof date, "%02lld-%02lld-%04lld", day / 28 % 12 + 1, day % 28 + 1,
                  2015 + day / 336);
    const long long second = 8 * 3600 + (i % 250) * 120;
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", second / 3600, second / 60 % 60, second % 60);
    std::snprintf(client, sizeof client, "CLIENT %04lld", i * 7 % 5000);
    Sale sale{date, time, int(i + 1), client, std::to_string(i % 20 + 1), {}, i % 3 == 0 ? 5.0 : 0.0};
    for (int l = 0; l <= i % 5; ++l) {
      std::snprintf(stock, sizeof stock, "ITEM%06lld", (i * 31 + l) % 100000);
      sale.lines.push_back({stock, std::to_string(l + 1), std::to_string(l * 3 + 1) + ".25",
                            l % 2 ? "N" : "Y"});
    }
    block += vrn::history::testing::RecordOf(sale);
    if (i % 97 == 96) block += vrn::history::testing::CommentOf(date, "CALLED ABOUT AN ORDER");
    if (block.size() > (4 << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  return out ? 0 : 1;
}
