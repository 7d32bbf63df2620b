// The history file's entries, written and read back: the layout of the ticket record (its rules,
// labels and columns) and of the comment entry, the formatters that write them, a block reader
// that cuts the file into lines, and a line-by-line recogniser of the two entries.
#include "vrninc/history_record.h"

#include <algorithm>
#include <cstring>

#include "numtext/numtext.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "vrninc/columns.h"

namespace vrn {

namespace {

constexpr size_t kBlock = 1 << 20;  // bytes read from the file at a time
constexpr const char* kCrLf = "\r\n";

// The layout of a ticket record. Columns are counted from 1.
const std::string kEquals(79, '=');  // the rule that opens and closes a record
const std::string kDashes(79, '-');  // the rule under the heading
// The header line: date, time and ticket number.
constexpr std::string_view kGap = "   ";
constexpr std::string_view kTicketMark = "   TICKET #: ";
constexpr size_t kDateWidth = 10, kTimeWidth = 8;
constexpr size_t kTimeAt = kDateWidth + kGap.size();   // offsets in the header line
constexpr size_t kMarkAt = kTimeAt + kTimeWidth;
constexpr size_t kNumberAt = kMarkAt + kTicketMark.size();
// The client block.
constexpr std::string_view kClientLabel = "CLIENT NAME: ";
constexpr std::string_view kSalesmanLabel = "SALESMAN: ";
constexpr std::string_view kAddressLabel = "ADDRESS:     ";
constexpr std::string_view kCityLabel = "CITY ST ZIP: ";
constexpr int kSalesmanCol = 55;  // "SALESMAN: " on the client line, the phone on the city line
// An item line: the quantity, the stock number, the price, the tax flag and the line total.
constexpr int kStockCol = 14, kPriceCol = 36, kFlagCol = 53, kLineTotalCol = 67;
constexpr size_t kStockWidth = 20;
// The totals: a rule, then each label with its amount.
constexpr int kLabelCol = 40, kAmountCol = 67;
constexpr std::string_view kSubtotalLabel = "SUBTOTAL", kSalesTaxLabel = "SALESTAX",
                           kGstLabel = "GST     ", kTotalLabel = "   TOTAL", kRegLabel = "R: ";
constexpr size_t kMoneyWidth = kMoneyTemplate.size();
// A comment entry: the date, two blanks, the comment.
constexpr std::string_view kCommentGap = "  ";

constexpr size_t Index(int col) { return size_t(col - 1); }

const std::string kHeading =
    Columns().At(1, "QTY").At(kStockCol, "STOCK #").At(kPriceCol, "   PRICE").At(51, "TXBL?            SBTL").Text();
const std::string kTotalsRule = Columns().At(kAmountCol, "----------").Text();

std::string Money(const std::string& number_text) { return Using(kMoneyTemplate, NumValue(number_text)); }

// A comment line of a record is written only when it begins above the blank.
bool StoredComment(std::string_view l) { return !l.empty() && (unsigned char)l[0] > ' '; }

bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view RightTrim(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}
std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  return begin == std::string_view::npos ? std::string_view() : RightTrim(s.substr(begin));
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A field written by a money template ("###,###.##"): blanks, an optional "%" (a value wider
// than the template), an optional minus sign, digits grouped by commas, the point and two
// digits. The plain decimal text of it ("-1234.50") goes into out.
bool MoneyField(std::string_view field, std::string& out) {
  std::string_view s = Trim(field);
  if (!s.empty() && s.front() == '%') s.remove_prefix(1);
  out.clear();
  if (!s.empty() && s.front() == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  size_t point = s.find('.');
  if (point == std::string_view::npos || s.size() - point != 3 || !Digits(s.substr(point + 1)))
    return false;
  std::string_view whole = s.substr(0, point);
  bool digit_seen = false;
  for (char c : whole) {
    if (c == ',' && digit_seen) continue;
    if (c < '0' || c > '9') return false;
    digit_seen = true;
    out += c;
  }
  if (!digit_seen) out += '0';
  out.append(s.substr(point));
  return true;
}

// "HH:MM:SS".
bool TimeText(std::string_view t) {
  return t.size() == 8 && t[2] == ':' && t[5] == ':' && Digits(t.substr(0, 2)) &&
         Digits(t.substr(3, 2)) && Digits(t.substr(6, 2));
}

// A totals line: the label at its column and the amount at its own. An amount too wide for its
// template ("%" and the whole number) runs on past the template's width; nothing follows it.
bool AmountLine(std::string_view l, std::string_view label, std::string& amount) {
  const size_t at = Index(kLabelCol), value = Index(kAmountCol);
  return l.size() >= value + kMoneyWidth && Blank(l.substr(0, at)) && l.substr(at, label.size()) == label &&
         Blank(l.substr(at + label.size(), value - at - label.size())) && MoneyField(l.substr(value), amount);
}

// An item line. A number too wide for its template runs on into the blanks after it: the
// quantity up to the blank before the stock number, the price up to the blank before the tax
// flag, the line total to the end of the line.
bool ItemLine(std::string_view l, HistoryItem& item) {
  const size_t stock = Index(kStockCol), price = Index(kPriceCol), flag = Index(kFlagCol),
               total = Index(kLineTotalCol);
  if (l.size() < total + kMoneyWidth) return false;
  if (!Blank(l.substr(stock + kStockWidth, price - stock - kStockWidth)) ||
      !Blank(l.substr(flag + 1, total - flag - 1)))
    return false;
  std::string_view stock_no = RightTrim(l.substr(stock, price - stock));
  if (stock_no.empty() || l[stock - 1] != ' ' || l[flag - 1] != ' ') return false;
  if (!MoneyField(l.substr(0, stock - 1), item.qty) ||
      !MoneyField(l.substr(price, flag - 1 - price), item.unit_price) ||
      !MoneyField(l.substr(total), item.line_total))
    return false;
  item.stock_no.assign(stock_no);
  item.tax_flag.assign(RightTrim(l.substr(flag, 1)));
  return true;
}

// A comment line of a record: stored only when it begins above the blank.
bool RecordComment(std::string_view l) { return StoredComment(l) && l != kEquals; }

// The recogniser: fed one line at a time, it follows the record form line by line; a line that
// does not fit where it stands ends the record in hand as damaged and is looked at afresh.
class EntryReader {
 public:
  EntryReader(const std::function<bool(const HistoryEntry&)>& on_entry,
              const std::function<void(const DamagedRun&)>& on_damage)
      : on_entry_(on_entry), on_damage_(on_damage) {}

  // One line without its line end; crlf tells whether it ended in CR LF. False once the
  // caller asked to stop.
  bool Feed(std::string_view line, bool crlf) {
    ++line_no_;
    // A line cut off by a full disk lost its line end, so what was appended after it is glued
    // on. The cut part is taken as a line without its end (damage, with the record it belongs
    // to) and the rest afresh, on the same line number, so the entry appended next is read
    // whole.
    if (crlf)
      for (size_t cut; (cut = CutPart(line)) > 0; line.remove_prefix(cut)) {
        Take(line.substr(0, cut), false);
        offset_ += int64_t(cut);
      }
    Take(line, crlf);
    offset_ += int64_t(line.size()) + (crlf ? 2 : 0);
    return !stopped_;
  }
  // The end of the file: a record still open was cut off.
  void Finish() {
    if (state_ != State::kIdle) DropRecord(line_no_);
    FlushDamage();
  }
  // For lines cut without CR LF, the offset counts the bytes the caller reports.
  void AddBytes(int64_t n) { offset_ += n; }

 private:
  enum class State {
    kIdle, kHeader, kClient, kAddress, kCity, kHeading, kRule, kItems, kSubtotal, kSalesTax, kGstOrTotal,
    kTotal, kAfterTotal, kComment0, kComment1, kEnd,
  };

  // The length of the cut part at the start of a line ended by CR LF, or 0 when it is whole. A
  // carriage return inside a line is the end of a line that lost its line feed: what follows it
  // was written later. A rule at the end of a longer line starts the ticket record appended
  // after a line cut anywhere (no line the ticket program writes is longer and ends in one).
  static size_t CutPart(std::string_view line) {
    if (size_t cr = line.find('\r'); cr != std::string_view::npos) return cr + 1;
    if (line.size() > kEquals.size() && line.ends_with(kEquals)) return line.size() - kEquals.size();
    return 0;
  }

  // Takes one line: the record in hand goes on with it, or it starts a new entry.
  void Take(std::string_view line, bool crlf) {
    while (true) {
      if (state_ == State::kIdle) {
        Idle(line, crlf);
        return;
      }
      if (crlf && InRecord(line)) return;
      // The record in hand is damaged: its lines join the damaged run, this line is looked at
      // again from the start.
      DropRecord(line_no_ - 1);
    }
  }

  void Idle(std::string_view line, bool crlf) {
    if (crlf && line == kEquals) {
      Begin(HistoryEntry::Kind::kTicket, line);
      state_ = State::kHeader;
      return;
    }
    const size_t comment_at = kDateWidth + kCommentGap.size();
    if (crlf && line.size() >= comment_at && line.size() <= comment_at + kCommentEntryWidth &&
        line.substr(kDateWidth, kCommentGap.size()) == kCommentGap) {
      int key = DateKey(line.substr(0, kDateWidth));
      if (key != 0) {
        Begin(HistoryEntry::Kind::kComment, line);
        entry_.date.assign(line.substr(0, kDateWidth));
        entry_.date_key = key;
        entry_.comment.assign(line.substr(comment_at));
        Emit();
        return;
      }
    }
    MarkDamaged(line_no_, line_no_);
  }

  void Begin(HistoryEntry::Kind kind, std::string_view line) {
    entry_.kind = kind;
    entry_.offset = offset_;
    entry_.first_line = line_no_;
    entry_.text.assign(line).append(kCrLf);
    // The entry is reused, so its texts keep their room: what the new entry does not set is
    // emptied.
    for (std::string* field : {&entry_.date, &entry_.time, &entry_.ticket, &entry_.client_name,
                               &entry_.salesman, &entry_.address, &entry_.city_st_zip, &entry_.phone,
                               &entry_.subtotal, &entry_.sales_tax, &entry_.total, &entry_.comment})
      field->clear();
    entry_.items.clear();
    entry_.gst = "0.00";
    entry_.gst_line = false;
    entry_.gst_reg.reset();
    entry_.comments.clear();
  }

  // Takes a line of the record in hand; false when it does not fit there.
  bool InRecord(std::string_view l) {
    HistoryEntry& e = entry_;
    switch (state_) {
      case State::kHeader: {
        // "MM-DD-YYYY   HH:MM:SS   TICKET #: " and the number.
        if (l.size() <= kNumberAt || l.substr(kDateWidth, kGap.size()) != kGap ||
            l.substr(kMarkAt, kTicketMark.size()) != kTicketMark)
          return false;
        int key = DateKey(l.substr(0, kDateWidth));
        std::string_view number = Trim(l.substr(kNumberAt));
        if (key == 0 || !TimeText(l.substr(kTimeAt, kTimeWidth)) || !Digits(number)) return false;
        e.date.assign(l.substr(0, kDateWidth));
        e.date_key = key;
        e.time.assign(l.substr(kTimeAt, kTimeWidth));
        e.ticket.assign(number);
        state_ = State::kClient;
        break;
      }
      case State::kClient: {
        const size_t name = kClientLabel.size(), salesman = Index(kSalesmanCol);
        if (l.size() < salesman + kSalesmanLabel.size() || !l.starts_with(kClientLabel) ||
            l.substr(salesman, kSalesmanLabel.size()) != kSalesmanLabel)
          return false;
        e.client_name.assign(RightTrim(l.substr(name, salesman - name)));
        e.salesman.assign(Trim(l.substr(salesman + kSalesmanLabel.size())));
        state_ = State::kAddress;
        break;
      }
      case State::kAddress:
        if (!l.starts_with(kAddressLabel)) return false;
        e.address.assign(RightTrim(l.substr(kAddressLabel.size())));
        state_ = State::kCity;
        break;
      case State::kCity: {
        const size_t city = kCityLabel.size(), phone = Index(kSalesmanCol);
        if (l.size() < phone || !l.starts_with(kCityLabel)) return false;
        e.city_st_zip.assign(RightTrim(l.substr(city, phone - city)));
        e.phone.assign(RightTrim(l.substr(phone)));
        state_ = State::kHeading;
        break;
      }
      case State::kHeading:
        if (l != kHeading) return false;
        state_ = State::kRule;
        break;
      case State::kRule:
        if (l != kDashes) return false;
        state_ = State::kItems;
        break;
      case State::kItems:
        if (l == kTotalsRule) {
          state_ = State::kSubtotal;
          break;
        }
        e.items.emplace_back();
        if (!ItemLine(l, e.items.back())) return false;
        break;
      case State::kSubtotal:
        if (!AmountLine(l, kSubtotalLabel, e.subtotal)) return false;
        state_ = State::kSalesTax;
        break;
      case State::kSalesTax:
        if (!AmountLine(l, kSalesTaxLabel, e.sales_tax)) return false;
        state_ = State::kGstOrTotal;
        break;
      case State::kGstOrTotal:
        if (AmountLine(l, kGstLabel, e.gst)) {
          e.gst_line = true;
          state_ = State::kTotal;
          break;
        }
        [[fallthrough]];
      case State::kTotal:
        if (!AmountLine(l, kTotalLabel, e.total)) return false;
        state_ = State::kAfterTotal;
        break;
      case State::kAfterTotal:
        if (const size_t at = Index(kLabelCol);
            l.size() >= at + kRegLabel.size() && Blank(l.substr(0, at)) && l.substr(at, kRegLabel.size()) == kRegLabel) {
          e.gst_reg.emplace(RightTrim(l.substr(at + kRegLabel.size())));
          state_ = State::kComment0;
          break;
        }
        [[fallthrough]];
      case State::kComment0:
      case State::kComment1:
      case State::kEnd:
        if (l == kEquals) {
          entry_.text.append(l).append(kCrLf);
          entry_.last_line = line_no_;
          Emit();
          state_ = State::kIdle;
          return true;
        }
        if (state_ == State::kEnd || !RecordComment(l)) return false;
        e.comments.emplace_back(l);
        state_ = state_ == State::kComment1 ? State::kEnd : State::kComment1;
        break;
      case State::kIdle:
        return false;
    }
    e.text.append(l).append(kCrLf);
    return true;
  }

  void Emit() {
    if (entry_.kind == HistoryEntry::Kind::kComment) entry_.last_line = line_no_;
    FlushDamage();
    if (!on_entry_(entry_)) stopped_ = true;
  }

  // The record in hand, up to line last, is no whole record: its lines join the damaged run, and
  // so does its ticket number once its header line was read.
  void DropRecord(int64_t last) {
    MarkDamaged(entry_.first_line, last);
    if (state_ != State::kHeader) damage_.tickets.push_back(entry_.ticket);
    state_ = State::kIdle;
  }

  void MarkDamaged(int64_t first, int64_t last) {
    if (last < first) return;
    if (damage_.first_line == 0) damage_.first_line = first;
    damage_.last_line = last;
  }
  void FlushDamage() {
    if (damage_.first_line == 0) return;
    on_damage_(damage_);
    damage_ = DamagedRun{};
  }

  const std::function<bool(const HistoryEntry&)>& on_entry_;
  const std::function<void(const DamagedRun&)>& on_damage_;
  State state_ = State::kIdle;
  HistoryEntry entry_;  // the entry being read (reused, so its texts keep their room)
  DamagedRun damage_;   // lines not yet reported that belong to no whole entry
  int64_t line_no_ = 0; // number of the line being fed
  int64_t offset_ = 0;  // byte offset of the line being fed
  bool stopped_ = false;
};

}  // namespace

std::string TicketRecordText(const TicketRecord& r) {
  std::string out;
  auto line = [&out](std::string_view text) { out.append(text).append(kCrLf); };
  auto amount = [&line](std::string_view label, const std::string& value) {
    line(Columns().At(kLabelCol, label).At(kAmountCol, Money(value)).Text());
  };
  line(kEquals);
  line(r.date + std::string(kGap) + r.time + std::string(kTicketMark) + NumberForm(NumValue(r.ticket)));
  line(Columns().Add(kClientLabel).Add(r.client_name).At(kSalesmanCol, kSalesmanLabel).Add(r.salesman).Text());
  line(std::string(kAddressLabel) + r.address);
  line(Columns().Add(kCityLabel).Add(r.city_st_zip).At(kSalesmanCol, r.phone).Text());
  line(kHeading);
  line(kDashes);
  for (const HistoryItem& i : r.items)
    line(Columns()
             .Add(Using(kMoneyTemplate, NumValue(i.qty)))
             .Blanks(2)
             .At(kStockCol, i.stock_no)
             .At(kPriceCol, Money(i.unit_price))
             .At(kFlagCol, i.tax_flag)
             .At(kLineTotalCol, Money(i.line_total))
             .Text());
  line(kTotalsRule);
  amount(kSubtotalLabel, r.subtotal);
  amount(kSalesTaxLabel, r.sales_tax);
  if (r.gst_line) amount(kGstLabel, r.gst);
  amount(kTotalLabel, r.total);
  if (r.gst_reg) line(Columns().At(kLabelCol, kRegLabel).Add(*r.gst_reg).Text());
  int comments = 0;
  for (const std::string& c : r.comments)
    if (StoredComment(c) && ++comments <= 2) line(c);
  line(kEquals);
  return out;
}

std::string CommentEntryText(std::string_view date, std::string_view comment) {
  return std::string(date).append(kCommentGap).append(comment).append(kCrLf);
}

std::string VoidTicketEntryText(std::string_view date, std::string_view time, int64_t ticket) {
  return CommentEntryText(date, "TICKET " + std::to_string(ticket) + " VOID " + std::string(time));
}

int64_t VoidedTicketOf(const std::string& comment) {
  const std::string head = "TICKET ";
  if (comment.compare(0, head.size(), head) != 0) return 0;
  size_t i = head.size();
  int64_t n = 0;
  while (i < comment.size() && comment[i] >= '0' && comment[i] <= '9' && n < (int64_t(1) << 40))
    n = n * 10 + (comment[i++] - '0');
  if (i == head.size() || comment.compare(i, 6, " VOID ") != 0) return 0;
  return n;
}

int DateKey(std::string_view d) {
  if (d.size() != 10 || d[2] != '-' || d[5] != '-' || !Digits(d.substr(0, 2)) ||
      !Digits(d.substr(3, 2)) || !Digits(d.substr(6, 4)))
    return 0;
  int month = (d[0] - '0') * 10 + (d[1] - '0');
  int day = (d[3] - '0') * 10 + (d[4] - '0');
  int year = std::stoi(std::string(d.substr(6, 4)));
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return 0;
  return year * 10000 + month * 100 + day;
}

void ScanHistory(const std::string& path, const std::function<bool(const HistoryEntry&)>& on_entry,
                 const std::function<void(const DamagedRun&)>& on_damage, int64_t from) {
  DiskFile f = DiskFile::Open(path, DiskFile::Mode::kRead);
  EntryReader reader(on_entry, on_damage);
  // What is read: the file as the last step left it (its length taken under the step lock, so no
  // entry half appended by another program is in it); entries appended while the walk runs are
  // left out, and the walk itself holds no lock (a print or a full pipe may make it wait).
  int64_t size = 0;
  {
    StepLock step;
    size = f.Size();
  }
  int64_t read_to = std::min(from, size);  // file offset up to which the file has been read into buf
  reader.AddBytes(read_to);
  std::string buf;      // bytes read but not yet cut into lines
  size_t at = 0;        // start of the next line in buf
  bool go_on = true;
  while (go_on) {
    const char* start = buf.data() + at;
    const void* nl = std::memchr(start, '\n', buf.size() - at);
    if (nl == nullptr) {
      if (read_to >= size) {
        // The file ends without a line end: a line cut off.
        if (at < buf.size()) {
          std::string_view line(start, buf.size() - at);
          reader.Feed(line, false);
        }
        break;
      }
      buf.erase(0, at);
      at = 0;
      std::string block = f.ReadAt(read_to, kBlock);
      if (block.empty()) {  // the file shrank under the walk: what was read is all there is
        size = read_to;
        continue;
      }
      read_to += int64_t(block.size());
      buf += block;
      continue;
    }
    size_t end = size_t(static_cast<const char*>(nl) - buf.data());  // index of the '\n'
    std::string_view line(start, end - at);
    bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) {
      line.remove_suffix(1);
      go_on = reader.Feed(line, true);
    } else {
      // A line ended by a bare line feed is not one the ticket program wrote.
      go_on = reader.Feed(line, false);
      reader.AddBytes(1);
    }
    at = end + 1;
  }
  if (go_on) reader.Finish();
  f.Close();
}

std::optional<HistoryEntry> ParseEntry(std::string_view text) {
  std::optional<HistoryEntry> found;
  int entries = 0;
  bool damaged = false;
  std::function<bool(const HistoryEntry&)> on_entry = [&](const HistoryEntry& e) {
    if (++entries == 1) found = e;
    return true;
  };
  std::function<void(const DamagedRun&)> on_damage = [&](const DamagedRun&) { damaged = true; };
  EntryReader reader(on_entry, on_damage);
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) {
      reader.Feed(text.substr(at), false);
      break;
    }
    std::string_view line = text.substr(at, nl - at);
    bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    reader.Feed(line, crlf);
    at = nl + 1;
  }
  reader.Finish();
  if (damaged || entries != 1 || found->text != text) return std::nullopt;
  return found;
}

std::vector<std::string_view> EntryLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace vrn
