// The run against a hostile file system: links and files planted in wyn/
// while the run goes on, files of another user in a shared directory, a
// directory under the name of a result file, a second run at the same time,
// input files far larger than their records, a small stack.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/job.h"
#include "app/solve_progress.h"
#include "base/errors.h"
#include "base/memory_sources.h"
#include "tests/support/scratch_case.h"
#include "tests/support/scratch_directory.h"
#include "textio/input_file.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kExample = fs::path(KORMAL_EXAMPLES) / "rotor";
constexpr const char* kCompletion = "OBLICZENIA ZAKONCZONO POPRAWNIE";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs the job of `root` in this process, with `hooks`; returns the message of
// the fatal stop ("" for success).
std::string run_in_process(const fs::path& root, const JobHooks& hooks) {
  const fs::path before = fs::current_path();
  fs::current_path(root);
  std::string message;
  try {
    run_job(ElementModel::kLegacy, hooks);
  } catch (const std::exception& e) {
    message = e.what();
  }
  fs::current_path(before);
  return message;
}

// A file outside wyn/ that a planted link points to.
struct Victim {
  fs::path path;
  std::string text = "a file of another user\n";
};

// ---------------------------------------------------------------------------
// A link planted after the files are started: nothing is written through it,
// nothing read from it, and the run does not claim success.

TEST(PlantedLink, BetweenTheStartOfTheFilesAndTheResults) {
  struct Planted {
    const char* file;
    const char* listed_nodes;  // .dst record: count, then the nodes
  };
  // Node 5 is the ground node of bearing 1: its orbit file stays empty and is
  // only read back.
  for (const Planted p : {Planted{"rotor001.8", "5\nlisted\n1 8 12 15 22\n"},
                          Planted{"rotor001.cp1", "5\nlisted\n1 8 12 15 22\n"},
                          Planted{"rotor001.5", "2\nlisted\n8 5\n"},
                          Planted{"rotor001.tra", "5\nlisted\n1 8 12 15 22\n"}}) {
    SCOPED_TRACE(p.file);
    ScratchCase run("planted");
    run.copy_inputs_from(kExample);
    run.write_input("rotor001.dst", std::string(9, '\n') + p.listed_nodes);
    Victim victim{run.root() / "victim"};
    write_file(victim.path, victim.text);
    const fs::path target = run.root() / "wyn" / p.file;
    JobHooks hooks;
    hooks.after_result_files_started = [&] {
      fs::remove(target);
      fs::create_symlink(victim.path, target);
    };
    const std::string message = run_in_process(run.root(), hooks);
    EXPECT_THAT(message, HasSubstr(std::string("plik wyn/") + p.file + " zostal podmieniony"));
    EXPECT_EQ(read_file(victim.path), victim.text);
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_THAT(read_file(run.root() / "wyn" / "rotor001.sld"), Not(HasSubstr(kCompletion)));
  }
}

// A regular file of someone else moved in under the name is not written either.
TEST(PlantedLink, ReplacedFileIsNotWritten) {
  ScratchCase run("replaced");
  run.copy_inputs_from(kExample);
  const fs::path target = run.root() / "wyn" / "rotor001.12";
  JobHooks hooks;
  hooks.after_result_files_started = [&] {
    fs::remove(target);
    write_file(target, "kept\n");
  };
  EXPECT_THAT(run_in_process(run.root(), hooks), HasSubstr("plik wyn/rotor001.12 zostal podmieniony"));
  EXPECT_EQ(read_file(target), "kept\n");
}

// A link left by a previous run (or anyone) is removed, never followed.
TEST(PlantedLink, BeforeTheRunIsRemovedNotFollowed) {
  ScratchCase run("oldlink");
  run.copy_inputs_from(kExample);
  Victim victim{run.root() / "victim"};
  write_file(victim.path, victim.text);
  for (const char* file : {"rotor001.tra", "rotor001.sld", "rotor001.amp", "rotor001.cp2", "rotor001.15"}) {
    fs::create_symlink(victim.path, run.root() / "wyn" / file);
  }
  EXPECT_EQ(run.run(), 0) << run.errors();
  EXPECT_EQ(read_file(victim.path), victim.text);
  for (const char* file : {"rotor001.tra", "rotor001.sld", "rotor001.amp", "rotor001.cp2", "rotor001.15"}) {
    EXPECT_FALSE(fs::is_symlink(run.root() / "wyn" / file)) << file;
  }
}

