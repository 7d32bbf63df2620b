// Backups: an archive tar can read, a restore that gives every file back byte for byte after the
// shop was damaged, and restores that refuse (a truncated or damaged archive, members that are
// no plain shop file, another program running) changing nothing. The closes' --backup.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "tests/support/company_file.h"
#include "tests/vrn/history_fixture.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "tests/vrn/shop_fixture.h"
#include "vrn/history/backup.h"
#include "vrninc/company.h"

namespace vrn::history::testing {
namespace {

namespace fs = std::filesystem;

class BackupTest : public shop::testing::ShopTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"init", "--name", "CORNER SHOP"}).code, 0);
    Write("in.csv", "stock_no,description,dept,qty_on_hand\r\nA-1,ONE,A,5\r\nB-2,TWO,B,7\r\n");
    ASSERT_EQ(Run({"import-items", "in.csv"}).code, 0);
    std::remove("in.csv");
    Write("VRN.HST", MakeFixtureHistory().text);
    Write("LAYAWAY.DAT", std::string(300, 'L'));
    std::remove("LPT1.PRN");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(bk, ec);
  }
  // The backup folder beside the shop's, of this test alone.
  const std::string bk = dir.path() + ".BK";
  const std::string kArchive = bk + "/VRN-20240315-143005.tar.gz";
  const std::string bad = bk + "/bad.tar.gz";

  // Every plain file of the shop directory and its bytes.
  static std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator("."))
      if (e.is_regular_file() && !e.is_symlink()) out[e.path().filename().string()] = Read(e.path().string());
    return out;
  }
  // The shop's files in dir and their bytes.
  static std::map<std::string, std::string> ShopFiles(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const std::string& name : kBackupFiles)
      if (fs::is_regular_file(dir + "/" + name)) out[name] = Read(dir + "/" + name);
    return out;
  }
  static std::set<std::string> Names() {
    std::set<std::string> out;
    for (auto& e : fs::directory_iterator(".")) out.insert(e.path().filename().string());
    return out;
  }
  // An archive made by hand: (name, bytes) members; a name starting with "@" is a symlink.
  static void HandArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& [name, bytes] : members) {
      archive_entry* e = archive_entry_new();
      bool link = name[0] == '@';
      archive_entry_set_pathname(e, (link ? name.substr(1) : name).c_str());
      archive_entry_set_filetype(e, link ? AE_IFLNK : AE_IFREG);
      archive_entry_set_perm(e, 0644);
      if (link)
        archive_entry_set_symlink(e, bytes.c_str());
      else
        archive_entry_set_size(e, la_int64_t(bytes.size()));
      archive_write_header(a, e);
      if (!link) archive_write_data(a, bytes.data(), bytes.size());
      archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
  }
};

