// An input file that another program changes while LINORD sorts it: the file is changed at a
// chosen moment of the run (its first block read, all of it read, the work file complete) and
// the run must either write the sorted lines it read or stop with the read failure and leave
// the file as the other program left it; never a mix of the two, never a change lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "helpers.h"
#include "linord/program.h"

using linord::Moment;
using linord_test::ScratchDir;

namespace {

const std::string kBanner = "LINORD - Text Sort - Version 2.1 for large data model\n";
const std::string kReadFailure = "ABORT -- Error reading input file\n";
const std::string kChanged = "The input file was changed by another program during the sort -- ";

// Lines of random letters, about `bytes` in all, with the line end given.
std::vector<std::string> RandomLines(std::size_t bytes, const std::string& end) {
  std::mt19937 rng(23);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (total < bytes) {
    std::string s;
    for (int n = 5 + static_cast<int>(rng() % 60); n > 0; --n) s += static_cast<char>('a' + rng() % 26);
    s += end;
    total += s.size();
    lines.push_back(std::move(s));
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

enum class Change {
  None,      // nothing: the run sorts as always
  Rewrite,   // the second half of the file rewritten in capitals, the size kept
  Append,    // a line added at the end
  Truncate,  // cut to half its size
  Replace,   // another file renamed over its name
};

void Apply(Change change, const std::string& path) {
  switch (change) {
    case Change::None:
      return;
    case Change::Rewrite: {
      const int fd = ::open(path.c_str(), O_RDWR);
      ASSERT_GE(fd, 0);
      struct stat st;
      ASSERT_EQ(::fstat(fd, &st), 0);
      const auto half = static_cast<std::size_t>(st.st_size / 2);
      std::string tail(static_cast<std::size_t>(st.st_size) - half, '\0');
      ASSERT_EQ(::pread(fd, tail.data(), tail.size(), static_cast<off_t>(half)),
                static_cast<ssize_t>(tail.size()));
      for (char& ch : tail) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      }
      ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(half)),
                static_cast<ssize_t>(tail.size()));
      ::close(fd);
      return;
    }
    case Change::Append: {
      const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "appended\n", 9), 9);
      ::close(fd);
      return;
    }
    case Change::Truncate: {
      struct stat st;
      ASSERT_EQ(::stat(path.c_str(), &st), 0);
      ASSERT_EQ(::truncate(path.c_str(), st.st_size / 2), 0);
      return;
    }
    case Change::Replace: {
      const std::string other = path + ".other";
      const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "other\n", 6), 6);
      ::close(fd);
      ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
      return;
    }
  }
}

