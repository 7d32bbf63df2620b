// The shared record files: the byte layout of every record, the open routines with their fixed
// file numbers and record counts, and reading and writing records by number. A record is held as
// its fields' texts at full field width; numbers stay in their stored text form until a
// calculation reads them with NumValue. Encoding pads every field with blanks or cuts it at its
// width, so each byte lands where the layout puts it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/journal.h"

namespace vrn {

// The text of a field: left-justified, blank-padded to width, cut at width.
std::string FieldText(std::string_view text, size_t width);
// A field's text without its trailing blanks.
std::string Trimmed(std::string_view text);

struct InventoryRecord {
  static constexpr int kLength = 240;
  std::string StockNo;       // 20: stock number, key of the index
  std::string Description;   // 30
  std::string QtyOnHand;     // 10: number, quantity on hand
  std::string Cost;          // 10: number, unit cost
  std::string Price1;        // 10: number, selling price level 1
  std::string Price2;        // 10: level 2
  std::string Price3;        // 10: level 3
  std::string Price4;        // 10: level 4
  std::string Vendor;        // 10: vendor code
  std::string Unit;          // 3: unit of measure
  std::string Dept;          // 1: department "A" to "Z" or "0" to "9"
  std::string Location;      // 10: storage location
  std::string SoldWTD;       // 10: number, sold week to date
  std::string SoldMTD;       // 10: number, sold month to date
  std::string SoldYTD;       // 10: number, sold year to date
  std::string ReorderPoint;  // 10: number
  std::string ReorderQty;    // 10: number
  std::string SoldDTD;       // 10: number, sold today
  std::string InvReserved;   // 46: kept as it was read
  static InventoryRecord Decode(std::string_view bytes);
  std::string Encode() const;
  // The price of level 1 to 4 (other levels: empty text).
  const std::string& Price(int level) const;
};

struct InventoryIndexEntry {
  static constexpr int kLength = 30;
  std::string IndexKey;    // 20: stock number blank-padded to 20
  std::string IndexRecNo;  // 10: number, record number in "VRN.DAT"
  static InventoryIndexEntry Decode(std::string_view bytes);
  std::string Encode() const;
};

struct ClientRecord {
  static constexpr int kLength = 160;
  std::string ClientName;          // 30
  std::string ClientAddress;       // 30
  std::string ClientCityStZip;     // 30
  std::string ClientPhone;         // 13: "(999)999-9999"
  std::string ClientPurchasesYTD;  // 10: number, purchases this year
  std::string ClientReserved;      // 47: blanks in a new record, kept when rewritten
  static ClientRecord Decode(std::string_view bytes);
  std::string Encode() const;
};

struct LayawayEntry {
  static constexpr int kLength = 30;
  std::string EntryTicketNo;  // 10: number as text, compared by value
  std::string EntryAmount;    // 10: number; opening amount positive, payments negative
  std::string EntryDate;      // 10: "MM-DD-YYYY"
  static LayawayEntry Decode(std::string_view bytes);
  std::string Encode() const;
};

struct LayawayClientRecord {
  static constexpr int kLength = 160;
  std::string LayTicketNo;     // 10: number as text; reads as 0 in a free slot
  std::string LaySalesman;     // 2: salesman number as typed, cut to two characters
  std::string LayTicketDate;   // 10: "MM-DD-YYYY"
  std::string LayTicketTime;   // 8: "HH:MM:SS"
  std::string LayClientName;   // 30
  std::string LayAddress;      // 30
  std::string LayCityStZip;    // 30
  std::string LayPhone;        // 13
  std::string LayDueDate;      // 10: next due date; beginning with "X": nothing due
  std::string LayLastPayment;  // 10: date of the last payment, blank before the first
  std::string LayReserved;     // 7: blanks
  static LayawayClientRecord Decode(std::string_view bytes);
  std::string Encode() const;
};

struct LedgerLinkRecord {
  static constexpr int kLength = 20;
  std::string LedgerTag;     // 10: the ledger program's own; never changed here
  std::string LedgerAmount;  // 10: number, running money total of the ledger line
  static LedgerLinkRecord Decode(std::string_view bytes);
  std::string Encode() const;
};

// The ledger-link records this system adds to, by record number, fixed with the ledger program.
// A sale adds its sales tax, GST, taxable and non-taxable sales and its total to the record of
// its payment type; a layaway payment moves its amount from the charge record to the cash one.
inline constexpr int64_t kLedgerSalesTax = 1;
inline constexpr int64_t kLedgerTaxable = 2;
inline constexpr int64_t kLedgerCharge = 3;
inline constexpr int64_t kLedgerCash = 4;
inline constexpr int64_t kLedgerCard = 5;
inline constexpr int64_t kLedgerNonTaxable = 6;
inline constexpr int64_t kLedgerGst = 43;  // read, added to and written back like every other record

// One open record file under a file number, for reading: a record file has no way to write. A
// record reaches the disk only as a change of a journal step (StageRecord, or DataFiles' Write
// functions, which take the step), made when the step commits.
class RecordFile {
 public:
  void Open(const std::string& path, int record_length);
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  int64_t Records() const;  // whole records in the file now
  // Record n (from 1). Beyond the end of the file: a blank record. Below 1: bad record number.
  std::string Read(int64_t n) const;
  // Records first to first + count - 1 in one read of the file (records beyond its end blank), for
  // a listing that walks a file in order. Below 1: bad record number.
  std::string ReadRun(int64_t first, int64_t count) const;
  const std::string& Path() const { return file_.Path(); }
  int Length() const { return length_; }
  int64_t Bytes() const { return file_.Size(); }

