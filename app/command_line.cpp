#include "app/command_line.h"

#include <string_view>

#include "base/errors.h"

namespace kormal {

const char* const kUsage =
    "usage: kormalw [--model legacy|textbook] | --help | --version\n"
    "  Computes the steady-state unbalance response of the rotor case named on line 10 of\n"
    "  dan/aanazwa (below the working directory), at the speed given in the case.\n"
    "  reads:  dan/aanazwa, dan/NAME.wdy (model), .gab (oil films), .gaf (foundations),\n"
    "          .gau (seals), .dst (listed nodes)\n"
    "  writes: wyn/NAME.tra (ellipse report), .sld (run log), .amp (amplitude table),\n"
    "          .cpK (orbit of bearing K), .N (orbit of listed node N); wyn/ must exist\n"
    "  options:\n"
    "    --model legacy|textbook  the element model of shaft and disks (default legacy)\n"
    "    --help     this text; no file is read or written\n"
    "    --version  the version; no file is read or written\n"
    "  exit status: 0 success, 2 bad input, bad arguments or a file that cannot be\n"
    "  written, 3 solver failure (zero pivot, band not narrower than the system, a\n"
    "  response that is not finite)\n";

namespace {

CommandLine refused(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::kBadArgument;
  line.message = std::move(message);
  return line;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine line;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if ((arg == "--help" || arg == "-h") && line.action == CommandLine::Action::kRun) {
        line.action = CommandLine::Action::kHelp;
      } else if (arg == "--version" && line.action == CommandLine::Action::kRun) {
        line.action = CommandLine::Action::kVersion;
      } else if (arg == "--model" && i + 1 < argc) {
        line.element_model = parse_element_model(argv[++i]);
      } else if (arg.starts_with("--model=")) {
        line.element_model = parse_element_model(arg.substr(8));
      } else {
        return refused("nieznany argument \"" + std::string(arg) + "\"");
      }
    }
  } catch (const InputError& e) {
    return refused(e.what());
  }
  return line;
}

}  // namespace kormal