std::string ReadFd(int fd) {
  std::string s;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

std::string ReadPath(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return "(missing)";
  std::string s = ReadFd(fd);
  ::close(fd);
  return s;
}

// Which way the input goes in: read whole into memory (lines that fit one load), through the
// reader in one load (CR LF lines), or through the reader and run files (a small buffer).
enum class Path { Copy, Reader, Runs };

struct ChangeCase {
  const char* guards;  // the fault the row would show
  bool in_place;       // FILE given (else the file is standard input, output to another file)
  Path path;           // the way in
  Moment at;           // when the file is changed
  Change change;       // how
  bool stops;          // expected: the run stops with the read failure (else sorts what it read)
};

const ChangeCase kCases[] = {
    {"in place, nothing changed: sorted", true, Path::Copy, Moment::BeforeReplace, Change::None,
     false},
    {"in place, rewritten while read: a torn file would replace it", true, Path::Copy,
     Moment::InputStarted, Change::Rewrite, true},
    {"... the same through the reader", true, Path::Reader, Moment::InputStarted,
     Change::Rewrite, true},
    {"... and through run files", true, Path::Runs, Moment::InputStarted, Change::Rewrite, true},
    {"in place, cut short while read", true, Path::Copy, Moment::InputStarted, Change::Truncate,
     true},
    {"in place, rewritten after it was read: the rename would lose the change", true, Path::Copy,
     Moment::InputRead, Change::Rewrite, true},
    {"in place, a line appended before the rename would be lost", true, Path::Copy,
     Moment::BeforeReplace, Change::Append, true},
    {"... the same through the reader", true, Path::Reader, Moment::BeforeReplace,
     Change::Append, true},
    {"... and through run files", true, Path::Runs, Moment::BeforeReplace, Change::Append, true},
    {"in place, cut short before the rename", true, Path::Runs, Moment::BeforeReplace,
     Change::Truncate, true},
    {"in place, another file put in its place before the rename", true, Path::Copy,
     Moment::BeforeReplace, Change::Replace, true},
    {"standard input, nothing changed: sorted", false, Path::Copy, Moment::InputRead,
     Change::None, false},
    {"standard input rewritten while read: a mix of old and new would be written", false,
     Path::Copy, Moment::InputStarted, Change::Rewrite, true},
    {"... the same through the reader", false, Path::Reader, Moment::InputStarted,
     Change::Rewrite, true},
    {"... and through run files", false, Path::Runs, Moment::InputStarted, Change::Append, true},
    {"standard input rewritten once read: the lines read are written, not the new bytes", false,
     Path::Copy, Moment::InputRead, Change::Rewrite, false},
    {"standard input cut short once read: the lines read are written", false, Path::Copy,
     Moment::InputRead, Change::Truncate, false},
    {"... through run files", false, Path::Runs, Moment::InputRead, Change::Rewrite, false},
};

// The inputs: about 6 MB, more than the first block of either way in.
struct Inputs {
  std::vector<std::string> lines = RandomLines(std::size_t{6} << 20, "\n");
  std::vector<std::string> crlf = RandomLines(std::size_t{6} << 20, "\r\n");
};
const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

TEST(LinordChanges, InputChangedAtAChosenMoment) {
  for (const ChangeCase& c : kCases) {
    const std::vector<std::string>& lines =
        c.path == Path::Reader ? TheInputs().crlf : TheInputs().lines;
    const std::string input = Join(lines);
    std::vector<std::string> sorted_lines = lines;
    std::sort(sorted_lines.begin(), sorted_lines.end());
    const std::string sorted = Join(sorted_lines);

    ScratchDir dir;
    const std::string path = dir.Path() + "/DATA.TXT";
    dir.Write("DATA.TXT", input);
    // An old modification time, so that a change within the clock's resolution still shows.
    const struct timespec old_times[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);

    linord_test::CollectDiagnostics diag;
    linord_test::MemoryRunStore store;
    linord::SortReport report;
    linord::ProgramEnv env;
    env.diag = &diag;
    env.runs = &store;
    env.report = &report;
    env.threads = 4;
    env.getenv = [&c](const char* name) -> const char* {
      return std::string(name) == "LINORD_MEMORY" && c.path == Path::Runs ? "1M" : nullptr;
    };
    std::string changed;  // the file as the change left it
    env.at_moment = [&](Moment m) {
      if (m != c.at) return;
      Apply(c.change, path);
      changed = ReadPath(path);
    };
    int in = -1;
    char out_name[] = "/tmp/linord_changes_XXXXXX";
    const int out = ::mkstemp(out_name);
    ASSERT_GE(out, 0);
    ::unlink(out_name);
    std::vector<std::string> args;
    if (c.in_place) {
      args.push_back(path);
    } else {
      in = ::open(path.c_str(), O_RDONLY);
      ASSERT_GE(in, 0);
      env.input_fd = in;
      env.output_fd = out;
    }
    const int code = linord::RunProgram(args, env);
    const std::string output = ReadFd(out);
    ::close(out);
    if (in >= 0) ::close(in);

    if (c.change != Change::None) {
      EXPECT_FALSE(changed.empty()) << c.guards << ": never changed";
    }
    if (c.stops) {
      EXPECT_EQ(code, 1) << c.guards;
      EXPECT_EQ(diag.Text().rfind(kBanner + kReadFailure, 0), 0u) << c.guards << "\n" << diag.Text();
      // A file cut short while it is read may fail the read itself; any other change is named.
      if (c.change != Change::Truncate || c.at != Moment::InputStarted) {
        EXPECT_EQ(diag.Text(), kBanner + kReadFailure + kChanged +
                                   (c.in_place ? path + " left as it is\n" : "nothing written\n"))
            << c.guards;
      }
      EXPECT_EQ(output, "") << c.guards;
      EXPECT_TRUE(ReadPath(path) == changed) << c.guards << ": the file is not as it was left";
    } else {
      EXPECT_EQ(code, 0) << c.guards << "\n" << diag.Text();
      EXPECT_EQ(diag.Text(), kBanner) << c.guards;
      EXPECT_TRUE((c.in_place ? ReadPath(path) : output) == sorted)
          << c.guards << ": not the lines read, sorted";
      if (!c.in_place && c.change != Change::None) {
        EXPECT_TRUE(ReadPath(path) == changed) << c.guards;
      }
    }
    if (code == 0) {
      EXPECT_EQ(report.mapped, c.path == Path::Copy) << c.guards << ": another way in";
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"DATA.TXT"}) << c.guards << ": files left";
  }
}

// A work file that another program puts in the run's place while it sorts is not renamed over
// the input, and is left where it is.
TEST(LinordChanges, ReplacedWorkFileIsNotRenamed) {
  ScratchDir dir;
  dir.Write("DATA.TXT", "b\na\n");
  const std::string path = dir.Path() + "/DATA.TXT";
  const std::string work = dir.Path() + "/DATA.$$$";
  linord_test::CollectDiagnostics diag;
  linord_test::MemoryRunStore store;
  linord::ProgramEnv env;
  env.diag = &diag;
  env.runs = &store;
  env.at_moment = [&](Moment m) {
    if (m != Moment::BeforeReplace) return;
    ASSERT_EQ(::unlink(work.c_str()), 0);
    dir.Write("DATA.$$$", "someone else's\n");
  };
  EXPECT_EQ(linord::RunProgram({path}, env), 1);
  EXPECT_EQ(diag.Text(), kBanner + "The work file " + work +
                             " was replaced by another program -- " + path + " left unsorted\n");
  EXPECT_EQ(dir.Read("DATA.$$$"), "someone else's\n");
  EXPECT_EQ(dir.Read("DATA.TXT"), "b\na\n");
}

}  // namespace
