#pragma once
// The arguments of kormalw. Without any the case named by dan/aanazwa runs
// with the legacy element model; --model legacy|textbook chooses the model;
// --help and --version print and end; anything else is refused before a file
// is touched.

#include <string>

#include "elements/element_model.h"

namespace kormal {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kBadArgument };
  Action action = Action::kRun;
  ElementModel element_model = ElementModel::kLegacy;
  std::string message;  // what is wrong with a bad argument
};

CommandLine parse_command_line(int argc, const char* const* argv);

// What kormalw reads and writes, its options and its exit statuses.
extern const char* const kUsage;

}  // namespace kormal
