#pragma once
// Process set-up shared by kormalw and its companion tools.

namespace kormal {

// Started with standard input, output or error closed, a program would give
// that descriptor to the first file it opens, and its console lines or
// messages would go into that file: each closed one is kept open on
// /dev/null instead. A result file that grows past the file size limit
// (ulimit -f) would stop the program by signal; ignored, the write fails and
// is reported as such. Returns false when /dev/null cannot be opened.
bool prepare_standard_streams();

}  // namespace kormal