// ---------------------------------------------------------------------------
// A shared directory with the sticky bit: a link of another user cannot be
// removed, and the run stops instead of writing through it.

// Runs kormalw in `root` as user `uid`; stderr goes to `errors`.
int run_as_user(const fs::path& root, uid_t uid, const fs::path& errors) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(root.c_str()) != 0) ::_exit(100);
    const int out = ::open("/dev/null", O_WRONLY);
    if (out < 0 || ::dup2(out, 1) < 0) ::_exit(100);
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(101);
    ::execl(KORMAL_EXE, KORMAL_EXE, static_cast<char*>(nullptr));
    ::_exit(102);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StickyDirectory, LinkOfAnotherUserStopsTheRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as two other users needs root";
  constexpr uid_t kOwner = 65533;   // owns the link and the file it points to
  constexpr uid_t kRunner = 65534;  // runs kormalw
  ScratchCase run("sticky");
  run.copy_inputs_from(kExample);
  fs::permissions(run.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  for (const auto& entry : fs::directory_iterator(run.root() / "dan")) {
    fs::permissions(entry.path(), fs::perms::others_read, fs::perm_options::add);
  }
  fs::permissions(run.root() / "wyn", fs::perms::all | fs::perms::sticky_bit);
  Victim victim{run.root() / "victim"};
  write_file(victim.path, victim.text);
  ASSERT_EQ(::chown(victim.path.c_str(), kOwner, kOwner), 0);
  ::chmod(victim.path.c_str(), 0666);  // writable by anyone: only the refusal protects it
  const fs::path link = run.root() / "wyn" / "rotor001.tra";
  fs::create_symlink(victim.path, link);
  ASSERT_EQ(::lchown(link.c_str(), kOwner, kOwner), 0);

  const int status = run_as_user(run.root(), kRunner, run.root() / "errors.txt");
  ASSERT_NE(status, 100);
  ASSERT_NE(status, 101) << "cannot switch to user " << kRunner;
  EXPECT_EQ(status, 2);
  EXPECT_THAT(read_file(run.root() / "errors.txt"), HasSubstr("nie mozna usunac pliku wyn/rotor001.tra"));
  EXPECT_EQ(read_file(victim.path), victim.text);
  EXPECT_TRUE(fs::is_symlink(link));
}

// ---------------------------------------------------------------------------
// A directory under the name of a result file stays, empty or not, and the
// log of the previous run goes first so that its completion line never stands
// beside files of another run.

TEST(DirectoryInPlace, IsAnErrorAndStays) {
  for (const char* file : {"rotor001.tra", "rotor001.amp", "rotor001.cp1", "rotor001.22"}) {
    SCOPED_TRACE(file);
    ScratchCase run("dirinplace");
    run.copy_inputs_from(kExample);
    ASSERT_EQ(run.run(), 0) << run.errors();  // a complete previous run
    fs::remove(run.root() / "wyn" / file);
    fs::create_directory(run.root() / "wyn" / file);  // empty
    EXPECT_EQ(run.run(), 2);
    EXPECT_THAT(run.errors(), HasSubstr(std::string("nie mozna utworzyc pliku wyn/") + file +
                                        ": istnieje katalog o tej nazwie"));
    EXPECT_TRUE(fs::is_directory(run.root() / "wyn" / file));
    // The previous log with its completion line is gone or started afresh.
    const fs::path log = run.root() / "wyn" / "rotor001.sld";
    if (fs::exists(log)) {
      EXPECT_THAT(read_file(log), Not(HasSubstr(kCompletion)));
    }
  }
}

TEST(DirectoryInPlace, LogOfThePreviousRunIsRemovedFirst) {
  ScratchCase run("logfirst");
  run.copy_inputs_from(kExample);
  ASSERT_EQ(run.run(), 0) << run.errors();
  const std::string old_report = read_file(run.root() / "wyn" / "rotor001.tra");
  // The report, the first file after the log, cannot be started: the run
  // stops with the old report in place and no log at all.
  fs::remove(run.root() / "wyn" / "rotor001.tra");
  fs::create_directories(run.root() / "wyn" / "rotor001.tra" / "x");
  EXPECT_EQ(run.run(), 2);
  EXPECT_FALSE(fs::exists(run.root() / "wyn" / "rotor001.sld"));
  EXPECT_FALSE(old_report.empty());
}

