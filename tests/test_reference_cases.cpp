// The reference cases: results of an independent computation, compared byte
// for byte with what the program leaves on disk and prints.

#include <gtest/gtest.h>

#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

// Reads every entry of the case's expected/wyn directory into a map from bare file name to
// contents, so it can be matched by name against what the run leaves in its own wyn directory.
std::map<std::string, std::string> expected_results(const fs::path& case_dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(case_dir / "expected" / "wyn")) {
    files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

class ReferenceCase : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceCase, MatchesByteForByte) {
  const fs::path case_dir = fs::path(KORMAL_TEST_DATA) / "cases" / GetParam();
  ScratchCase run(GetParam());
  run.copy_inputs_from(case_dir);

  const int status = run.run();
  // std::stoi skips leading blanks and stops at the first non-digit, so a trailing newline in the
  // status file does no harm.
  EXPECT_EQ(status, std::stoi(read_file(case_dir / "expected" / "status")));
  EXPECT_EQ(run.console(), read_file(case_dir / "expected" / "console.txt"));

  const auto expected = expected_results(case_dir);
  const auto actual = run.results();
  for (const auto& [name, text] : expected) {
    // A missing file ends the test here, since at() below would otherwise throw.
    ASSERT_TRUE(actual.count(name)) << "missing result file " << name;
    EXPECT_EQ(actual.at(name), text) << "result file " << name;
  }
  // The reverse check catches result files the run wrote beyond the expected set.
  for (const auto& [name, text] : actual) {
    EXPECT_TRUE(expected.count(name)) << "unexpected result file " << name;
  }
}

// Each name is a directory under cases/ holding the inputs and an expected/ subdirectory.
INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase,
                         ::testing::Values("smoke", "train", "zeropivot", "badvalue"));

}  // namespace
}  // namespace kormal::testing
