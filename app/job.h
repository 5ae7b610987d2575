#pragma once
// One run of the program in the current working directory: the job file
// dan/aanazwa names the case, its input files lie in dan/, its results go to wyn/.

#include <functional>

#include "elements/element_model.h"

namespace kormal {

// Points of the run where a test may act as another program would.
struct JobHooks {
  // After every result file is started and before the solution.
  std::function<void()> after_result_files_started;
};

// Runs the case; throws InputError, FileError or SolverFailure on a fatal stop
// (every file opened so far is flushed and closed on the way out).
void run_job(ElementModel element_model = ElementModel::kLegacy, const JobHooks& hooks = {});

// Runs the case and turns a fatal stop into its message on stderr and the
// exit status: 0 success, 2 bad input, 3 solver failure.
int run_job_with_status(ElementModel element_model = ElementModel::kLegacy);

}  // namespace kormal
