#pragma once
// One run of the program in the current working directory: the job file
// dan/aanazwa names the case, its input files lie in dan/, its results go to wyn/.

#include <string>

#include "driver/model.h"

namespace kormal {

// The 8-character job name from line 10 of dan/aanazwa (blanks kept); a name
// that would lead out of dan/ or wyn/ is an input error.
std::string read_job_name();

// Reads the five input files of the case into a model, in the order of a run,
// without writing anything (for tools that reuse a case).
RotorModel read_case(const std::string& job_name);

// Runs the case; throws InputError, FileError or SolverFailure on a fatal stop
// (every file opened so far is flushed and closed on the way out).
void run_job();

// Runs the case and turns a fatal stop into its message on stderr and the
// exit status: 0 success, 2 bad input, 3 solver failure.
int run_job_with_status();

}  // namespace kormal