TEST_F(BackupTest, BackupThenDamageThenRestoreGivesEveryFileBack) {
  const std::map<std::string, std::string> before = Files();
  shop::testing::CommandRun b = Run({"backup", bk});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.out, "Backed up the shop to " + kArchive + ".\n");

  // tar reads it, and it holds the shop's files and nothing else (no lock file).
  ASSERT_EQ(std::system(("tar -tzf " + kArchive + " | sort >" + bk + "/list.txt").c_str()), 0);
  EXPECT_EQ(Read(bk + "/list.txt"),
            "INSTRUCT.DOC\nLAYAWAY.DAT\nLAYAWAY.DOC\nVRN.CLI\nVRN.CLR\nVRN.CMP\nVRN.DAT\nVRN.HST\n"
            "VRN.ISM\nVRN.TKT\n");

  // The shop is damaged: a file cut short, one overwritten, one removed, one added since.
  Write("VRN.DAT", Read("VRN.DAT").substr(0, 10));
  Write("VRN.CMP", "garbage");
  std::remove("VRN.HST");
  Write("LAYAWAY.TMP", "NEW SINCE THE BACKUP");

  shop::testing::CommandRun r = Run({"restore", kArchive});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Restored the shop from " + kArchive +
                       "; the files it replaced are in VRN-OLD-20240315-143005.\n");
  std::map<std::string, std::string> after = Files();
  EXPECT_EQ(after, before);
  // What was there went aside whole, the file added since included.
  EXPECT_EQ(Read("VRN-OLD-20240315-143005/VRN.CMP"), "garbage");
  EXPECT_EQ(Read("VRN-OLD-20240315-143005/LAYAWAY.TMP"), "NEW SINCE THE BACKUP");
  EXPECT_FALSE(fs::exists("VRN-OLD-20240315-143005/VRN.HST"));
  EXPECT_FALSE(fs::exists("VRN-RESTORE.TMP"));
  EXPECT_TRUE(fs::is_symlink("LAYAWAY.EXE"));  // the link to the program stays as it was

  // A second and a third backup in the same second are never written over the first: each
  // takes the next free name, and --list shows them in the order they were made.
  const std::string first = Read(kArchive);
  for (const char* n : {"2", "3"}) {
    shop::testing::CommandRun again = Run({"backup", bk});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "Backed up the shop to " + bk + "/VRN-20240315-143005-" + n + ".tar.gz.\n");
  }
  EXPECT_EQ(Read(kArchive), first);
  shop::testing::CommandRun l = Run({"backup", "--list", bk});
  EXPECT_EQ(l.code, 0) << l.err;
  const size_t one = l.out.find("VRN-20240315-143005.tar.gz"),
               two = l.out.find("VRN-20240315-143005-2.tar.gz"),
               three = l.out.find("VRN-20240315-143005-3.tar.gz");
  EXPECT_TRUE(one < two && two < three && three != std::string::npos) << l.out;
}

// A restore stopped at each file call in turn (unpacking, the journal, each move), then the next
// command, which repairs first: the shop is the damaged one whole or the backup's whole, never a
// mixture, and once restored the dated folder holds every file it replaced.
TEST_F(BackupTest, ARestoreStoppedAtAnyFileCallLeavesOneShopWhole) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::map<std::string, std::string> backed_up = ShopFiles(".");
  ASSERT_EQ(Run({"settings", "--name", "CHANGED SINCE"}).code, 0);
  Write("VRN.DAT", Read("VRN.DAT").substr(0, 10));
  std::remove("VRN.HST");
  Write("LAYAWAY.TMP", "NEW SINCE THE BACKUP");
  const std::map<std::string, std::string> damaged = ShopFiles(".");
  const std::string aside = "VRN-OLD-20240315-143005";
  int restored = 0, untouched = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 300) << "the restore never completed";
    std::error_code ec;
    fs::remove_all(aside, ec);
    fs::remove_all("VRN-RESTORE.TMP", ec);
    for (const std::string& name : kBackupFiles) fs::remove(name, ec);
    for (const auto& [name, bytes] : damaged) Write(name, bytes);
    faults::ArmCrash(n);
    bool killed = false;
    try {
      Run({"restore", kArchive});
    } catch (const faults::Killed&) {
      killed = true;
    }
    faults::Disarm();
    if (!killed) {
      EXPECT_EQ(ShopFiles("."), backed_up);
      EXPECT_EQ(ShopFiles(aside), damaged);
      break;
    }
    shop::testing::CommandRun next = Run({"backup", "--list", bk});
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_FALSE(fs::exists(kJournalFile)) << "call " << n;
    // The next command clears the restore's own work files: the part copies, an empty folder.
    EXPECT_FALSE(fs::exists("VRN-RESTORE.TMP")) << "call " << n;
    const std::map<std::string, std::string> now = ShopFiles(".");
    if (now == backed_up) {
      ++restored;
      EXPECT_EQ(ShopFiles(aside), damaged) << "call " << n;
    } else {
      ++untouched;
      EXPECT_TRUE(now == damaged) << "a mixture after a stop at call " << n;
      EXPECT_FALSE(fs::exists(aside)) << "call " << n;
    }
  }
  EXPECT_GT(restored, 0);
  EXPECT_GT(untouched, 0);
}

