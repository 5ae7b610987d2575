// kormalw: steady-state unbalance response of a rotor at one speed.
// No arguments: the case is named by dan/aanazwa in the working directory.

#include <csignal>

#include "driver/job.h"

int main() {
  // A result file that grows past the file size limit (ulimit -f) would stop
  // the program by signal; ignored, the write fails and is reported as such.
  std::signal(SIGXFSZ, SIG_IGN);
  return kormal::run_job_with_status();
}
