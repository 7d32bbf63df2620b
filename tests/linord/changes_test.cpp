// An input file that another program changes while LINORD sorts it: the file is changed at a
// chosen moment of the run (its first block read, all of it read, part of it sorted, the first
// block written, the work file complete) and the run must either write the sorted lines it read
// or stop with the read failure and leave the file as the other program left it; never a mix of
// the two passed off as the sorted file, never a change lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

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

// Which way the input goes in: mapped (lines that fit one load), read whole into memory (the
// same, with standard output the input file itself: LINORD < F 1<>F), through the reader in one
// load (CR LF lines), or through the reader and run files (a small buffer).
enum class Path { Mapped, Copy, Reader, Runs };

struct ChangeCase {
  const char* guards;  // the fault the row would show
  bool in_place;       // FILE given (else the file is standard input, output to another file)
  Path path;           // the way in
  Moment at;           // when the file is changed
  Change change;       // how
  bool stops;          // expected: the run stops with the read failure (else sorts what it read)
};

// A file cut short under its mapping takes a bus error, which only the real program's handler
// turns into the read failure: such rows run in a child process that installs it.
const ChangeCase kCases[] = {
    {"in place, nothing changed: sorted", true, Path::Mapped, Moment::BeforeReplace,
     Change::None, false},
    {"in place, rewritten while its lines are found: a torn file would replace it", true,
     Path::Mapped, Moment::InputStarted, Change::Rewrite, true},
    {"... the same through the reader", true, Path::Reader, Moment::InputStarted,
     Change::Rewrite, true},
    {"... and through run files", true, Path::Runs, Moment::InputStarted, Change::Rewrite, true},
    {"in place, cut short while its lines are found: the bus error stops the run", true,
     Path::Mapped, Moment::InputStarted, Change::Truncate, true},
    {"in place, rewritten once read: the rename would lose the change", true, Path::Mapped,
     Moment::InputRead, Change::Rewrite, true},
    {"in place, rewritten during the sort: the mapping shows the new bytes", true, Path::Mapped,
     Moment::Sorting, Change::Rewrite, true},
    {"in place, rewritten during the output", true, Path::Mapped, Moment::OutputStarted,
     Change::Rewrite, true},
    {"in place, cut short during the output: the bus error stops the run", true, Path::Mapped,
     Moment::OutputStarted, Change::Truncate, true},
    {"in place, a line appended before the rename would be lost", true, Path::Mapped,
     Moment::BeforeReplace, Change::Append, true},
    {"... the same through the reader", true, Path::Reader, Moment::BeforeReplace,
     Change::Append, true},
    {"... and through run files", true, Path::Runs, Moment::BeforeReplace, Change::Append, true},
    {"in place, cut short before the rename", true, Path::Runs, Moment::BeforeReplace,
     Change::Truncate, true},
    {"in place, another file put in its place before the rename", true, Path::Mapped,
     Moment::BeforeReplace, Change::Replace, true},
    {"standard input, nothing changed: sorted", false, Path::Mapped, Moment::InputRead,
     Change::None, false},
    {"standard output the input file itself, nothing changed: sorted over it", false, Path::Copy,
     Moment::InputRead, Change::None, false},
    {"standard input rewritten while its lines are found: a mix of old and new would be written",
     false, Path::Mapped, Moment::InputStarted, Change::Rewrite, true},
    {"... the same with the output over the input", false, Path::Copy, Moment::InputStarted,
     Change::Rewrite, true},
    {"... through the reader", false, Path::Reader, Moment::InputStarted, Change::Rewrite, true},
    {"... and through run files", false, Path::Runs, Moment::InputStarted, Change::Append, true},
    {"standard input rewritten once read: the output may show the new bytes", false,
     Path::Mapped, Moment::InputRead, Change::Rewrite, true},
    {"... during the sort", false, Path::Mapped, Moment::Sorting, Change::Rewrite, true},
    {"... during the output", false, Path::Mapped, Moment::OutputStarted, Change::Rewrite, true},
    {"standard input cut short during the sort: the bus error stops the run", false,
     Path::Mapped, Moment::Sorting, Change::Truncate, true},
    {"output over the input, rewritten once read: the lines read are written, not the new bytes",
     false, Path::Copy, Moment::InputRead, Change::Rewrite, false},
    {"output over the input, cut short once read: the lines read are written", false,
     Path::Copy, Moment::InputRead, Change::Truncate, false},
    {"standard input rewritten once read, through run files: the lines read are written", false,
     Path::Runs, Moment::InputRead, Change::Rewrite, false},
};

