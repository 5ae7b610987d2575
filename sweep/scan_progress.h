#pragma once
// Progress of a long scan over speeds on stderr, ten times in all: in place
// on a terminal, one line each otherwise.

#include <cstddef>
#include <string>

namespace kormal::sweep {

// Writes "PROGRAM: DONE/TOTAL speedsDETAIL" when `done` completes a tenth of
// `total` (or the whole).
void report_scan_progress(const char* program, std::size_t done, std::size_t total, const std::string& detail);

}  // namespace kormal::sweep