// A move that fails once the journal is complete (a disk error, not a stop): the staged files are
// kept for the journal, the command says the step is kept, and the next command finishes it.
// A backup whose reading of a shop file, or whose naming of the archive, fails says so and leaves
// no archive, finished or part-written, in the backup folder; the shop is unchanged.
TEST_F(BackupTest, ABackupThatFailsLeavesNoArchive) {
  const std::map<std::string, std::string> before = ShopFiles(".");
  auto backup_folder_empty = [&] { return !fs::exists(bk) || fs::is_empty(bk); };
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);
  shop::testing::CommandRun named = Run({"backup", bk});
  faults::Disarm();
  EXPECT_EQ(named.code, 1);
  EXPECT_NE(named.err.find("cannot be named"), std::string::npos) << named.err;
  EXPECT_TRUE(backup_folder_empty());
  int failed = 0;
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    faults::Arm(FileOp::kRead, nth, FailureKind::kDeviceIo);
    shop::testing::CommandRun r = Run({"backup", bk});
    const bool fired = faults::Fired();
    faults::Disarm();
    if (!fired) {
      EXPECT_EQ(r.code, 0) << r.err;
      break;
    }
    if (r.code != 0) {
      ++failed;
      EXPECT_TRUE(backup_folder_empty());
    }
    std::error_code ec;
    fs::remove_all(bk, ec);
  }
  EXPECT_GT(failed, 0);  // the shop's files were read through the file layer's fault point
  EXPECT_EQ(ShopFiles("."), before);
}

// Every folder a backup or a restore makes passes the file layer's fault point: when it cannot
// be made the command says which folder and stops, the shop and the backup folder as they were
// (no archive, no staging folder, no dated folder left). A folder made around the file layer
// would be out of reach of this row and of the crash loops.
TEST_F(BackupTest, AFolderThatCannotBeMadeStopsTheCommandBeforeAnyChange) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::string fresh = bk + "/NEW";
  struct Case {
    const char* name;
    std::vector<std::string> command;
    int nth;  // the folder made that fails
    std::string message;
  };
  const Case cases[] = {
      {"the backup folder", {"backup", fresh}, 1,
       "VRN backup: the backup folder " + fresh + " cannot be made: "},
      {"a close's backup folder", {"close-day", "--backup", fresh}, 1,
       "VRN close-day: the backup failed (the backup folder " + fresh + " cannot be made: "},
      {"the restore's staging folder", {"restore", kArchive}, 1,
       "VRN restore: the staging folder VRN-RESTORE.TMP cannot be made; nothing was changed\n"},
      {"the folder of the files a restore replaces", {"restore", kArchive}, 2,
       "VRN restore: the folder VRN-OLD-20240315-143005 for the present files cannot be made; "
       "nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<std::string, std::string> before = Files();
    const std::set<std::string> names = Names();
    faults::Arm(FileOp::kMakeDir, c.nth, FailureKind::kPermissionDenied);
    shop::testing::CommandRun r = Run(c.command);
    const bool fired = faults::Fired();
    faults::Disarm();
    EXPECT_TRUE(fired);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Names(), names);
    EXPECT_FALSE(fs::exists(fresh));
  }
}

// A backup folder whose folder above is not there (a mistyped or unmounted USB stick) was made,
// folders above and all, and the backup went to the local disk without a word: it is refused and
// nothing is made.
TEST_F(BackupTest, AFolderUnderAFolderThatIsNotThereIsRefused) {
  const std::string typo = bk + "-NOT-MOUNTED/SHOP";
  const std::map<std::string, std::string> before = Files();
  shop::testing::CommandRun r = Run({"backup", typo});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the folder " + bk + "-NOT-MOUNTED does not exist: check the name"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(bk + "-NOT-MOUNTED"));
  EXPECT_EQ(Files(), before);
  // The backup folder itself is still made when the folder above it is there.
  EXPECT_EQ(Run({"backup", bk}).code, 0);
  EXPECT_EQ(Run({"backup", bk + "/SHOP"}).code, 0);
  EXPECT_TRUE(fs::is_directory(bk + "/SHOP"));
}