// The exit code and standard error of a run in a child process with the real program's signal
// handling (a bus error is reported on file descriptor 2).
struct ChildRun {
  int code = -1;
  std::string err;
};
ChildRun RunInChild(const std::vector<std::string>& args, linord::ProgramEnv env,
                    const std::string& err_path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || ::dup2(err, 2) < 0) ::_exit(99);
    linord::FdDiagnostics diag(2);
    env.diag = &diag;
    env.clean_up_on_signal = true;
    ::_exit(linord::RunProgram(args, env));
  }
  ChildRun r;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = ReadPath(err_path);
  return r;
}

// The file's name appears among this process's mappings.
bool MappedNow(const std::string& path) {
  std::ifstream f("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  return text.find(path) != std::string::npos;
}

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
    const bool bus = c.change == Change::Truncate && c.path == Path::Mapped;  // in a child
    const bool over_input = c.path == Path::Copy;  // the output is the input file

    ScratchDir dir;
    const std::string path = dir.Path() + "/DATA.TXT";
    dir.Write("DATA.TXT", input);
    // An old modification time, so that a change within the clock's resolution still shows.
    const struct timespec old_times[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);
    ScratchDir aside;  // the change made to a copy, for a run whose own record stays in a child
    aside.Write("DATA.TXT", input);
    Apply(c.change, aside.Path() + "/DATA.TXT");
    const std::string expect_changed = aside.Read("DATA.TXT");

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
    bool seen_mapped = false;  // the file was among the mappings at a moment of the run
    env.at_moment = [&](Moment m) {
      if (m != Moment::BeforeReplace && MappedNow(path)) seen_mapped = true;
      if (m != c.at) return;
      Apply(c.change, path);
      changed = ReadPath(path);
    };
    int in = -1;
    char out_name[] = "/tmp/linord_changes_XXXXXX";
    const int out = over_input ? ::open(path.c_str(), O_RDWR) : ::mkstemp(out_name);
    ASSERT_GE(out, 0);
    if (!over_input) ::unlink(out_name);
    std::vector<std::string> args;
    if (c.in_place) {
      args.push_back(path);
    } else {
      in = ::open(path.c_str(), O_RDONLY);
      ASSERT_GE(in, 0);
      env.input_fd = in;
      env.output_fd = out;
    }
    int code = -1;
    std::string err;
    if (bus) {
      const ChildRun r = RunInChild(args, env, aside.Path() + "/ERR.TXT");
      code = r.code;
      err = r.err;
      changed = ReadPath(path);
    } else {
      code = linord::RunProgram(args, env);
      err = diag.Text();
    }
    const std::string output = ReadFd(out);
    ::close(out);
    if (in >= 0) ::close(in);

    if (c.change != Change::None) {
      EXPECT_TRUE(changed == expect_changed) << c.guards << ": never changed";
    }
    if (c.stops) {
      EXPECT_EQ(code, 1) << c.guards << "\n" << err;
      EXPECT_EQ(err.rfind(kBanner + kReadFailure, 0), 0u) << c.guards << "\n" << err;
      // What the line of the change says: the file left as it is (in place), nothing written
      // (changed before the output could show it), or an output not to be used.
      const bool before_output = c.at == Moment::InputStarted;
      const std::string nothing = kBanner + kReadFailure + kChanged + "nothing written\n";
      const std::string not_used =
          kBanner + kReadFailure + kChanged + "the output is not to be used\n";
      if (c.in_place) {
        EXPECT_EQ(err, kBanner + kReadFailure + kChanged + path + " left as it is\n") << c.guards;
      } else if (before_output) {
        EXPECT_EQ(err, nothing) << c.guards;
      } else if (bus) {  // the bus error may come before the first block is written or after
        EXPECT_TRUE(err == nothing || err == not_used) << c.guards << "\n" << err;
      } else {
        EXPECT_EQ(err, not_used) << c.guards;
      }
      if (c.in_place || before_output) {
        EXPECT_EQ(output, over_input ? changed : "") << c.guards;
      }
      EXPECT_TRUE(ReadPath(path) == changed) << c.guards << ": the file is not as it was left";
    } else {
      EXPECT_EQ(code, 0) << c.guards << "\n" << err;
      EXPECT_EQ(err, kBanner) << c.guards;
      EXPECT_TRUE((c.in_place ? ReadPath(path) : output) == sorted)
          << c.guards << ": not the lines read, sorted";
      if (!c.in_place && !over_input && c.change != Change::None) {
        EXPECT_TRUE(ReadPath(path) == changed) << c.guards;
      }
    }
    if (code == 0) {
      EXPECT_EQ(report.mapped, c.path == Path::Mapped || c.path == Path::Copy)
          << c.guards << ": another way in";
    }
    if (!bus) {
      EXPECT_EQ(seen_mapped, c.path == Path::Mapped) << c.guards << ": mapped or not";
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
