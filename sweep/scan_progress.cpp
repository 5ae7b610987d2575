/*
 * Writes progress only when `done` is a multiple of a tenth of the total, or when it reaches the
 * total. On a terminal each line overwrites the last with a carriage return, and only the final
 * one ends with a newline.
 */
#include "sweep/scan_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace kormal::sweep {

void report_scan_progress(const char* program, std::size_t done, std::size_t total, const std::string& detail) {
  // Below ten speeds the step is 1, so every speed is reported; e.g. total 25 gives a step of 2,
  // reported at 2, 4, ..., 24 and 25.
  const std::size_t tenth = std::max<std::size_t>(total / 10, 1);
  if (done % tenth != 0 && done != total) return;
  static const bool terminal = ::isatty(STDERR_FILENO) != 0;
  const std::string line = std::string(program) + ": " + std::to_string(done) + "/" + std::to_string(total) +
                           " speeds" + detail;
  std::fprintf(stderr, terminal ? "\r%s%s" : "%s%s", line.c_str(), terminal ? (done == total ? "\n" : "") : "\n");
  std::fflush(stderr);
}

}  // namespace kormal::sweep