 private:
  DiskFile file_;  // opened read and write, so that a file the step could not change fails here
  int length_ = 0;  // bytes per record
};

// Record n (from 1) of the record file at path as a change of step: its image at its offset.
// The record must lie within the file as the step leaves it so far, or just after its last
// record (the commit refuses one past the end).
template <typename Rec>
void StageRecord(ChangeSet& step, const std::string& path, int64_t n, const Rec& r) {
  step.Write(path, (n - 1) * Rec::kLength, r.Encode());
}

// LedgerAmount of record n of the ledger-link file as it stands, read without opening it as a
// record file (so nothing is created): 0 for a record beyond its end or a missing file.
double LedgerAmountNow(int64_t n);

// The fixed file numbers of the shared files. The layaway files use 1 and 2 as well, so a program
// never has the inventory files and the layaway files open at once.
enum class FileNumber : int {
  kInventory = 1, kIndex = 2, kClients = 4, kLedger = 5,
  kLayawayTemp = 1, kLayawayClients = 1, kLayawayEntries = 2,
};

class DataFiles;

// What a step of a screen has opened: every open routine of DataFiles hands one back, and the
// files it opened are closed when it ends, whichever way the step is left (a return, a failure),
// so no record file stays open over a return to a program's main screen. A file opened again
// under the same number since (by the same routine or another) belongs to the later scope and is
// left open. Moving a scope hands its files on; assigning one closes what the target held first.
class [[nodiscard]] OpenFiles {
 public:
  OpenFiles() = default;  // holds nothing
  OpenFiles(OpenFiles&& other) noexcept;
  OpenFiles& operator=(OpenFiles&& other) noexcept;
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;
  ~OpenFiles() { Close(); }
  // Closes now what this scope still holds (a step that ends before its function does).
  void Close();
  // Whether the scope opened anything (OpenExistingLedgerFile finds no file: it did not).
  explicit operator bool() const { return count_ > 0; }

 private:
  friend class DataFiles;
  void Take(OpenFiles&& other);  // adds what other holds to this scope
  struct Held {
    FileNumber number;
    uint64_t opening;  // which opening of that number this scope made
  };
  DataFiles* files_ = nullptr;
  std::array<Held, 2> held_{};
  int count_ = 0;
};

// The record files of one program, by file number (inventory 1, index 2, clients 4, ledger 5;
// the layaway files use 1 and 2), and their counts: each open routine first closes what is open
// under its file number, then sets the count of the file it opened.
class DataFiles {
 public:
  // The numbers by their files' names here (spelled out: GCC 12 fails on `using enum` in a
  // generic lambda).
  static constexpr FileNumber kInventory = FileNumber::kInventory, kIndex = FileNumber::kIndex,
                              kClients = FileNumber::kClients, kLedger = FileNumber::kLedger;
  static constexpr FileNumber kLayawayTemp = FileNumber::kLayawayTemp,
                              kLayawayClients = FileNumber::kLayawayClients,
                              kLayawayEntries = FileNumber::kLayawayEntries;

  int64_t InventoryCount = 0;
  int64_t IndexCount = 0;
  int64_t ClientCount = 0;
  int64_t LayawayEntryCount = 0;   // records of "LAYAWAY.DAT"
  int64_t LayawayTempCount = 0;    // records of "LAYAWAY.TMP"
  int64_t LayawayClientCount = 0;  // records of "LAYAWAY.CLI"
  int LedgerMissing = 0;           // 1 after OpenLedgerFile found no ledger directory

