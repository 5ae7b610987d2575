// kormalw: steady-state unbalance response of a rotor at one speed.
// The case is named by dan/aanazwa in the working directory; --model chooses
// the element model (legacy, the default, or textbook); --help and --version
// print and end without touching a file.

#include <cstdio>

#include "app/command_line.h"
#include "app/exit_status.h"
#include "app/job.h"
#include "app/standard_streams.h"

int main(int argc, char** argv) {
  if (!kormal::prepare_standard_streams()) return kormal::kBadInput;
  const kormal::CommandLine command = kormal::parse_command_line(argc, argv);
  switch (command.action) {
    case kormal::CommandLine::Action::kHelp:
      std::fputs(kormal::kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 2;
    case kormal::CommandLine::Action::kVersion:
      std::printf("kormalw %s\n", KORMAL_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 2;
    case kormal::CommandLine::Action::kBadArgument:
      std::fprintf(stderr, "KORMAL-W: %s\n%s", command.message.c_str(), kormal::kUsage);
      return kormal::kBadInput;
    case kormal::CommandLine::Action::kRun:
      break;
  }
  return kormal::run_job_with_status(command.element_model);
}