// ---------------------------------------------------------------------------
// One run at a time in a result directory.

TEST(SecondRun, RefusedWhileAnotherHoldsTheDirectory) {
  ScratchCase run("tworuns");
  run.copy_inputs_from(kExample);
  write_file(run.root() / "wyn" / "rotor001.tra", "the first run's report\n");
  const int fd = ::open((run.root() / "wyn").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(run.run(), 2);
  EXPECT_THAT(run.errors(), HasSubstr("katalog wyn jest zajety przez inny przebieg programu"));
  EXPECT_EQ(read_file(run.root() / "wyn" / "rotor001.tra"), "the first run's report\n");
  ::close(fd);
  EXPECT_EQ(run.run(), 0) << run.errors();  // free again
}

// ---------------------------------------------------------------------------
// Input files are read as far as their records go, whatever follows.

TEST(LargeInput, SparseTailIsNeverRead) {
  ScratchCase run("sparse");
  run.copy_inputs_from(kExample);
  const fs::path wdy = run.root() / "dan" / "rotor001.wdy";
  const auto size = fs::file_size(wdy);
  fs::resize_file(wdy, size + (std::uintmax_t{4} << 30));  // 4 GB of NULs after the model, no disk used
  // Under the sanitizers the address space is their own; the time shows it as well.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.run_with_limits(kSanitized ? "" : "ulimit -v 262144; "), 0) << run.errors();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(LargeInput, LineWithoutEndIsRefusedNamingFileAndLine) {
  ScratchCase run("noend");
  run.copy_inputs_from(kExample);
  // After the 9 header lines, the first record runs on in 4 GB of NULs.
  const fs::path gab = run.root() / "dan" / "rotor001.gab";
  write_file(gab, std::string(9, '\n'));
  fs::resize_file(gab, 9 + (std::uintmax_t{4} << 30));
  EXPECT_EQ(run.run_with_limits(kSanitized ? "" : "ulimit -v 262144; "), 2);
  EXPECT_THAT(run.errors(), HasSubstr("plik dan/rotor001.gab, wiersz 10: wiersz dluzszy niz 1048576 znakow"));
}

// A line of exactly the limit is read; one character more is not.
TEST(LargeInput, LineLimitToTheCharacter) {
  const std::string at_limit(InputFile::kMaxLineLength, 'x');
  InputFile fits = InputFile::from_text("a", at_limit + "\r\nnext\n");
  std::string_view line;
  ASSERT_TRUE(fits.next_line(line));
  EXPECT_EQ(line.size(), InputFile::kMaxLineLength);
  ASSERT_TRUE(fits.next_line(line));
  EXPECT_EQ(line, "next");

  const ScratchDirectory scratch("longline");
  const fs::path path = scratch / "long.dan";
  write_file(path, "first\n" + at_limit + "y\n");
  InputFile longer(path.string());
  ASSERT_TRUE(longer.next_line(line));
  try {
    longer.next_line(line);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "plik " + path.string() + ", wiersz 2: wiersz dluzszy niz 1048576 znakow");
  }
}

// Lines across the 64 KB blocks of the reader come out whole.
TEST(LargeInput, LinesAcrossBlocks) {
  const ScratchDirectory scratch("blocks");
  const fs::path path = scratch / "blocks.dan";
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26)));
    text += lines.back() + (i % 2 ? "\r\n" : "\n");
  }
  text += "last";  // no terminator
  lines.push_back("last");
  write_file(path, text);
  InputFile file(path.string());
  std::string_view line;
  for (const std::string& expected : lines) {
    ASSERT_TRUE(file.next_line(line));
    ASSERT_EQ(line, expected);
  }
  EXPECT_FALSE(file.next_line(line));
  EXPECT_EQ(file.line_number(), 3001);
}

// ---------------------------------------------------------------------------
// A small stack: no large buffer lives on it.

TEST(SmallStack, RunsUnderSixtyFourKilobytes) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' own frames need more stack";
  ScratchCase run("stack");
  run.copy_inputs_from(kExample);
  EXPECT_EQ(run.run_with_limits("ulimit -s 64; "), 0) << run.errors();
  EXPECT_THAT(read_file(run.root() / "wyn" / "rotor001.sld"), HasSubstr(kCompletion));
}

