#pragma once
// The end of a program of the family on a fatal stop: one message on stderr,
// headed by the program's name, and the exit status of the stop's kind
// (0 success, 2 bad input, 3 solver failure).

#include <functional>

namespace kormal {

// A plain enum on purpose: its values are the process's exit statuses, returned as
// int from main() and from the bodies run by with_exit_status.
enum ExitStatus { kSuccess = 0, kBadInput = 2, kSolverFailure = 3 };

// Runs `body` (which returns the status of a normal end) and turns an
// InputError, FileError, SolverFailure or exhausted memory into its message
// and status; nothing escapes as an abort.
int with_exit_status(const char* program, const std::function<int()>& body);

}  // namespace kormal
