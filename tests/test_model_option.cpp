// The --model option of kormalw on the example case: legacy is the default to
// the byte, textbook runs and says so in the report, anything else is refused
// before a file is touched.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

std::map<std::string, std::string> run_example(const std::string& arguments, int expected_status) {
  ScratchCase run("model-option");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  EXPECT_EQ(run.run(KORMAL_EXE, arguments), expected_status) << arguments << "\n" << run.errors();
  if (expected_status == 2) {
    EXPECT_NE(run.errors().find("usage: kormalw"), std::string::npos) << run.errors();
  }
  return run.results();
}

TEST(ModelOption, LegacyIsTheDefaultToTheByte) {
  const auto plain = run_example("", 0);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(run_example("--model legacy", 0), plain);
  EXPECT_EQ(run_example("--model=legacy", 0), plain);
}

TEST(ModelOption, TextbookRunsAndNamesItsElements) {
  const auto plain = run_example("", 0);
  const auto textbook = run_example("--model textbook", 0);
  ASSERT_EQ(textbook.size(), plain.size());
  const auto lines = split_lines(textbook.at("rotor001.tra"));
  const auto legacy_lines = split_lines(plain.at("rotor001.tra"));
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[8], legacy_lines[8]);  // the beam-theory line itself is unchanged
  EXPECT_EQ(lines[9].rfind("     MODEL PODRECZNIKOWY: ", 0), 0u) << lines[9];
  EXPECT_EQ(lines.size(), legacy_lines.size() + 1);
  EXPECT_NE(textbook.at("rotor001.amp"), plain.at("rotor001.amp"));
}

TEST(ModelOption, OtherArgumentsAreRefusedWithoutTouchingAFile) {
  for (const char* arguments : {"--model textbookx", "--model", "--model= ", "--mode textbook", "extra"}) {
    SCOPED_TRACE(arguments);
    EXPECT_TRUE(run_example(arguments, 2).empty());
  }
}

}  // namespace
}  // namespace kormal::testing