TEST_F(BackupTest, ARestoreThatFailsHalfwayIsFinishedByTheNextCommand) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::map<std::string, std::string> backed_up = ShopFiles(".");
  Write("VRN.DAT", "DAMAGED");
  const std::map<std::string, std::string> damaged = ShopFiles(".");
  faults::Arm(FileOp::kRename, 3, FailureKind::kDeviceIo);
  shop::testing::CommandRun r = Run({"restore", kArchive});
  faults::Disarm();
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("kept in VRN.JNL"), std::string::npos) << r.err;
  shop::testing::CommandRun next = Run({"backup", "--list", bk});
  EXPECT_EQ(next.err, "VRN: REPAIRED: INTERRUPTED RESTORE OF A BACKUP NOW STORED IN FULL.\n");
  EXPECT_EQ(ShopFiles("."), backed_up);
  EXPECT_EQ(ShopFiles("VRN-OLD-20240315-143005"), damaged);
}

TEST_F(BackupTest, ABackupHoldsTheShopAsRepairedAndNoJournal) {
  // A step that a stopped program left complete in the journal: the backup comes after the
  // repair that finishes it, and the journal itself is never archived.
  const std::string hst = Read("VRN.HST");
  const std::string comment = CommentOf("03-15-2024", "STORED BY THE INTERRUPTED STEP");
  std::string cmp = Read("VRN.CMP");
  cmp.replace(0, 4, "XXXX");
  ChangeSet step("TEST STEP");
  step.Replace("VRN.CMP", cmp);
  step.Append("VRN.HST", int64_t(hst.size()), comment);
  Write(kJournalFile, step.JournalText());

  shop::testing::CommandRun b = Run({"backup", bk});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_NE(b.err.find("REPAIRED"), std::string::npos) << b.err;
  EXPECT_FALSE(fs::exists(kJournalFile));
  fs::create_directory(bk + "/x");
  ASSERT_EQ(std::system(("tar -xzf " + kArchive + " -C " + bk + "/x").c_str()), 0);
  EXPECT_EQ(Read(bk + "/x/VRN.CMP"), cmp);
  EXPECT_EQ(Read(bk + "/x/VRN.HST"), hst + comment);
  EXPECT_FALSE(fs::exists(bk + "/x/" + kJournalFile));
}

