// The entries of "VRN.HST" written by the formatters and read back by the reader: every record
// and comment entry of the table reads back as the values it was written from, one record's
// bytes stand exactly where the layout puts them, and what the reader could not tell apart is
// never written.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "vrninc/history_record.h"

namespace vrn {
namespace {

// A record with one item and no GST; rows change what they test.
TicketRecord Plain() {
  TicketRecord r;
  r.date = "03-15-2024";
  r.time = "14:30:05";
  r.ticket = "1001";
  r.client_name = "JONES HARDWARE";
  r.salesman = "7";
  r.address = "12 MAIN ST";
  r.city_st_zip = "SPRINGFIELD IL 62701";
  r.phone = "(217)555-0100";
  r.items = {{"2.00", "100", "10.00", "Y", "20.00"}};
  r.subtotal = "20.00";
  r.sales_tax = "1.30";
  r.gst = "0.00";
  r.total = "21.30";
  return r;
}

template <typename Change>
TicketRecord With(Change change) {
  TicketRecord r = Plain();
  change(r);
  return r;
}

struct RecordCase {
  const char* name;
  TicketRecord record;
  std::optional<std::vector<std::string>> comments_read;  // when not those written
};

const RecordCase kRecords[] = {
    {"one item, no GST", Plain(), {}},
    {"the GST line, the registration and two comments", With([](TicketRecord& r) {
       r.gst_line = true;
       r.gst = "1.00";
       r.total = "22.30";
       r.gst_reg = "R123456789";
       r.comments = {"PAID IN FULL", "CALL BACK"};
     }), {}},
    // A negative GST percent writes the registration without the amount line.
    {"the registration alone", With([](TicketRecord& r) { r.gst_reg = "R1"; }), {}},
    {"an empty registration number", With([](TicketRecord& r) { r.gst_reg = ""; }), {}},
    {"no client: the client lines end early", With([](TicketRecord& r) {
       r.client_name = r.address = r.city_st_zip = r.phone = "";
       r.salesman = "100";
     }), {}},
    {"a name with a comma, quotes and an accented letter",
     With([](TicketRecord& r) { r.client_name = "SMITH, JOHN \"JJ\" CAF\x90 ROMA 0123456789"; }), {}},
    {"special, negative and fractional lines", With([](TicketRecord& r) {
       r.items = {{"1.00", "S", "1.50", "N", "1.50"},
                  {"-1.00", "200", "4.99", "Y", "-4.99"},
                  {"0.25", "A-7 WITH BLANKS", "0.50", "Y", "0.13"},
                  {"999999.99", "12345678901234567890", "0.01", "N", "10000.00"}};
     }), {}},
    // Amounts wider than their template run on with "%" and read back whole.
    {"amounts wider than their columns", With([](TicketRecord& r) {
       r.items = {{"1000.00", "A-7", "1234500.00", "N", "1234500000.00"}};
       r.subtotal = "1234500000.00";
       r.sales_tax = "-80242500.00";
       r.total = "1154257500.00";
     }), {}},
    {"a comment that looks like a header", With([](TicketRecord& r) {
       r.comments = {"03-15-2024   14:30:05   TICKET #: 9999", "TICKET #: 8888"};
     }), {}},
    // A comment line beginning with a blank (or empty) is never written: read back, it could
    // not be told from what follows the record. At most two are written.
    {"blank-led and empty comments are left out", With([](TicketRecord& r) {
       r.comments = {" INDENTED", "", "KEPT"};
     }), std::vector<std::string>{"KEPT"}},
    {"a third comment is left out", With([](TicketRecord& r) { r.comments = {"ONE", "TWO", "THREE"}; }),
     std::vector<std::string>{"ONE", "TWO"}},
};

TEST(HistoryRecord, EveryRecordReadsBackAsWritten) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    const std::string text = TicketRecordText(c.record);
    std::optional<HistoryEntry> e = ParseEntry(text);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(e->kind, HistoryEntry::Kind::kTicket);
    EXPECT_EQ(e->text, text);
    EXPECT_EQ(e->date_key, 20240315);
    TicketRecord expected = c.record;
    if (c.comments_read) expected.comments = *c.comments_read;
    EXPECT_TRUE(static_cast<const TicketRecord&>(*e) == expected) << text;
    EXPECT_EQ(e->items, expected.items);
    EXPECT_EQ(e->comments, expected.comments);
    EXPECT_EQ(e->gst_reg, expected.gst_reg);
  }
}

// The layout itself, column for column: the ticket number in the standard number form, the
// client block, the heading, the items, the totals and the comment.
TEST(HistoryRecord, TheBytesOfARecord) {
  TicketRecord r = Plain();
  r.items.push_back({"1", "S", "1.5", "N", "1.5"});  // number text, as the ticket holds it
  r.subtotal = "21.5";
  r.gst_line = true;
  r.gst = "1.08";
  r.total = "23.88";
  r.gst_reg = "R123456789";
  r.comments = {"PAID IN FULL"};
  const std::string equals(79, '='), dashes(79, '-');
  const std::vector<std::string> lines = {
      equals,
      "03-15-2024   14:30:05   TICKET #:  1001 ",
      "CLIENT NAME: JONES HARDWARE                           SALESMAN: 7",
      "ADDRESS:     12 MAIN ST",
      "CITY ST ZIP: SPRINGFIELD IL 62701                     (217)555-0100",
      "QTY          STOCK #                  PRICE       TXBL?            SBTL",
      dashes,
      "      2.00   100                        10.00       Y                  20.00",
      "      1.00   S                           1.50       N                   1.50",
      "                                                                  ----------",
      "                                       SUBTOTAL                        21.50",
      "                                       SALESTAX                         1.30",
      "                                       GST                              1.08",
      "                                          TOTAL                        23.88",
      "                                       R: R123456789",
      "PAID IN FULL",
      equals,
  };
  std::string expected;
  for (const std::string& l : lines) expected += l + "\r\n";
  EXPECT_EQ(TicketRecordText(r), expected);
}

TEST(HistoryRecord, CommentEntriesReadBackAsTyped) {
  const char* const comments[] = {"CALLED ABOUT ORDER", "  ", "", "TICKET #: 9999",
                                  "03-15-2024   14:30:05   TICKET #: 9999"};
  std::vector<std::string> all(std::begin(comments), std::end(comments));
  all.push_back(std::string(kCommentEntryWidth, 'W'));  // the widest the prompt takes
  for (const std::string& comment : all) {
    SCOPED_TRACE(comment);
    const std::string text = CommentEntryText("02-29-2024", comment);
    EXPECT_EQ(text, "02-29-2024  " + comment + "\r\n");
    std::optional<HistoryEntry> e = ParseEntry(text);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, HistoryEntry::Kind::kComment);
    EXPECT_EQ(e->date, "02-29-2024");
    EXPECT_EQ(e->date_key, 20240229);
    EXPECT_EQ(e->comment, comment);
    EXPECT_TRUE(e->ticket.empty());
  }
}

}  // namespace
}  // namespace vrn
