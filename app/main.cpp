// kormalw: steady-state unbalance response of a rotor at one speed.
// No arguments: the case is named by dan/aanazwa in the working directory.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "app/job.h"

int main() {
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
  return kormal::run_job_with_status();
}