  OpenFiles OpenInventoryFiles();
  OpenFiles OpenClientFile();
  OpenFiles OpenLayawayEntries();
  OpenFiles OpenLayawayTemp();
  // Entries of the layout of "LAYAWAY.TMP" under another name, as number 1: the merge's own copy.
  OpenFiles OpenLayawayTemp(const std::string& path);
  OpenFiles OpenLayawayClients();
  // The ledger link, created empty when missing; without a ledger directory every file is closed,
  // LedgerMissing is set and the scope holds nothing.
  OpenFiles OpenLedgerFile();
  // The ledger link only when the file is there already (nothing is created): otherwise the scope
  // holds nothing and the ledger is not open.
  OpenFiles OpenExistingLedgerFile();
  // Closes every file, whatever holds it: the start-up checks and the error screen.
  void CloseAll();

  RecordFile& File(FileNumber number) { return file_[Index(number)]; }

  // Records through their file numbers, as the files hold them. Reads beyond the end give blank
  // records. A write is a change of the step it is given (the file must be open): nothing reaches
  // the disk before the caller commits the step, and there is no write without one.
  InventoryRecord ReadInventory(int64_t n) { return InventoryRecord::Decode(Get(kInventory, n)); }
  void WriteInventory(ChangeSet& step, int64_t n, const InventoryRecord& r) {
    Put(step, kInventory, n, r.Encode());
  }
  InventoryIndexEntry ReadIndex(int64_t n) { return InventoryIndexEntry::Decode(Get(kIndex, n)); }
  ClientRecord ReadClient(int64_t n) { return ClientRecord::Decode(Get(kClients, n)); }
  void WriteClient(ChangeSet& step, int64_t n, const ClientRecord& r) { Put(step, kClients, n, r.Encode()); }
  LedgerLinkRecord ReadLedger(int64_t n) { return LedgerLinkRecord::Decode(Get(kLedger, n)); }
  void WriteLedger(ChangeSet& step, int64_t n, const LedgerLinkRecord& r) {
    Put(step, kLedger, n, r.Encode());
  }
  // Layaway entries of "LAYAWAY.DAT" (number 2) or "LAYAWAY.TMP" (number 1).
  LayawayEntry ReadLayawayEntry(FileNumber number, int64_t n) { return LayawayEntry::Decode(Get(number, n)); }
  void WriteLayawayEntry(ChangeSet& step, FileNumber number, int64_t n, const LayawayEntry& e) {
    Put(step, number, n, e.Encode());
  }
  LayawayClientRecord ReadLayawayClient(int64_t n) {
    return LayawayClientRecord::Decode(Get(kLayawayClients, n));
  }
  void WriteLayawayClient(ChangeSet& step, int64_t n, const LayawayClientRecord& r) {
    Put(step, kLayawayClients, n, r.Encode());
  }

 private:
  friend class OpenFiles;
  static size_t Index(FileNumber number) { return size_t(number); }
  // Opens path under a number and hands back the scope that holds it.
  OpenFiles Opening(FileNumber number, const std::string& path, int record_length);
  std::string Get(FileNumber number, int64_t n);
  // Record n of file number as a change of step; the records skipped over by a write past the
  // end are blank records, never zero bytes: every byte of a record file stays text.
  void Put(ChangeSet& step, FileNumber number, int64_t n, std::string_view bytes);
  std::array<RecordFile, 6> file_;
  std::array<uint64_t, 6> opening_{};  // the latest opening under each number
  uint64_t openings_ = 0;
};

// The layaway files ("LAYAWAY.CLI", "LAYAWAY.TMP", "LAYAWAY.DAT") hold whole records only. One
// that ends in part of a record is copied whole beside itself ("LAYAWAY.CLI.KEPT", or .KEPT2 and
// on when that exists) and then cut to its whole records in a step of the journal. Returns a line
// for each file so kept.
std::vector<std::string> SetAsidePartialRecords();

// Finds a stock number through the index (file 2, opened by OpenInventoryFiles) by halving the
// range of entries on disk. Sets found and, when found, rec_no to the item's record in "VRN.DAT".
// An entry whose record number is beyond the end of "VRN.DAT" (InventoryCount) throws Failure
// kBadRecordNumber: selling from it would write a record that is no item.
struct StockSearch {
  bool StockFound = false;  // "Y" when true
  int64_t StockRecNo = 0;   // unchanged when not found
};
void FindStockNo(DataFiles& files, std::string_view stock_no, StockSearch& result);

// A record number stored as number text (an index entry's IndexRecNo): the whole number it
// reads as; a value beyond any file (such as "1D+300") reads as 0, which no record has.
int64_t RecordNumber(std::string_view text);

// Department number 1 to 36 of a department code ("A" to "Z" are 1 to 26, "0" to "9" are 27 to
// 36); 0 for any other character.
int DeptNumber(char code);
// The department code of a number 1 to 36.
char DeptCode(int number);

}  // namespace vrn
