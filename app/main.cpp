// kormalw: steady-state unbalance response of a rotor at one speed.
// The case is named by dan/aanazwa in the working directory; the one option
// chooses the element model (--model legacy, the default, or textbook).

#include <cstdio>
#include <cstring>

#include "app/exit_status.h"
#include "app/job.h"
#include "app/standard_streams.h"
#include "base/errors.h"
#include "elements/element_model.h"

namespace {

constexpr const char* kUsage =
    "usage: kormalw [--model legacy|textbook]\n"
    "  runs the case named in dan/aanazwa (inputs in dan/, results in wyn/)\n"
    "  --model: the element model of shaft and disks (default legacy)\n";

// The element model from the arguments; false (with the message written) for
// an argument that is not an option of the program.
bool read_arguments(int argc, char** argv, kormal::ElementModel& model) {
  try {
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) {
        model = kormal::parse_element_model(argv[++i]);
      } else if (std::strncmp(argv[i], "--model=", 8) == 0) {
        model = kormal::parse_element_model(argv[i] + 8);
      } else {
        std::fprintf(stderr, "KORMAL-W: unexpected argument '%s'\n%s", argv[i], kUsage);
        return false;
      }
    }
  } catch (const kormal::InputError& e) {
    std::fprintf(stderr, "KORMAL-W: %s\n%s", e.what(), kUsage);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!kormal::prepare_standard_streams()) return kormal::kBadInput;
  kormal::ElementModel model = kormal::ElementModel::legacy;
  if (!read_arguments(argc, argv, model)) return kormal::kBadInput;
  return kormal::run_job_with_status(model);
}
