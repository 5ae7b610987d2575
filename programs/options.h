#pragma once
// The command line of the companion programs, read by getopt_long in one
// place: each program lists its options and what each does with its value;
// the reading, the help, and the messages for an option the program does not
// know, a value left out or a stray word are the same in every program.

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "elements/element_model.h"

namespace kormal::programs {

enum class OptionValue {
  kNone,      // --NAME
  kRequired,  // --NAME VALUE or --NAME=VALUE
  kOptional,  // --NAME, --NAME=VALUE, or --NAME VALUE when VALUE is a word not beginning with '-'
};

struct Option {
  const char* name;  // without the leading "--"
  OptionValue value;
  // Called for every appearance, in order, with the value (nullptr when there
  // is none); throws BadArgument naming the option and what it expects.
  std::function<void(const char* value)> take;
};

// Reads argv[first..argc) against `options`; --help and -h stop the reading
// and return false. Throws BadArgument (sweep/speed_list.h): "unexpected argument 'X'" for an
// option not listed or a word that is not an option, "X needs a value" for a
// required value left out, or what a `take` throws.
bool parse_options(std::span<const Option> options, int argc, char** argv, int first = 1);

// parse_options for a program's main: nothing when the program goes on;
// otherwise its exit status, the usage printed on stdout after --help (0), or
// "PROGRAM: MESSAGE" and the usage on stderr after a BadArgument (2).
std::optional<int> read_command_line(const char* program, const char* usage, std::span<const Option> options,
                                     int argc, char** argv, int first = 1);

// Values shared by the programs; each throws BadArgument.
// A finite number: "OPTION: 'TEXT' is not a number".
double number_option(std::string_view text, const char* option);
// An integer from lo to hi: "OPTION: 'TEXT' is not a whole number from LO to HI".
int whole_number_option(std::string_view text, const char* option, int lo, int hi);
// --jobs: "--jobs: 'TEXT' is not a number of threads from 1 to 1024".
int jobs_option(std::string_view text);
// --model legacy|textbook, with the message of the batch program.
ElementModel element_model_option(std::string_view text);

}  // namespace kormal::programs
