// Record layouts as tables of (offset, width, field), the record files and the index search,
// and the table of the shop's files the crash journal may change.
#include "vrninc/records.h"

#include <initializer_list>

#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/pending_layaway.h"

namespace vrn {

namespace {

// The shop's own files, each with the changes a step of the programs makes to it (W record
// images, A appends, R whole replacements, D removal, M the moves of a restore) and the record
// length its images lie on. Installed before main: every program that changes files links this
// module, so no journal is written or repaired without the table.
[[maybe_unused]] const bool kJournalFilesInstalled = [] {
  // Entries with record length 0 have no W among their changes, since an image needs a length to
  // lie on. The history file alone may be appended to. The ledger is entered by its role, as its
  // path comes from LedgerPath(), and takes record images only.
  InstallJournalFiles({
      {kCompanyFile, 0, CompanyTotals::kLines, "RM"},
      {kColorFile, 0, 0, "RDM"},
      {kFooterFile, 0, 0, "RDM"},
      {kReceiptFile, 0, 0, "RDM"},
      {kInventoryFile, InventoryRecord::kLength, 0, "WRDM"},
      {kIndexFile, InventoryIndexEntry::kLength, 0, "WRDM"},
      {kClientFile, ClientRecord::kLength, 0, "WRDM"},
      {kHistoryFile, 0, 0, "ARDM"},
      {kLayawayEntriesFile, LayawayEntry::kLength, 0, "WRDM"},
      {kLayawayTempFile, LayawayEntry::kLength, 0, "WRDM"},
      {kLayawayClientsFile, LayawayClientRecord::kLength, 0, "WRDM"},
      // Left by the start-up merge of an earlier version, stopped part way: removed by the merge.
      {kLayawayTakenFile, LayawayEntry::kLength, 0, "D"},
      {kLayawayMergedFile, LayawayEntry::kLength, 0, "D"},
      {kPendingLayawayFile, 0, 0, "RDM"},
      {kCashCountFile, 0, 0, "RDM"},
      {kManagerCodeFile, 0, 0, "RD", true},
      {kManagerLockFile, 0, 0, "RD"},
      {kInstructionsFile, 0, 0, "RM"},
      {kLayawayInstructionsFile, 0, 0, "RM"},
      {kLedgerRole, LedgerLinkRecord::kLength, 0, "W"},
  });
  return true;
}();

}  // namespace

// Fits text to exactly width bytes: for width 3, "ABCD" becomes "ABC" and "A" becomes "A" with two
// blanks. Record layouts, search keys and short reads all rest on this length being exact.
std::string FieldText(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Takes off trailing blanks only; leading blanks stay, and text of nothing but blanks becomes
// empty.
std::string Trimmed(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

namespace {

// One layout entry. Decoding and encoding run over the same table through the member pointer, so a
// field cannot be read from one place and written to another.
template <typename Rec>
struct Field {
  int offset;               // first byte in the record
  int width;                // bytes
  std::string Rec::*member;
};

// The bytes are padded to the full record first, so a short or empty input decodes to blank fields
// instead of making substr throw.
template <typename Rec>
Rec DecodeWith(std::string_view bytes, std::initializer_list<Field<Rec>> layout) {
  std::string padded = FieldText(bytes, Rec::kLength);
  Rec r;
  for (const auto& f : layout) r.*(f.member) = padded.substr(size_t(f.offset), size_t(f.width));
  return r;
}

// Starts from a blank record, so a byte no field covers is written as a blank. Each value is
// fitted to its field's width before it goes in; otherwise replace would change the length and
// shift the fields behind it.
template <typename Rec>
std::string EncodeWith(const Rec& r, std::initializer_list<Field<Rec>> layout) {
  std::string out(Rec::kLength, ' ');
  for (const auto& f : layout)
    out.replace(size_t(f.offset), size_t(f.width), FieldText(r.*(f.member), size_t(f.width)));
  return out;
}

using IR = InventoryRecord;
// The fields lie end to end from 0 to 240. InvReserved is carried like any other field, so the
// bytes at the tail survive a record being decoded, changed and encoded again. A changed offset or
// width would misread the records already in shop files.
const std::initializer_list<Field<IR>> kInventoryLayout = {
    {0, 20, &IR::StockNo},     {20, 30, &IR::Description},  {50, 10, &IR::QtyOnHand},
    {60, 10, &IR::Cost},       {70, 10, &IR::Price1},       {80, 10, &IR::Price2},
    {90, 10, &IR::Price3},     {100, 10, &IR::Price4},      {110, 10, &IR::Vendor},
    {120, 3, &IR::Unit},       {123, 1, &IR::Dept},         {124, 10, &IR::Location},
    {134, 10, &IR::SoldWTD},   {144, 10, &IR::SoldMTD},     {154, 10, &IR::SoldYTD},
    {164, 10, &IR::ReorderPoint}, {174, 10, &IR::ReorderQty}, {184, 10, &IR::SoldDTD},
    {194, 46, &IR::InvReserved}};

using IX = InventoryIndexEntry;
// The key is 20 bytes wide like StockNo, and FindStockNo pads its search key to that same width.
const std::initializer_list<Field<IX>> kIndexLayout = {{0, 20, &IX::IndexKey},
                                                       {20, 10, &IX::IndexRecNo}};

using CR = ClientRecord;
// The fields cover bytes 0 to 160 without a gap, the reserved tail included.
const std::initializer_list<Field<CR>> kClientLayout = {
    {0, 30, &CR::ClientName},    {30, 30, &CR::ClientAddress},        {60, 30, &CR::ClientCityStZip},
    {90, 13, &CR::ClientPhone},  {103, 10, &CR::ClientPurchasesYTD}, {113, 47, &CR::ClientReserved}};

using LE = LayawayEntry;
const std::initializer_list<Field<LE>> kEntryLayout = {
    {0, 10, &LE::EntryTicketNo}, {10, 10, &LE::EntryAmount}, {20, 10, &LE::EntryDate}};

using LC = LayawayClientRecord;
const std::initializer_list<Field<LC>> kLayClientLayout = {
    {0, 10, &LC::LayTicketNo},     {10, 2, &LC::LaySalesman},   {12, 10, &LC::LayTicketDate},
    {22, 8, &LC::LayTicketTime},   {30, 30, &LC::LayClientName}, {60, 30, &LC::LayAddress},
    {90, 30, &LC::LayCityStZip},   {120, 13, &LC::LayPhone},    {133, 10, &LC::LayDueDate},
    {143, 10, &LC::LayLastPayment}, {153, 7, &LC::LayReserved}};

using LL = LedgerLinkRecord;
const std::initializer_list<Field<LL>> kLedgerLayout = {{0, 10, &LL::LedgerTag},
                                                        {10, 10, &LL::LedgerAmount}};

}  // namespace

InventoryRecord InventoryRecord::Decode(std::string_view b) { return DecodeWith(b, kInventoryLayout); }
std::string InventoryRecord::Encode() const { return EncodeWith(*this, kInventoryLayout); }
// The result is a reference, so a level outside 1 to 4 needs a static string to refer to; a local
// one would be gone on return.
const std::string& InventoryRecord::Price(int level) const {
  static const std::string kNone;
  switch (level) {
    case 1: return Price1;
    case 2: return Price2;
    case 3: return Price3;
    case 4: return Price4;
    default: return kNone;
  }
}
InventoryIndexEntry InventoryIndexEntry::Decode(std::string_view b) { return DecodeWith(b, kIndexLayout); }
std::string InventoryIndexEntry::Encode() const { return EncodeWith(*this, kIndexLayout); }
ClientRecord ClientRecord::Decode(std::string_view b) { return DecodeWith(b, kClientLayout); }
std::string ClientRecord::Encode() const { return EncodeWith(*this, kClientLayout); }
LayawayEntry LayawayEntry::Decode(std::string_view b) { return DecodeWith(b, kEntryLayout); }
std::string LayawayEntry::Encode() const { return EncodeWith(*this, kEntryLayout); }
LayawayClientRecord LayawayClientRecord::Decode(std::string_view b) { return DecodeWith(b, kLayClientLayout); }
std::string LayawayClientRecord::Encode() const { return EncodeWith(*this, kLayClientLayout); }
LedgerLinkRecord LedgerLinkRecord::Decode(std::string_view b) { return DecodeWith(b, kLedgerLayout); }
std::string LedgerLinkRecord::Encode() const { return EncodeWith(*this, kLedgerLayout); }

// Any file held before is closed first. length_ is set only after the open succeeded, and the
// record arithmetic below depends on it.
void RecordFile::Open(const std::string& path, int record_length) {
  file_.Close();
  file_ = DiskFile::Open(path, DiskFile::Mode::kReadWriteCreate);
  length_ = record_length;
}

// Counts whole records only: with a length of 240, a file of 500 bytes has 2 and the last 20 bytes
// are not counted.
int64_t RecordFile::Records() const { return file_.Size() / length_; }

// Records count from 1, so record n starts at (n - 1) * length_. What the file cannot supply is
// filled with blanks, so a record past the end reads as blank; callers that care must check the
// count first.
std::string RecordFile::Read(int64_t n) const {
  if (!file_.IsOpen()) throw Failure(FailureKind::kBadFileNumber, "read of a file that is not open");
  if (n < 1) throw Failure(FailureKind::kBadRecordNumber, file_.Path());
  return FieldText(file_.ReadAt((n - 1) * length_, size_t(length_)), size_t(length_));
}

// Returns count records as one string, padded with blanks to the full size, so a caller may cut it
// at multiples of the length. A negative count is taken as 0.
std::string RecordFile::ReadRun(int64_t first, int64_t count) const {
  if (!file_.IsOpen()) throw Failure(FailureKind::kBadFileNumber, "read of a file that is not open");
  if (first < 1) throw Failure(FailureKind::kBadRecordNumber, file_.Path());
  const size_t bytes = size_t(count < 0 ? 0 : count) * size_t(length_);
  return FieldText(file_.ReadAt((first - 1) * length_, bytes), bytes);
}

// Reads the ledger by its path, apart from DataFiles, so the file need not be open there. No
// ledger, a number below 1 or one past the end gives 0; a part record at the end is padded by
// Decode.
double LedgerAmountNow(int64_t n) {
  const std::string path = LedgerPath();
  if (n < 1 || !FileExists(path)) return 0;
  const std::string bytes = ReadWholeFile(path);
  const size_t at = size_t(n - 1) * LedgerLinkRecord::kLength;
  if (at >= bytes.size()) return 0;
  return NumValue(LedgerLinkRecord::Decode(bytes.substr(at, LedgerLinkRecord::kLength)).LedgerAmount);
}

// The source's count is set to 0, so its Close has nothing to do and the files have one holder.
OpenFiles::OpenFiles(OpenFiles&& other) noexcept
    : files_(other.files_), held_(other.held_), count_(other.count_) {
  other.count_ = 0;
}

// The files held so far are closed before the others are taken over. Without the self test, an
// assignment to itself would close its own files.
OpenFiles& OpenFiles::operator=(OpenFiles&& other) noexcept {
  if (this != &other) {
    Close();
    files_ = other.files_;
    held_ = other.held_;
    count_ = other.count_;
    other.count_ = 0;
  }
  return *this;
}

void OpenFiles::Close() {
  for (int i = 0; i < count_; ++i) {
    const size_t at = DataFiles::Index(held_[size_t(i)].number);
    // The same file number may have been opened again since this holder got it. With opening 5
    // held here and 6 now in place, the stamps differ and the newer opening is left alone.
    if (files_->opening_[at] == held_[size_t(i)].opening) files_->file_[at].Close();
  }
  count_ = 0;
}

// Only the held entries move, not files_, so both sides must belong to the same DataFiles, and
// held_ must have room for them all.
void OpenFiles::Take(OpenFiles&& other) {
  for (int i = 0; i < other.count_; ++i) held_[size_t(count_++)] = other.held_[size_t(i)];
  other.count_ = 0;
}

// Each opening gets a fresh number from openings_, kept both in opening_ and in the returned
// holder; OpenFiles::Close compares the two.
OpenFiles DataFiles::Opening(FileNumber number, const std::string& path, int record_length) {
  file_[Index(number)].Open(path, record_length);
  opening_[Index(number)] = ++openings_;
  OpenFiles held;
  held.files_ = this;
  held.held_[0] = {number, openings_};
  held.count_ = 1;
  return held;
}

// Both counts are taken here, at the opening. FindStockNo uses them as the bounds of its search
// and of the record numbers it accepts.
OpenFiles DataFiles::OpenInventoryFiles() {
  OpenFiles open = Opening(kInventory, kInventoryFile, InventoryRecord::kLength);
  open.Take(Opening(kIndex, kIndexFile, InventoryIndexEntry::kLength));
  InventoryCount = file_[Index(kInventory)].Records();
  IndexCount = file_[Index(kIndex)].Records();
  return open;
}

OpenFiles DataFiles::OpenClientFile() {
  OpenFiles open = Opening(kClients, kClientFile, ClientRecord::kLength);
  ClientCount = file_[Index(kClients)].Records();
  return open;
}

OpenFiles DataFiles::OpenLayawayEntries() {
  OpenFiles open = Opening(kLayawayEntries, kLayawayEntriesFile, LayawayEntry::kLength);
  LayawayEntryCount = file_[Index(kLayawayEntries)].Records();
  return open;
}

OpenFiles DataFiles::OpenLayawayTemp() { return OpenLayawayTemp(kLayawayTempFile); }

// Whatever path is given, the file stands under kLayawayTemp and sets LayawayTempCount, so a
// second call takes the place of the first.
OpenFiles DataFiles::OpenLayawayTemp(const std::string& path) {
  OpenFiles open = Opening(kLayawayTemp, path, LayawayEntry::kLength);
  LayawayTempCount = file_[Index(kLayawayTemp)].Records();
  return open;
}

OpenFiles DataFiles::OpenLayawayClients() {
  OpenFiles open = Opening(kLayawayClients, kLayawayClientsFile, LayawayClientRecord::kLength);
  LayawayClientCount = file_[Index(kLayawayClients)].Records();
  return open;
}

// A failure closes every file in this DataFiles, not just the ledger, so the caller must open
// again what it still needs. The holder returned is then empty. A successful opening leaves
// LedgerMissing as it was.
OpenFiles DataFiles::OpenLedgerFile() {
  try {
    return Opening(kLedger, LedgerPath(), LedgerLinkRecord::kLength);
  } catch (const Failure&) {
    // No ledger program here: the caller skips the ledger update.
    CloseAll();
    LedgerMissing = 1;
    return OpenFiles{};
  }
}

// The probe opens for reading, because Opening uses the read, write and create mode and could make
// a ledger where none is in use. Unlike OpenLedgerFile, a missing ledger leaves the other files
// open and LedgerMissing untouched.
OpenFiles DataFiles::OpenExistingLedgerFile() {
  try {
    DiskFile probe = DiskFile::Open(LedgerPath(), DiskFile::Mode::kRead);
  } catch (const Failure&) {
    return OpenFiles{};  // no ledger program in use
  }
  return Opening(kLedger, LedgerPath(), LedgerLinkRecord::kLength);
}

void DataFiles::CloseAll() {
  for (auto& f : file_) f.Close();
}

std::string DataFiles::Get(FileNumber number, int64_t n) { return file_[Index(number)].Read(n); }

// Only stages the write; the file changes when step is committed. The file must be open, as its
// path and record length come from there.
void DataFiles::Put(ChangeSet& step, FileNumber number, int64_t n, std::string_view bytes) {
  RecordFile& f = file_[Index(number)];
  if (!f.IsOpen()) throw Failure(FailureKind::kBadFileNumber, "write of a file that is not open");
  if (n < 1) throw Failure(FailureKind::kBadRecordNumber, f.Path());
  const int64_t len = f.Length();
  // The length is asked of step and not of the file alone, so that records staged earlier in the
  // same step count as present and are not blanked again.
  const int64_t have = step.LengthAfter(f.Path(), f.Bytes()) / len;
  // Fills the gap up to record n with blank records: with 5 present and n = 8, records 6 and 7 are
  // written blank before 8.
  for (int64_t k = have + 1; k < n; ++k) step.Write(f.Path(), (k - 1) * len, std::string(size_t(len), ' '));
  step.Write(f.Path(), (n - 1) * len, FieldText(bytes, size_t(len)));
}


// Cuts the three layaway files back to whole records and returns one line for each file cut. A
// missing file, or one that already ends on a whole record, is passed over.
std::vector<std::string> SetAsidePartialRecords() {
  struct Kept {
    const char* name;
    int length;
  };
  std::vector<std::string> lines;
  for (Kept k : {Kept{kLayawayClientsFile, LayawayClientRecord::kLength},
                 Kept{kLayawayTempFile, LayawayEntry::kLength},
                 Kept{kLayawayEntriesFile, LayawayEntry::kLength}}) {
    if (!FileExists(k.name)) continue;
    std::string bytes = ReadWholeFile(k.name);
    // With a length of 160, a file of 325 bytes has a part of 5 and is cut to 320.
    size_t part = bytes.size() % size_t(k.length);
    if (part == 0) continue;
    std::string copy = std::string(k.name) + ".KEPT";
    // Earlier copies are not overwritten: the names tried are ".KEPT", ".KEPT2", ".KEPT3" and on
    // to the first one free.
    for (int i = 2; FileExists(copy); ++i) copy = std::string(k.name) + ".KEPT" + std::to_string(i);
    // The copy is made and flushed first; the file is then cut back as a step of the journal.
    ReplaceFileAtomically(copy, bytes);
    ChangeSet step("CUT OF " + std::string(k.name) + " TO WHOLE RECORDS");
    step.Replace(k.name, std::string_view(bytes).substr(0, bytes.size() - part));
    // Each file is cut in a step of its own, so a failure at a later file does not undo the cuts
    // already committed.
    step.Commit();
    lines.push_back(std::string(k.name) + " ENDED IN " + std::to_string(part) +
                    " BYTES OF A PART RECORD; COPY KEPT AS " + copy);
  }
  return lines;
}

// Binary search over the index, whose entries must stand in ascending byte order of their padded
// keys. When the key is not there, StockFound is false and StockRecNo keeps its old value.
void FindStockNo(DataFiles& files, std::string_view stock_no, StockSearch& result) {
  result.StockFound = false;
  // Stored keys are blank-filled to 20 bytes, so an unpadded key would compare as unequal.
  const std::string key = FieldText(stock_no, 20);
  auto key_at = [&](int64_t n) { return files.ReadIndex(n).IndexKey; };
  // An empty index holds nothing: entry 1 would read as a blank record and match a blank key.
  if (files.IndexCount < 1) return;
  int64_t low = 0, high = files.IndexCount;
  int64_t found = 0;
  // Entry 1 is tried on its own first, so it wins should the same key stand in later entries too.
  if (key_at(1) == key) {
    found = 1;
  } else {
    while (true) {
      if (high < low) return;
      // With 5 entries and the key at 4, low 0 and high 5 give middle 2; low becomes 3, and the
      // next middle is 4.
      int64_t middle = (low + high) / 2;
      // low starts at 0, which is no entry. A key below all 5 entries goes from middle 2 to high 1
      // and then middle 0, and must stop before reading it.
      if (middle == 0) return;
      std::string at = key_at(middle);
      if (at < key) {
        low = middle + 1;
      } else if (at > key) {
        high = middle - 1;
      } else {
        found = middle;
        break;
      }
    }
  }
  result.StockFound = true;
  result.StockRecNo = RecordNumber(files.ReadIndex(found).IndexRecNo);
  // An index that points past the inventory file is reported as a failure, since reading there
  // would give a blank record. StockFound and StockRecNo are already set when this throws.
  if (result.StockRecNo > files.InventoryCount)
    throw Failure(FailureKind::kBadRecordNumber,
                  std::string(kIndexFile) + " entry " + std::to_string(found) + " points at record " +
                      std::to_string(result.StockRecNo) + ", beyond the end of " + kInventoryFile);
}

// The range test comes before the conversion because converting a double that int64_t cannot hold
// is undefined; a value outside it gives 0. Up to 9e15 a double holds whole numbers exactly. A
// fraction is cut off, so 12.9 becomes 12.
int64_t RecordNumber(std::string_view text) {
  double v = NumValue(text);
  return v >= -9e15 && v <= 9e15 ? int64_t(v) : 0;
}

// 'A' to 'Z' (65 to 90) become 1 to 26 and '0' to '9' (48 to 57) become 27 to 36. Anything else,
// lower case and blank included, is 0.
int DeptNumber(char code) {
  if (code >= 'A' && code <= 'Z') return code - 64;
  if (code >= '0' && code <= '9') return code - 21;
  return 0;
}

// The inverse of DeptNumber: 27 + 21 is 48, the character '0'. A number outside 1 to 36 gives a
// blank, which DeptNumber turns into 0, so the two must be changed together.
char DeptCode(int number) {
  if (number >= 1 && number <= 26) return char(number + 64);
  if (number >= 27 && number <= 36) return char(number + 21);
  return ' ';
}

}  // namespace vrn
