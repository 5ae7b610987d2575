// The command line shared by the companion programs: what each option
// receives, in what order, and the message of every way a command line goes
// wrong.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "programs/options.h"
#include "sweep/speed_list.h"

namespace kormal::testing {
namespace {

using programs::Option;
using programs::OptionValue;

// A command line as main receives it: argv[0] the program, writable words.
class Arguments {
 public:
  explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    words_.insert(words_.begin(), "prog");
    for (std::string& w : words_) pointers_.push_back(w.data());
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// What the options of a small program received, one entry per appearance:
// "flag", "value=TEXT", "opt" (no value) or "opt=TEXT".
struct Outcome {
  std::vector<std::string> taken;
  bool go_on = false;
  std::string error;  // the BadArgument's message, "" when none was thrown
};

Outcome parse(std::vector<std::string> words, int first = 1) {
  Outcome out;
  const Option table[] = {
      {"flag", OptionValue::kNone, [&out](const char*) { out.taken.push_back("flag"); }},
      {"value", OptionValue::kRequired, [&out](const char* v) { out.taken.push_back(std::string("value=") + v); }},
      {"opt", OptionValue::kOptional,
       [&out](const char* v) { out.taken.push_back(v == nullptr ? "opt" : std::string("opt=") + v); }},
      {"odd", OptionValue::kRequired,
       [](const char* v) { throw kormal::sweep::BadArgument(std::string("--odd: expected odd, got '") + v + "'"); }},
  };
  Arguments args(std::move(words));
  try {
    out.go_on = programs::parse_options(table, args.argc(), args.argv(), first);
  } catch (const kormal::sweep::BadArgument& e) {
    out.error = e.what();
  }
  return out;
}

TEST(Options, EveryOptionReceivesItsValuesInOrder) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> taken;
  } cases[] = {
      {{}, {}},
      {{"--flag", "--value", "3"}, {"flag", "value=3"}},
      {{"--value=4", "--value", "5"}, {"value=4", "value=5"}},
      {{"--value", "-1"}, {"value=-1"}},  // a required value may begin with '-'
      {{"--opt"}, {"opt"}},
      {{"--opt=x"}, {"opt=x"}},
      {{"--opt", "x"}, {"opt=x"}},
      {{"--opt", "--flag"}, {"opt", "flag"}},  // an option is not taken for the value
      {{"--val", "6"}, {"value=6"}},           // an unambiguous prefix names its option
  };
  for (const auto& c : cases) {
    const Outcome out = parse(c.words);
    EXPECT_TRUE(out.go_on) << out.error;
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.taken, c.taken);
  }
}

TEST(Options, HelpStopsTheReading) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--help", "--bogus"}, {"-h"}, {"--flag", "--help", "stray"}}) {
    const Outcome out = parse(words);
    EXPECT_FALSE(out.go_on);
    EXPECT_EQ(out.error, "");
  }
}

TEST(Options, AWrongCommandLineNamesWhatIsWrong) {
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unexpected argument '--bogus'"},
      {{"--flag=1"}, "unexpected argument '--flag=1'"},
      {{"--flag", "stray"}, "unexpected argument 'stray'"},
      {{"--value"}, "--value needs a value"},
      {{"--odd", "4"}, "--odd: expected odd, got '4'"},
  };
  for (const auto& c : cases) {
    const Outcome out = parse(c.words);
    EXPECT_EQ(out.error, c.message);
  }
}

TEST(Options, ReadingStartsWhereTheProgramSays) {
  // The bearing program's kind comes first and is no option.
  const Outcome out = parse({"plain", "--value", "7"}, 2);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.taken, std::vector<std::string>{"value=7"});
  EXPECT_EQ(parse({"plain", "--value", "7"}).error, "unexpected argument 'plain'");
}

TEST(Options, AMainGetsTheStatusAndTheMessage) {
  const char* usage = "usage: prog [--flag]\n";
  const Option table[] = {{"flag", OptionValue::kNone, [](const char*) {}}};
  const auto run = [&](std::vector<std::string> words) {
    Arguments args(std::move(words));
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const std::optional<int> status = programs::read_command_line("prog", usage, table, args.argc(), args.argv());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    return std::make_tuple(status, out, err);
  };
  EXPECT_EQ(run({"--flag"}), std::make_tuple(std::optional<int>(), std::string(), std::string()));
  EXPECT_EQ(run({"--help"}), std::make_tuple(std::optional<int>(0), std::string(usage), std::string()));
  EXPECT_EQ(run({"--x"}), std::make_tuple(std::optional<int>(2), std::string(),
                                          "prog: unexpected argument '--x'\n" + std::string(usage)));
}

TEST(Options, ValuesOfTheSharedKinds) {
  EXPECT_EQ(programs::number_option("-2.5e3", "--n"), -2500.0);
  EXPECT_EQ(programs::whole_number_option("1000", "--modes", 1, 1000), 1000);
  EXPECT_EQ(programs::jobs_option("1024"), 1024);
  EXPECT_EQ(programs::element_model_option("textbook"), ElementModel::kTextbook);
  const struct {
    std::function<void()> read;
    const char* message;
  } bad[] = {
      {[] { programs::number_option("1x", "--n"); }, "--n: '1x' is not a number"},
      {[] { programs::number_option("inf", "--n"); }, "--n: 'inf' is not a number"},
      {[] { programs::whole_number_option("0", "--modes", 1, 1000); }, "--modes: '0' is not a whole number from 1 to 1000"},
      {[] { programs::whole_number_option("2.0", "--modes", 1, 1000); },
       "--modes: '2.0' is not a whole number from 1 to 1000"},
      {[] { programs::jobs_option("1025"); }, "--jobs: '1025' is not a number of threads from 1 to 1024"},
      {[] { programs::jobs_option(""); }, "--jobs: '' is not a number of threads from 1 to 1024"},
      {[] { programs::element_model_option("modern"); }, "--model: expected legacy or textbook"},
  };
  for (const auto& b : bad) {
    try {
      b.read();
      ADD_FAILURE() << "no error for " << b.message;
    } catch (const kormal::sweep::BadArgument& e) {
      EXPECT_EQ(std::string(e.what()), b.message);
    }
  }
}

}  // namespace
}  // namespace kormal::testing
