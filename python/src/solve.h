#pragma once
// The solution of a case for Python: one speed, or a sweep over speeds, each
// ending in an exception (SolverFailure naming the speed) when the band solver
// fails. Called with the GIL released: they touch no Python object but to
// check for signals between runs of speeds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "response/forced_response_pipeline.h"
#include "modal/modal_analysis.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_review.h"

namespace kormal::python {

// The element model named MODEL_NAME; pybind11::value_error for another name.
ElementModel element_model_option(const std::string& model_name);

// Assembles and solves the case at RPM into SOLUTION.
void solve_at(const RotorModel& model, double rpm, ElementModel element_model, SolutionVectors& solution);

// The speed sweep at RPM (ascending) reporting NODES instead of the listed
// nodes, over JOBS threads (0: as many as the machine has), the coefficients
// that TABLES give taken at each speed.
kormal::sweep::SweepResult sweep_nodes(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs, ElementModel element_model);

// The sweep of sweep_nodes and its review over RANGE, the peaks refined by
// further solves on the sweep's threads and storage, as kormalw-sweep does.
struct ReviewedSweep {
  kormal::sweep::SweepResult result;
  kormal::sweep::SweepReview review;
};
ReviewedSweep sweep_and_review(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs, ElementModel element_model,
                               const std::optional<assessment::OperatingRange>& range);

// The number of threads JOBS asks for (0: as many as the machine has).
int thread_count(int jobs);

// Runs step(first, count) over consecutive runs of `total` speeds, called with
// the GIL released. Between runs it takes the GIL and lets Python handle the
// signals that came: a Ctrl-C ends the call with KeyboardInterrupt. A run
// starts at `threads` speeds and grows while it takes less than a fifth of a
// second, so that a long call answers within a second and the threads still
// share long runs.
void in_runs(std::size_t total, int threads, const std::function<void(std::size_t first, std::size_t count)>& step);

// The modal analysis of kormal::modal::analyse_modes, its scan over the speeds made in
// runs (in_runs).
kormal::modal::ModalAnalysis modes_in_runs(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                                   const modal::ModalSettings& settings, int jobs, ElementModel element_model);

}  // namespace kormal::python
