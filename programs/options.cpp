/*
 * The shared command-line reader of the companion programs, built on getopt_long. parse_options
 * turns a caller's Option list into a getopt table, tagging each entry with kFirstOption plus its
 * index so that the returned code maps back to its Option, then appends --help. It passes each
 * value to that Option's take callback in command-line order, and read_command_line wraps the
 * result into an exit status for main. The remaining functions parse single values with
 * std::from_chars, require the whole text to be consumed and report failures as BadArgument. The
 * getopt globals opterr, optind and optarg are set and read here.
 */
#include "programs/options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "app/exit_status.h"
#include "base/errors.h"
#include "sweep/speed_list.h"

namespace kormal::programs {

using kormal::sweep::BadArgument;

namespace {

// getopt_long reports an option by its index in the table, past every char.
constexpr int kFirstOption = 256;

int argument_kind(OptionValue value) {
  switch (value) {
    case OptionValue::kNone:
      return no_argument;
    case OptionValue::kRequired:
      return required_argument;
    case OptionValue::kOptional:
      return optional_argument;
  }
  // Reached only for a value outside the three enumerators, for example one produced by a cast.
  return no_argument;
}

}  // namespace

bool parse_options(std::span<const Option> options, int argc, char** argv, int first) {
  std::vector<option> table;
  // Two extra slots: the --help entry and the all-null entry that ends getopt_long's table.
  table.reserve(options.size() + 2);
  for (std::size_t i = 0; i < options.size(); ++i) {
    table.push_back({options[i].name, argument_kind(options[i].value), nullptr, kFirstOption + static_cast<int>(i)});
  }
  table.push_back({"help", no_argument, nullptr, 'h'});
  table.push_back({nullptr, 0, nullptr, 0});
  // Without this, getopt would print its own message before the BadArgument below.
  opterr = 0;  // the messages are the program's own, below
  // Resetting optind makes each call start afresh at argv[first]; the default of 1 skips the
  // program name.
  optind = first;
  for (;;) {
    // The leading ':' tells a value left out (':') from an unknown option ('?').
    const int c = getopt_long(argc, argv, ":h", table.data(), nullptr);
    if (c == -1) break;
    // Help returns at once, so arguments after it are neither taken nor checked.
    if (c == 'h') return false;
    if (c == ':') throw BadArgument(std::string(argv[optind - 1]) + " needs a value");
    // Anything outside the tagged range, such as the '?' for an unknown option, is reported with
    // the word getopt just passed.
    if (c < kFirstOption || c >= kFirstOption + static_cast<int>(options.size())) {
      throw BadArgument(std::string("unexpected argument '") + argv[optind - 1] + "'");
    }
    const Option& o = options[static_cast<std::size_t>(c - kFirstOption)];
    const char* value = optarg;
    // getopt_long attaches an optional value only through '='. For "--model textbook", the next
    // word is taken and optind moves past it. For "--model --csv", or a following empty word, take
    // gets nullptr.
    if (o.value == OptionValue::kOptional && value == nullptr && optind < argc && argv[optind][0] != '-' &&
        argv[optind][0] != '\0') {
      value = argv[optind++];
    }
    o.take(value);
  }
  // Words getopt did not consume as options remain from optind on, and the first of them is
  // reported.
  if (optind < argc) throw BadArgument(std::string("unexpected argument '") + argv[optind] + "'");
  return true;
}

std::optional<int> read_command_line(const char* program, const char* usage, std::span<const Option> options,
                                     int argc, char** argv, int first) {
  try {
    if (parse_options(options, argc, argv, first)) return std::nullopt;
  } catch (const BadArgument& e) {
    // The message, then the whole usage, go to stderr, and the program exits with kBadInput.
    std::fprintf(stderr, "%s: %s\n%s", program, e.what(), usage);
    return static_cast<int>(kBadInput);
  }
  // Reached only after --help.
  std::fputs(usage, stdout);
  return static_cast<int>(kSuccess);
}

double number_option(std::string_view text, const char* option) {
  double value = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end-pointer test refuses trailing text such as "12x". isfinite refuses "inf" and "nan".
  // from_chars accepts no leading '+' or space, so "+5" fails too.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value)) {
    throw BadArgument(std::string(option) + ": '" + std::string(text) + "' is not a number");
  }
  return value;
}

int whole_number_option(std::string_view text, const char* option, int lo, int hi) {
  int value = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value too large for int makes from_chars report result_out_of_range, which fails the ec
  // test.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || value < lo || value > hi) {
    throw BadArgument(std::string(option) + ": '" + std::string(text) + "' is not a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  }
  return value;
}

int jobs_option(std::string_view text) {
  // The same bounds as whole_number_option(text, "--jobs", 1, 1024), with a message that speaks of
  // threads.
  constexpr int kMaxJobs = 1024;
  int jobs = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs) {
    throw BadArgument("--jobs: '" + std::string(text) + "' is not a number of threads from 1 to " +
                      std::to_string(kMaxJobs));
  }
  return jobs;
}

ElementModel element_model_option(std::string_view text) {
  try {
    // An InputError is rethrown as BadArgument, so read_command_line reports it with the usage and
    // kBadInput.
    return parse_element_model(text);
  } catch (const InputError& e) {
    throw BadArgument(e.what());
  }
}

}  // namespace kormal::programs