TEST_F(BackupTest, RefusedArchivesChangeNothing) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::string whole = Read(kArchive);
  const std::string cmp = Read("VRN.CMP");
  struct Case {
    const char* name;
    std::function<void()> make;  // writes the archive at bad
    const char* message;
  };
  auto write = [this](const std::string& bytes) { Write(bad, bytes); };
  auto hand = [this](std::vector<std::pair<std::string, std::string>> members) {
    return [this, members] { HandArchive(bad, members); };
  };
  std::string flipped = whole;
  flipped[flipped.size() / 2] ^= 0x55;
  const Case cases[] = {
      {"cut in half", [&] { write(whole.substr(0, whole.size() / 2)); }, "not a whole backup"},
      // The last 8 bytes are the stream's check sum and length, which the tar reader skips.
      {"cut by its last four bytes", [&] { write(whole.substr(0, whole.size() - 4)); }, "not a whole backup"},
      {"a byte changed in the middle", [&] { write(flipped); }, "not a whole backup"},
      {"not compressed at all", [&] { write("VRN.CMP\n"); }, "not"},
      {"a path out of the shop", hand({{"VRN.CMP", cmp}, {"../VRN.DAT", "x"}}), "not one of the shop's files"},
      {"an absolute path", hand({{"VRN.CMP", cmp}, {"/tmp/VRN.DAT", "x"}}), "not one of the shop's files"},
      {"a file in a folder", hand({{"VRN.CMP", cmp}, {"SUB/VRN.DAT", "x"}}), "not one of the shop's files"},
      {"a link", hand({{"VRN.CMP", cmp}, {"@VRN.DAT", "/etc/passwd"}}), "as a link"},
      {"a file that is not the shop's", hand({{"VRN.CMP", cmp}, {"EVIL.SH", "x"}}), "not one of the shop's files"},
      {"a file twice", hand({{"VRN.CMP", cmp}, {"VRN.CMP", "x"}}), "twice"},
      {"no company file", hand({{"VRN.DAT", "x"}}), "holds no VRN.CMP"},
      // Whole archives whose files are no sound records: nothing of them is put in place.
      {"a company file of one line", hand({{"VRN.CMP", "SHOP\r\n"}}), "VRN.CMP holds 1 lines, not its 456"},
      {"a company file a line long", hand({{"VRN.CMP", cmp + "EXTRA\r\n"}}), "VRN.CMP holds 457 lines"},
      {"a company file cut by a line", hand({{"VRN.CMP", cmp.substr(0, cmp.rfind('\n', cmp.size() - 2) + 1)}}),
       "VRN.CMP holds 455 lines"},
      {"items cut in a record", hand({{"VRN.CMP", cmp}, {"VRN.DAT", std::string(250, ' ')}}),
       "VRN.DAT is 250 bytes, not a whole number of its 240-byte records"},
      {"an index cut in a record", hand({{"VRN.CMP", cmp}, {"VRN.ISM", std::string(31, ' ')}}),
       "VRN.ISM is 31 bytes"},
      {"clients cut in a record", hand({{"VRN.CMP", cmp}, {"VRN.CLI", std::string(159, ' ')}}),
       "VRN.CLI is 159 bytes"},
      {"layaway entries cut in a record", hand({{"VRN.CMP", cmp}, {"LAYAWAY.TMP", "12345"}}),
       "LAYAWAY.TMP is 5 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const std::map<std::string, std::string> before = Files();
    const std::set<std::string> names = Names();
    shop::testing::CommandRun r = Run({"restore", bad});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Names(), names);  // no folder or staging file left behind
  }
  // --list checks each archive whole.
  shop::testing::CommandRun l = Run({"backup", "--list", bk});
  EXPECT_EQ(l.code, 0);
  EXPECT_NE(l.out.find("VRN-20240315-143005.tar.gz  10 files, "), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("bytes: whole\n"), std::string::npos) << l.out;
}

// backup --list exits 1 when any archive it lists cannot be restored, damaged or unsound, and
// names each one; 0 when every one is whole, or there is none.
TEST_F(BackupTest, ListFailsWhenAnyArchiveIsDamaged) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::string whole = Read(kArchive);
  const std::string unsound = bk + "/VRN-20240102-000000.tar.gz";
  struct Case {
    const char* name;
    std::function<void()> make;  // the backup folder's archives
    int code;
    std::vector<const char*> lines;  // in the listing
  };
  auto only = [&](std::vector<std::pair<std::string, std::string>> files) {
    return [this, files] {
      std::error_code ec;
      fs::remove_all(bk, ec);
      fs::create_directory(bk);
      for (const auto& [name, bytes] : files) Write(bk + "/" + name, bytes);
    };
  };
  const Case cases[] = {
      {"none", only({}), 0, {"No backups in "}},
      {"all whole", only({{"VRN-20240315-143005.tar.gz", whole}}), 0, {"10 files, "}},
      {"one cut among whole ones", only({{"VRN-20240315-143005.tar.gz", whole},
                                         {"VRN-20240101-000000.tar.gz", whole.substr(0, 100)}}),
       1, {"VRN-20240101-000000.tar.gz  DAMAGED: ", "bytes: whole", "1 of the 2 backups listed are damaged"}},
      {"all damaged", only({{"VRN-20240101-000000.tar.gz", "x"}, {"VRN-20240102-000000.tar.gz", "y"}}), 1,
       {"2 of the 2 backups listed are damaged"}},
      {"unsound records",
       [&] {
         only({})();
         HandArchive(unsound, {{"VRN.CMP", "SHOP\r\n"}});
       },
       1, {"VRN-20240102-000000.tar.gz  1 files, 6 bytes: DAMAGED: VRN.CMP holds 1 lines, not its 456"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    shop::testing::CommandRun l = Run({"backup", "--list", bk});
    EXPECT_EQ(l.code, c.code) << l.out << l.err;
    for (const char* line : c.lines)
      EXPECT_NE((l.out + l.err).find(line), std::string::npos) << line << "\n" << l.out << l.err;
  }
}

// A shop whose own files are unsound is still backed up, with a note that the archive cannot be
// restored as it is.
TEST_F(BackupTest, ABackupOfUnsoundFilesIsWrittenWithANote) {
  Write("LAYAWAY.DAT", std::string(301, 'L'));
  shop::testing::CommandRun b = Run({"backup", bk});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.out, "Backed up the shop to " + kArchive + ".\n");
  EXPECT_NE(
      b.err.find("note: the shop's LAYAWAY.DAT is 301 bytes, not a whole number of its 30-byte records"),
      std::string::npos)
      << b.err;
  shop::testing::CommandRun r = Run({"restore", kArchive});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot be restored: LAYAWAY.DAT is 301 bytes"), std::string::npos) << r.err;
  EXPECT_EQ(Read("LAYAWAY.DAT"), std::string(301, 'L'));
}

