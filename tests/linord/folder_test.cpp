// The real LINORD beside other runs and other files in its folder: runs side by side and in a
// pipeline, files planted under the run-file and work-file names, run files left by killed
// runs, signals and closed pipes, in-place sorting through a symbolic link, of FIFOs, devices
// and other files that are not replaced, and standard output that is the input file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "helpers.h"

using linord_test::BackgroundLinord;
using linord_test::RunResult;
using linord_test::ScratchDir;
using linord_test::WaitUntil;

namespace {

const std::string kBanner = "LINORD - Text Sort - Version 2.1 for large data model\n";
const std::map<std::string, std::string> kTiny = {{"LINORD_MEMORY", "4K"}};

// Lines of random letters (no two runs of the generator alike), and the same sorted.
std::vector<std::string> RandomLines(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) {
    std::string s;
    const int len = 1 + static_cast<int>(rng() % 12);
    for (int j = 0; j < len; ++j) s += static_cast<char>('a' + rng() % 26);
    lines.push_back(s + "\n");
  }
  return lines;
}
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}
std::string Sorted(std::vector<std::string> lines, bool reverse = false) {
  std::sort(lines.begin(), lines.end());
  if (reverse) std::reverse(lines.begin(), lines.end());
  return Join(lines);
}

// The private folders (LINORD.xxxxxx) in a folder, and whether one holds a run file.
std::vector<std::string> PrivateFolders(const ScratchDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.List()) {
    if (name.rfind("LINORD.", 0) == 0) found.push_back(name);
  }
  return found;
}
bool PrivateRunFileExists(const ScratchDir& dir) {
  for (const std::string& f : PrivateFolders(dir)) {
    if (dir.Exists(f + "/1.SRT")) return true;
  }
  return false;
}

// Three runs in one folder at once, each fed half its input and seen making run files before
// any gets the rest: the first uses the folder's names, the others private folders. All three
// outputs are exact and nothing is left in the folder.
TEST(LinordFolder, RunsSideBySideNeverShareAFile) {
  ScratchDir dir;
  ScratchDir outs;
  std::vector<std::vector<std::string>> inputs;
  std::vector<std::unique_ptr<BackgroundLinord>> runs;
  for (unsigned i = 0; i < 3; ++i) {
    inputs.push_back(RandomLines(6000, 11 + i));
    runs.push_back(std::make_unique<BackgroundLinord>(std::vector<std::string>{}, dir.Path(), kTiny,
                                                      outs.Path() + "/" + std::to_string(i)));
    runs[i]->Feed(Join({inputs[i].begin(), inputs[i].begin() + 3000}));
    // Each run has made run files of its own before the next one starts.
    if (i == 0) {
      ASSERT_TRUE(WaitUntil([&] { return dir.Exists("2.SRT"); })) << "first run at work";
    } else {
      ASSERT_TRUE(WaitUntil([&] { return PrivateFolders(dir).size() == i; }));
      ASSERT_TRUE(WaitUntil([&] { return PrivateRunFileExists(dir); }));
    }
  }
  for (unsigned i = 0; i < 3; ++i) {
    runs[i]->Feed(Join({inputs[i].begin() + 3000, inputs[i].end()}));
    runs[i]->EndInput();
  }
  for (unsigned i = 0; i < 3; ++i) {
    const int status = runs[i]->Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << runs[i]->Err();
    EXPECT_EQ(outs.Read(std::to_string(i)), Sorted(inputs[i])) << "run " << i;
  }
  EXPECT_TRUE(dir.List().empty()) << "run files or private folders left behind";
}

// Two in-place sorts of different files in one folder started together, with tiny buffers:
// each file ends up holding its own lines, sorted.
TEST(LinordFolder, InPlaceSortsSideBySide) {
  ScratchDir dir;
  const auto a = RandomLines(20000, 1);
  const auto b = RandomLines(20000, 2);
  dir.Write("A.TXT", Join(a));
  dir.Write("B.TXT", Join(b));
  BackgroundLinord run_a({"A.TXT"}, dir.Path(), kTiny);
  BackgroundLinord run_b({"B.TXT"}, dir.Path(), kTiny);
  const int sa = run_a.Wait();
  const int sb = run_b.Wait();
  EXPECT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << run_a.Err();
  EXPECT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << run_b.Err();
  EXPECT_EQ(dir.Read("A.TXT"), Sorted(a));
  EXPECT_EQ(dir.Read("B.TXT"), Sorted(b));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"A.TXT", "B.TXT"}));
}

