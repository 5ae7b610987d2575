// kormalw: steady-state unbalance response of a rotor at one speed.
// The case is named by dan/aanazwa in the working directory; the one option
// chooses the element model (--model legacy, the default, or textbook).

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/exit_status.h"
#include "app/job.h"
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
  // Started with standard output (or input, or error) closed, the first result
  // file would receive its descriptor, and the console lines would go into
  // that file: such a descriptor is kept open on /dev/null instead.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (::open("/dev/null", O_RDWR) != fd) return 2;
    }
  }
  // A result file that grows past the file size limit (ulimit -f) would stop
  // the program by signal; ignored, the write fails and is reported as such.
  std::signal(SIGXFSZ, SIG_IGN);
  kormal::ElementModel model = kormal::ElementModel::legacy;
  if (!read_arguments(argc, argv, model)) return kormal::kBadInput;
  return kormal::run_job_with_status(model);
}