TEST_F(BackupTest, NeitherWhileAnotherProgramRuns) {
  ASSERT_EQ(Run({"backup", bk}).code, 0);
  const std::map<std::string, std::string> before = Files();
  for (const char* cmd : {"backup", "restore"}) {
    std::ostringstream out, err;
    shop::ShopContext ctx{out, err, program_dir_, [this] { return dev.devices(); },
                          []() -> std::shared_ptr<void> { return nullptr; }};
    std::vector<std::string> args = {"VRN", cmd, cmd == std::string("backup") ? bk + "2" : kArchive};
    EXPECT_EQ(RunCommand(args, ctx).exit_code, 1);
    EXPECT_NE(err.str().find("a command that needs the shop to itself is running"), std::string::npos);
  }
  EXPECT_EQ(Files(), before);
  EXPECT_FALSE(fs::exists(bk + "2"));
}

TEST_F(BackupTest, ACloseBacksUpFirst) {
  CompanyTotals t;
  ReadCompanyTotals(t);
  t.SalesDaily = " 123.45";
  WriteCompanyTotals(t);
  const std::string open_day = Read("VRN.CMP");

  // A backup that cannot be written stops the close: nothing is cleared, and no part of the
  // line of a backup made is written.
  Write(bk, "a file where the folder should be");
  shop::testing::CommandRun failed = Run({"close-day", "--backup", bk});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("nothing was closed"), std::string::npos) << failed.err;
  EXPECT_EQ(Read("VRN.CMP"), open_day);
  EXPECT_EQ(dev.printer.bytes, "");
  std::remove(bk.c_str());

  shop::testing::CommandRun r = Run({"close-day", "--backup", bk});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(Read("VRN.CMP"), open_day);
  // The archive holds the day as it stood before the close.
  fs::create_directory(bk + "/x");
  ASSERT_EQ(std::system(("tar -xzf " + kArchive + " -C " + bk + "/x VRN.CMP").c_str()), 0);
  EXPECT_EQ(Read(bk + "/x/VRN.CMP"), open_day);

  // The month end of the README in one second: the week's backup takes the next name.
  const std::string closed_day = Read("VRN.CMP");
  shop::testing::CommandRun week = Run({"close-week", "--backup", bk});
  ASSERT_EQ(week.code, 0) << week.err;
  const std::string second = bk + "/VRN-20240315-143005-2.tar.gz";
  EXPECT_EQ(week.out.rfind("Backed up the shop to " + second + ".\n", 0), 0u) << week.out;
  ASSERT_EQ(std::system(("tar -xzf " + second + " -C " + bk + "/x VRN.CMP").c_str()), 0);
  EXPECT_EQ(Read(bk + "/x/VRN.CMP"), closed_day);
}

}  // namespace
}  // namespace vrn::history::testing