// ---------------------------------------------------------------------------
// The memory a run may ask for, from every source that bounds it.

TEST(MemoryBound, SmallestSourceWithItsName) {
  struct Case {
    MemorySources sources;
    std::uint64_t bytes;
    const char* source;
  };
  const std::uint64_t g = 1ull << 30;
  const Case cases[] = {
      {{}, UINT64_MAX, ""},
      {{16 * g, 9 * g, {}, {}, {}}, 9 * g, "pamiec dostepna (MemAvailable)"},
      {{16 * g, 9 * g, 2 * g, {}, {}}, 2 * g, "limit przestrzeni adresowej (ulimit -v)"},
      {{16 * g, 9 * g, 2 * g, g, {}}, g, "limit segmentu danych (ulimit -d)"},
      {{16 * g, 9 * g, {}, {}, g / 2}, g / 2, "limit pamieci grupy cgroup (memory.max)"},
      {{g, 9 * g, {}, {}, {}}, g, "pamiec komputera"},
  };
  for (const Case& c : cases) {
    const MemoryBound b = smallest_bound(c.sources);
    EXPECT_EQ(b.bytes, c.bytes);
    EXPECT_EQ(b.source, c.source);
  }
}

TEST(MemoryBound, KernelTexts) {
  const std::string meminfo = "MemTotal:       24682132 kB\nMemFree:  100 kB\nMemAvailable:   24167484 kB\n";
  EXPECT_EQ(kilobyte_field(meminfo, "MemAvailable"), std::uint64_t{24167484} * 1024);
  EXPECT_EQ(kilobyte_field(meminfo, "MemFree"), std::uint64_t{102400});
  EXPECT_EQ(kilobyte_field(meminfo, "Mem"), std::nullopt);
  EXPECT_EQ(kilobyte_field("VmSize:\tx kB\n", "VmSize"), std::nullopt);

  EXPECT_EQ(cgroup_limit("max\n"), std::nullopt);
  EXPECT_EQ(cgroup_limit("536870912\n"), std::uint64_t{536870912});
  EXPECT_EQ(cgroup_limit("9223372036854771712\n"), std::nullopt);  // v1 without a limit

  const std::string groups = "12:cpu,cpuacct:/a\n4:memory,hugetlb:/process/x1\n0::/user.slice/s.scope\n";
  EXPECT_EQ(cgroup_path(groups, ""), "/user.slice/s.scope");
  EXPECT_EQ(cgroup_path(groups, "memory"), "/process/x1");
  EXPECT_EQ(cgroup_path(groups, "pids"), std::nullopt);
  EXPECT_EQ(cgroup_path("0::/../../etc\n", ""), std::nullopt);
}

// ---------------------------------------------------------------------------
// A long solve announces itself.

TEST(LongSolve, EstimateGrowsWithTheEquationsAndTheSquareOfTheHalfBand) {
  // 4008 equations, full band 2023 (half 1011): 2e-9 * 4008 * 1011^2 s.
  EXPECT_NEAR(estimated_solve_seconds(4008, 2023), 2e-9 * 4008.0 * 1011.0 * 1011.0, 1e-9);
  EXPECT_LT(estimated_solve_seconds(1000, 15), kLongSolveSeconds);      // an ordinary rotor: silent
  EXPECT_GE(estimated_solve_seconds(12008, 6045), kLongSolveSeconds);   // 4 minutes measured: announced
}

TEST(LongSolve, EstimateLineThenProgressLines) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    const SolveProgress quiet(kLongSolveSeconds / 2, 100, 15, out, std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(std::ftell(out), 0);
  {
    const SolveProgress loud(243.2, 12008, 6045, out, std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  std::rewind(out);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  std::fclose(out);
  EXPECT_EQ(text.rfind("KORMAL-W: uklad 12008 rownan o szerokosci pasma 6045, szacowany czas rozwiazania okolo 244 s", 0),
            0u)
      << text;
  EXPECT_THAT(text, HasSubstr("KORMAL-W: rozwiazywanie trwa "));
  EXPECT_THAT(text, HasSubstr(" (szacowany czas okolo 244 s)\n"));
}

}  // namespace
}  // namespace kormal::testing
