// Reading and writing "VRN.CMP". Lines 1 to 311 are read as whole lines; from line 312 on the
// values are read item by item (leading blanks skipped, an item ending at a comma or the line end),
// which is why the main system program never puts commas in those lines.
#include "vrninc/company.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "numtext/numtext.h"
#include "vrninc/file_names.h"

namespace vrn {

namespace {

// The items of lines from `first` on, as a sequential reader of comma-separated values sees them.
class ItemReader {
 public:
  // `first` is a 0-based index into `lines`, which is held by reference and must outlive the
  // reader.
  ItemReader(const std::vector<std::string>& lines, size_t first) : lines_(lines), line_(first) {}
  // Takes one item and leaves line_ and pos_ at the start of the following one. A blank line still
  // yields one empty item, so file lines keep their place. At the end it returns false and leaves
  // item alone.
  bool Next(std::string& item) {
    if (line_ >= lines_.size()) return false;
    const std::string& l = lines_[line_];
    size_t i = pos_;
    while (i < l.size() && l[i] == ' ') ++i;
    std::string out;
    // Quotes keep commas and outer blanks in the item: "A, B",7 gives A, B and then 7. An unclosed
    // quote takes the rest of the line, and text between the closing quote and the next comma is
    // dropped.
    if (i < l.size() && l[i] == '"') {
      size_t close = l.find('"', i + 1);
      out = l.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? l.size() : close + 1;
      while (i < l.size() && l[i] != ',') ++i;
    } else {
      while (i < l.size() && l[i] != ',') out += l[i++];
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    if (i < l.size() && l[i] == ',') {
      // A comma as the last character leaves pos_ at the line's end, so "A," gives A and then an
      // empty item.
      pos_ = i + 1;  // the rest of the line is the next item
    } else {
      ++line_;
      pos_ = 0;
    }
    item = out;
    return true;
  }

 private:
  const std::vector<std::string>& lines_;
  size_t line_;
  size_t pos_ = 0;
};

}  // namespace

float PercentRate(std::string_view percent) { return float(NumValue(percent) / 100.0); }

void ReadCompanyTotals(CompanyTotals& t) {
  std::vector<std::string> lines = ReadTextLines(kCompanyFile);
  // Capped at 455, since CompanyFileShort promises a count below 456.
  auto Short = [&]() {
    throw CompanyFileShort(int(std::min(lines.size(), size_t(CompanyTotals::kLines - 1))));
  };
  size_t n = 0;
  auto line = [&](std::string& field) {
    if (n >= lines.size()) Short();
    field = lines[n++];
  };
  line(t.CompanyName);
  line(t.CompanyAddress);
  line(t.CompanyCityStZip);
  line(t.CompanyPhone);
  line(t.SalesTaxPercent);
  t.SalesTaxRate = PercentRate(t.SalesTaxPercent);
  for (auto m : kCompanyLines6To23) line(t.*m);
  for (auto& d : t.DeptTotals)
    for (auto m : kDeptLines) line(d.*m);

  ItemReader items(lines, n);
  std::string item;
  auto next = [&](std::string& field) {
    if (!items.Next(item)) Short();
    field = item;
  };
  for (float& s : t.SalesmanSales) {
    if (!items.Next(item)) Short();
    s = float(NumValue(item));
  }
  for (auto& st : t.TaxStates) {
    next(st.TaxStateCode);
    next(st.TaxStatePercent);
    next(st.TaxStateTaxYTD);
  }
  next(t.DrawerEnabled);
  next(t.DrawerPort);
  next(t.DrawerCode);
  next(t.QuickEntry);
  next(t.HistoryMode);
  if (!items.Next(item)) Short();
  t.TicketFormat = NumValue(item);
  next(t.GstPercent);
  // At 0 or blank GstRate is not touched, so a fresh t keeps its 0.
  if (NumValue(t.GstPercent) > 0) t.GstRate = PercentRate(t.GstPercent);
  next(t.GstRegNo);
  next(t.GstYTD);
}

std::string CompanyTotalsText(const CompanyTotals& t) {
  std::string out;
  auto line = [&](const std::string& s) {
    out += s;
    out += "\r\n";
  };
  line(t.CompanyName);
  line(t.CompanyAddress);
  line(t.CompanyCityStZip);
  line(t.CompanyPhone);
  line(t.SalesTaxPercent);
  for (auto m : kCompanyLines6To23) line(t.*m);
  for (const auto& d : t.DeptTotals)
    for (auto m : kDeptLines) line(d.*m);
  for (float s : t.SalesmanSales) line(NumberFormSingle(s));
  for (const auto& st : t.TaxStates) {
    line(st.TaxStateCode);
    line(st.TaxStatePercent);
    line(st.TaxStateTaxYTD);
  }
  line(t.DrawerEnabled);
  line(t.DrawerPort);
  line(t.DrawerCode);
  line(t.QuickEntry);
  line(t.HistoryMode);
  line(NumberForm(t.TicketFormat));
  line(t.GstPercent);
  line(t.GstRegNo);
  line(t.GstYTD);
  return out;
}

// Works on its own copy, so the caller's totals stay unrounded.
CompanyTotals CompanyTotalsAsFiled(CompanyTotals t) {
  ForEachMoneyLine(t, [](std::string& line) { line = RoundCents(line); });
  return t;
}

void StageCompanyTotals(ChangeSet& step, CompanyTotals& t) {
  // The rounded totals go back into t, so memory and the staged text hold the same cents.
  t = CompanyTotalsAsFiled(std::move(t));
  step.Replace(kCompanyFile, CompanyTotalsText(t));
}

bool CompanyFileWhole(int& lines_read) {
  CompanyTotals scratch;
  try {
    ReadCompanyTotals(scratch);
  } catch (const CompanyFileShort& f) {
    lines_read = f.lines_read;
    return false;
  } catch (const Failure& f) {
    if (f.kind != FailureKind::kFileNotFound) throw;
    lines_read = 0;
    return false;
  }
  lines_read = CompanyTotals::kLines;
  return true;
}

}  // namespace vrn