// The first run's output fills the pipe the second reads: neither may wait for the other.
TEST(LinordFolder, PipelineOfTwoRunsInOneFolderFinishes) {
  ScratchDir dir;
  const auto lines = RandomLines(30000, 3);
  dir.Write("in.txt", Join(lines));
  const RunResult r = linord_test::RunShell(
      "export LINORD_MEMORY=4K; timeout 120 \"$LINORD\" < in.txt | timeout 120 \"$LINORD\" /R "
      "> out.txt; echo \"${PIPESTATUS[*]}\"",
      dir.Path());
  EXPECT_EQ(r.out, "0 0\n") << r.err;
  EXPECT_EQ(dir.Read("out.txt"), Sorted(lines, true));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"in.txt", "out.txt"}));
}

// The reader of the output goes away: the run ends with exit code 1, no message, and no run
// file left.
TEST(LinordFolder, ClosedPipeEndsTheRunQuietly) {
  ScratchDir dir;
  const auto lines = RandomLines(60000, 4);
  dir.Write("in.txt", Join(lines));
  const RunResult r = linord_test::RunShell(
      "LINORD_MEMORY=4K \"$LINORD\" < in.txt | head -1; echo \"${PIPESTATUS[0]}\" >&2", dir.Path());
  EXPECT_EQ(r.out, Sorted(lines).substr(0, Sorted(lines).find('\n') + 1));
  EXPECT_EQ(r.err, kBanner + "1\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"in.txt"});
}

struct PlantCase {
  const char* name;                // what the row shows
  std::vector<std::string> args;   // command line
  const char* link;                // the name the link is planted under
  std::string input;               // standard input
  std::string err;                 // expected standard error after the banner
  std::vector<std::string> after;  // the folder's names afterwards
};

const std::string kLettersBackward =
    "z\ny\nx\nw\nv\nu\nt\ns\nr\nq\np\no\nn\nm\nl\nk\nj\ni\nh\ng\nf\ne\nd\nc\nb\na\n";

// A symbolic link planted under a name LINORD makes is refused; the file it names is never
// written and the sort stops with exit code 1.
TEST(LinordFolder, PlantedSymbolicLinksAreRefused) {
  const PlantCase cases[] = {
      {"at the first run file, filter mode",
       {},
       "1.SRT",
       kLettersBackward,
       "ABORT -- The run file 1.SRT is a symbolic link -- refused, nothing sorted\n",
       {"1.SRT", "W.TXT"}},
      {"at the second run file, in place: run 1 and the work file removed",
       {"W.TXT"},
       "2.SRT",
       "",
       "ABORT -- The run file 2.SRT is a symbolic link -- refused, nothing sorted\n",
       {"2.SRT", "W.TXT"}},
      {"at the work file",
       {"W.TXT"},
       "W.$$$",
       "",
       "Open failure on output file\nThe work file W.$$$ is a symbolic link -- refused, nothing "
       "written\n",
       {"W.$$$", "W.TXT"}},
  };
  for (const PlantCase& c : cases) {
    ScratchDir dir;
    ScratchDir elsewhere;
    elsewhere.Write("victim", "precious\n");
    dir.Write("W.TXT", kLettersBackward);
    const std::string victim = elsewhere.Path() + "/victim";
    ASSERT_EQ(::symlink(victim.c_str(), (dir.Path() + "/" + c.link).c_str()), 0);
    const RunResult r =
        linord_test::RunLinord(c.args, c.input, dir.Path(), {{"LINORD_MEMORY", "300"}});
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.err, kBanner + c.err) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(elsewhere.Read("victim"), "precious\n") << c.name;
    EXPECT_EQ(dir.Read("W.TXT"), kLettersBackward) << c.name;
    EXPECT_EQ(dir.List(), c.after) << c.name;
    struct stat st;
    EXPECT_TRUE(::lstat((dir.Path() + "/" + c.link).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        << c.name << ": the link stays";
  }
}

// A work file that another run holds is not taken from it.
TEST(LinordFolder, WorkFileOfAnotherRunIsRefused) {
  ScratchDir dir;
  dir.Write("W.TXT", "b\na\n");
  dir.Write("W.$$$", "theirs\n");
  const int held = ::open((dir.Path() + "/W.$$$").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const RunResult r = linord_test::RunLinord({"W.TXT"}, "", dir.Path());
  ::close(held);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kBanner +
                       "Open failure on output file\nThe work file W.$$$ belongs to another "
                       "LINORD run -- refused\n");
  EXPECT_EQ(dir.Read("W.TXT"), "b\na\n");
  EXPECT_EQ(dir.Read("W.$$$"), "theirs\n");
}

// Run files and private folders of killed runs are removed by the next run in the folder
// before it makes its own: a planted stale 3.SRT although that run makes only two, and the
// leftovers of two runs killed for real, one of them in a private folder.
TEST(LinordFolder, WhatKilledRunsLeftIsRemoved) {
  ScratchDir dir;
  dir.Write("3.SRT", "stale");
  dir.Write("keep.txt", "not a run file\n");
  {
    BackgroundLinord first({}, dir.Path(), kTiny);
    first.Feed(Join(RandomLines(3000, 5)));
    ASSERT_TRUE(WaitUntil([&] { return dir.Exists("2.SRT"); }));
    BackgroundLinord second({}, dir.Path(), kTiny);
    second.Feed(Join(RandomLines(3000, 6)));
    ASSERT_TRUE(WaitUntil([&] { return PrivateRunFileExists(dir); }));
    first.Signal(SIGKILL);
    second.Signal(SIGKILL);
    first.Wait();
    second.Wait();
  }
  ASSERT_TRUE(dir.Exists("1.SRT"));
  ASSERT_EQ(PrivateFolders(dir).size(), 1u);
  // 26 one-letter lines at 300 bytes make two run files.
  const RunResult r =
      linord_test::RunLinord({}, kLettersBackward, dir.Path(), {{"LINORD_MEMORY", "300"}});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.size(), kLettersBackward.size());
  EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.txt"});
}

// Stopped by a signal halfway through an in-place sort, alone in the folder or beside another
// run (its run files then in a private folder): the work file and the run files go, the input
// stays. A closed pipe ends the run with exit code 1, the others as the signal does.
TEST(LinordFolder, SignalsRemoveWorkAndRunFiles) {
  for (const bool beside_another : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT}) {
      const std::string label =
          std::string(strsignal(sig)) + (beside_another ? ", beside another" : "");
      ScratchDir dir;
      std::unique_ptr<BackgroundLinord> other;
      if (beside_another) {
        other = std::make_unique<BackgroundLinord>(std::vector<std::string>{}, dir.Path(), kTiny);
        other->Feed(Join(RandomLines(3000, 7)));
        ASSERT_TRUE(WaitUntil([&] { return dir.Exists("1.SRT"); })) << label;
      }
      // Large enough that a tiny buffer keeps the run at work well after its second run file.
      const std::string input = Join(RandomLines(100000, 8));
      dir.Write("DATA.TXT", input);
      BackgroundLinord run({"DATA.TXT"}, dir.Path(), kTiny);
      ASSERT_TRUE(WaitUntil([&] {
        return dir.Exists("DATA.$$$") &&
               (beside_another ? PrivateRunFileExists(dir) : dir.Exists("2.SRT"));
      })) << label;
      run.Signal(sig);
      const int status = run.Wait();
      if (sig == SIGPIPE) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << label;
      } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << label;
      }
      EXPECT_EQ(run.Err(), kBanner) << label;
      if (other) {
        other->Signal(SIGTERM);
        other->Wait();
      }
      EXPECT_EQ(dir.List(), std::vector<std::string>{"DATA.TXT"}) << label;
      EXPECT_TRUE(dir.Read("DATA.TXT") == input) << label;
    }
  }
}

