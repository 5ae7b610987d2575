// Inputs that once broke the program, kept with the outcome they must have now.
//
// tests/data/regressions/case/NAME is a whole case in the format of
// tests/fuzz/case_input.h; NAME.expected holds the exit status on its first
// line and a text that must stand on stderr (or on the console for status 0)
// on its second. tests/data/regressions/free_format/NAME is a free-format
// input (tests/fuzz/free_format_input.h); NAME.expected holds how its reading
// ends. The fuzzers take all of them as seeds too.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scratch_case.h"
#include "tests/fuzz/case_input.h"
#include "tests/fuzz/free_format_input.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;

const fs::path kRegressions = fs::path(KORMAL_TEST_DATA) / "regressions";

// The inputs of one kind, by file name (their .expected files aside).
std::vector<std::string> inputs_of(const std::string& kind) {
  std::vector<std::string> names;
  if (!fs::is_directory(kRegressions / kind)) return names;
  for (const auto& entry : fs::directory_iterator(kRegressions / kind)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".expected") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// First line and the rest of NAME.expected, without the line ends.
std::pair<std::string, std::string> expectation(const fs::path& input) {
  const std::string text = read_file(input.string() + ".expected");
  const std::size_t end = text.find('\n');
  std::string first = text.substr(0, end);
  std::string second = end == std::string::npos ? "" : text.substr(end + 1);
  while (!second.empty() && second.back() == '\n') second.pop_back();
  return {first, second};
}

class CaseRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(CaseRegression, EndsWithItsStatusAndMessage) {
  const fs::path input = kRegressions / "case" / GetParam();
  const auto [status, message] = expectation(input);
  ASSERT_FALSE(status.empty()) << "no " << input << ".expected";

  const fuzzing::CaseText text = fuzzing::split_case(read_file(input));
  const std::string name = fuzzing::job_name_of(text.job_file);
  ScratchCase run("regression");
  run.write_input("aanazwa", text.job_file);
  for (std::size_t i = 0; i < text.inputs.size(); ++i) {
    if (text.present[i]) run.write_input(name + fuzzing::kExtensions[i], text.inputs[i]);
  }

  EXPECT_EQ(std::to_string(run.run()), status) << run.errors();
  if (status == "0") {
    EXPECT_EQ(run.errors(), "");
    EXPECT_THAT(run.console(), HasSubstr(message)) << run.console();
  } else {
    EXPECT_THAT(run.errors(), HasSubstr(message)) << run.errors();
    EXPECT_EQ(std::count(run.errors().begin(), run.errors().end(), '\n'), 1) << run.errors();
  }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CaseRegression);
INSTANTIATE_TEST_SUITE_P(Kept, CaseRegression, ::testing::ValuesIn(inputs_of("case")), test_name);

class FreeFormatRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FreeFormatRegression, EndsAsBefore) {
  const fs::path input = kRegressions / "free_format" / GetParam();
  const auto [ending, unused] = expectation(input);
  ASSERT_FALSE(ending.empty()) << "no " << input << ".expected";

  const std::string data = read_file(input);
  ASSERT_FALSE(data.empty());
  const fs::path text_path = fs::temp_directory_path() /
                             ("kormalw-ff-" + std::to_string(::getpid()) + "-" + GetParam());
  write_file(text_path, data.substr(1));
  std::string result = fuzzing::read_records(text_path.string(), std::string_view(data).substr(1),
                                             static_cast<unsigned char>(data[0]));
  fs::remove(text_path);
  // The message names the scratch file; the expectation names it "PLIK".
  const std::string scratch = text_path.string();
  for (auto at = result.find(scratch); at != std::string::npos; at = result.find(scratch)) {
    result.replace(at, scratch.size(), "PLIK");
  }
  EXPECT_EQ(result, ending);
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FreeFormatRegression);
INSTANTIATE_TEST_SUITE_P(Kept, FreeFormatRegression, ::testing::ValuesIn(inputs_of("free_format")),
                         test_name);

}  // namespace
}  // namespace kormal::testing
