// The messages of a failed solve as the caller writes them: the zero-pivot
// and the not-finite message on the console and then in the log, the order
// message in the log only; the log is closed afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "report/solver_messages.h"
#include "tests/support/files.h"
#include "textio/text_file.h"

namespace kormal {
namespace {

namespace fs = std::filesystem;

using testing::read_file;

// One failure case: the status given to write_solver_failure, the exact text expected in the
// console file and in the log file, and the one-line text from solver_failure_text; its name
// becomes the suffix of the test's name and part of its directory's name.
struct MessageCase {
  const char* name;
  BandSolveStatus status;
  const char* console;
  const char* log;
  const char* text;
};

class SolverMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(SolverMessages, ConsoleThenLogThenClose) {
  const MessageCase& c = GetParam();
  // The process id and the case name in the directory keep the files of parallel runs and of each
  // case apart; the directory is removed at the end.
  const fs::path dir = fs::path(::testing::TempDir()) / ("solver_messages_" + std::to_string(::getpid()) + "_" + c.name);
  fs::create_directories(dir);
  TextFile console = TextFile::start_fresh((dir / "console.txt").string());
  TextFile log = TextFile::start_fresh((dir / "run.sld").string());

  // write_solver_failure closes the log itself, as the next check requires, but leaves the console
  // open, so the console is closed here before its file is read back.
  write_solver_failure(c.status, console, log);
  EXPECT_FALSE(log.is_open());
  console.close();
  // For the order case the console file stays empty: that message goes to the log only, followed
  // by an empty line.
  EXPECT_EQ(read_file(dir / "console.txt"), c.console);
  EXPECT_EQ(read_file(dir / "run.sld"), c.log);
  // The short text has no leading blanks and no column padding for the step or node, e.g. "I=20"
  // against "I=      20" in the files.
  EXPECT_EQ(solver_failure_text(c.status), c.text);
  fs::remove_all(dir);
}

// "/,5X,'...',I8": an empty line, five blanks, the text, the step in 8 columns.
INSTANTIATE_TEST_SUITE_P(
    Failures, SolverMessages,
    ::testing::Values(
        MessageCase{"OrderNotAboveBandWidth", {BandSolveStatus::Kind::kOrderNotAboveBandWidth, 0}, "",
                    "\n      N<=MBAND - PROC. CBAND \n\n", "N<=MBAND - PROC. CBAND"},
        MessageCase{"ZeroPivotAtStep20", {BandSolveStatus::Kind::kZeroPivot, 20},
                    "\n      ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=      20\n",
                    "\n      ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=      20\n",
                    "ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=20"},
        MessageCase{"NotFiniteAtNode7", {BandSolveStatus::Kind::kNotFinite, 0, 7},
                    "\n      WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=       7\n",
                    "\n      WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=       7\n",
                    "WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=7"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST(BeamTheoryLine, NamesTheTheoryOfTheRun) {
  const fs::path path = fs::path(::testing::TempDir()) / ("beam_theory_" + std::to_string(::getpid()) + ".tra");
  TextFile report = TextFile::start_fresh(path.string());
  // 1 writes the Timoshenko line and 0 the Bernoulli line, both padded with trailing blanks to the
  // same width and written to the one file in call order.
  write_beam_theory_line(1, report);
  write_beam_theory_line(0, report);
  report.close();
  EXPECT_EQ(read_file(path), "     BELKA TIMOSHENKI   \n     BELKA BERNOULIEGO  \n");
  fs::remove(path);
}

TEST(BeamTheoryLine, TextbookModelAddsTheElementsThatRan) {
  const fs::path path = fs::path(::testing::TempDir()) / ("beam_theory_textbook_" + std::to_string(::getpid()) + ".tra");
  TextFile report = TextFile::start_fresh(path.string());
  // With the textbook model each theory line is followed by a second line naming the textbook beam
  // for that theory; with kLegacy only the theory line is written.
  write_beam_theory_line(1, report, ElementModel::kTextbook);
  write_beam_theory_line(0, report, ElementModel::kTextbook);
  write_beam_theory_line(0, report, ElementModel::kLegacy);
  report.close();
  EXPECT_EQ(read_file(path),
            "     BELKA TIMOSHENKI   \n"
            "     MODEL PODRECZNIKOWY: BELKA TIMOSHENKI NELSONA-MCVAUGHA, ZYROSKOPIA WALU I TARCZ\n"
            "     BELKA BERNOULIEGO  \n"
            "     MODEL PODRECZNIKOWY: BELKA RAYLEIGHA, ZYROSKOPIA WALU I TARCZ\n"
            "     BELKA BERNOULIEGO  \n");
  fs::remove(path);
}

}  // namespace
}  // namespace kormal