// A symbolic link as the file to sort: the file it names is sorted, the link stays a link, and
// the owner, group and permissions stay as they were.
TEST(LinordFolder, InPlaceThroughASymbolicLink) {
  ScratchDir dir;
  ScratchDir real;
  real.Write("DATA.TXT", "c\nb\na\n");
  const std::string target = real.Path() + "/DATA.TXT";
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  const bool owner_set = ::chown(target.c_str(), 1234, 5678) == 0;  // only where we may
  ASSERT_EQ(::symlink(target.c_str(), (dir.Path() + "/LINK.TXT").c_str()), 0);
  const RunResult r = linord_test::RunLinord({"LINK.TXT"}, "", dir.Path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(real.Read("DATA.TXT"), "a\nb\nc\n");
  struct stat st;
  ASSERT_EQ(::lstat((dir.Path() + "/LINK.TXT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  if (owner_set) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(dir.List(), std::vector<std::string>{"LINK.TXT"});
  EXPECT_EQ(real.List(), std::vector<std::string>{"DATA.TXT"});
}

// A FIFO given in place is read to its end, then written as standard output would be: the
// sorted lines go to whoever reads it next, and it stays a FIFO (no work file, no rename).
TEST(LinordFolder, FifoInPlaceIsWrittenNotReplaced) {
  ScratchDir dir;
  const std::vector<std::string> lines = RandomLines(2000, 12);
  BackgroundLinord run({"PIPE.TXT"}, dir.Path(), {}, "", "PIPE.TXT");
  run.Feed(Join(lines));
  run.EndInput();
  // A reader of the sorted lines, there before the run opens the FIFO to write (the output is
  // smaller than what the FIFO holds, so the run can finish before it is read).
  const int reader = ::open((dir.Path() + "/PIPE.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int status = run.Wait();
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.Err();
  EXPECT_EQ(run.Err(), kBanner);
  EXPECT_TRUE(out == Sorted(lines)) << "the FIFO did not get the sorted lines";
  struct stat st;
  EXPECT_TRUE(::lstat((dir.Path() + "/PIPE.TXT").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"PIPE.TXT"});
}

// Files that are not regular given in place: a device (directly or through a link) is written
// like standard output and stays a device; a directory or a socket is refused. Nothing of them
// is ever replaced by a regular file.
TEST(LinordFolder, OtherFilesInPlaceAreNeverReplaced) {
  struct Row {
    const char* guards;  // the fault the row would show
    const char* name;    // the argument
    int code;            // expected exit code
    std::string err;     // expected messages after the banner
    mode_t kind;         // what the name must still be (lstat)
  };
  ScratchDir dir;
  ASSERT_EQ(::symlink("/dev/null", (dir.Path() + "/NULL.TXT").c_str()), 0);
  ASSERT_EQ(::mkdir((dir.Path() + "/SUB").c_str(), 0700), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = dir.Path() + "/SOCK";
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  const Row rows[] = {
      {"a device would become a regular file (as root, /dev/null)", "/dev/null", 0, "", S_IFCHR},
      {"a link to a device: the link stays, the device stays", "NULL.TXT", 0, "", S_IFLNK},
      {"a directory is refused", "SUB", 1,
       "File SUB is not a file of text, a FIFO or a device -- nothing sorted\n", S_IFDIR},
      {"a socket is refused", "SOCK", 1,
       "File SOCK is not a file of text, a FIFO or a device -- nothing sorted\n", S_IFSOCK},
  };
  for (const Row& r : rows) {
    const RunResult res = linord_test::RunLinord({r.name}, "", dir.Path());
    EXPECT_EQ(res.code, r.code) << r.guards;
    EXPECT_EQ(res.err, kBanner + r.err) << r.guards;
    const std::string full = r.name[0] == '/' ? r.name : dir.Path() + "/" + r.name;
    struct stat st;
    EXPECT_TRUE(::lstat(full.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == r.kind) << r.guards;
  }
  ::close(sock);
  struct stat st;
  EXPECT_TRUE(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"NULL.TXT", "SOCK", "SUB"}));
}

// Standard output that is the input file itself, opened without cutting it (1<>FILE): the whole
// input is read before a byte is written, so the file ends up holding its lines sorted, on
// each way in.
TEST(LinordFolder, OutputOverTheInputFileHoldsItSorted) {
  struct Row {
    const char* guards;  // the fault the row would show
    std::string env;     // settings before the command
    std::string end;     // the line end of the input
  };
  const Row rows[] = {
      {"lines read whole were written from the file as it was being overwritten", "", "\n"},
      {"through run files", "LINORD_MEMORY=256K", "\n"},
      {"through the reader in one load (CR LF lines)", "", "\r\n"},
  };
  for (const Row& r : rows) {
    ScratchDir dir;
    std::vector<std::string> lines = RandomLines(200000, 5);
    for (std::string& l : lines) l = l.substr(0, l.size() - 1) + r.end;
    dir.Write("F.TXT", Join(lines));
    const RunResult res =
        linord_test::RunShell(r.env + " \"$LINORD\" < F.TXT 1<>F.TXT", dir.Path());
    EXPECT_EQ(res.code, 0) << r.guards << res.err;
    EXPECT_TRUE(dir.Read("F.TXT") == Sorted(lines)) << r.guards;
    EXPECT_EQ(dir.List(), std::vector<std::string>{"F.TXT"}) << r.guards;
  }
}

}  // namespace
