#pragma once
// The solution of a case for Python: one speed, or a sweep over speeds, each
// ending in an exception (SolverFailure naming the speed) when the band solver
// fails. Called with the GIL released: they touch no Python object.

#include <string>
#include <vector>

#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "response/forced_response.h"
#include "tools/speed_sweep.h"

namespace kormal::python {

// The element model named MODEL_NAME; pybind11::value_error for another name.
ElementModel element_model_option(const std::string& model_name);

// Assembles and solves the case at RPM into SOLUTION.
void solve_at(const RotorModel& model, double rpm, ElementModel element_model, SolutionVectors& solution);

// The speed sweep at RPM (ascending) reporting NODES instead of the listed
// nodes, over JOBS threads (0: as many as the machine has), the coefficients
// that TABLES give taken at each speed.
tools::SweepResult sweep_nodes(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs, ElementModel element_model);

// The number of threads JOBS asks for (0: as many as the machine has).
int thread_count(int jobs);

}  // namespace kormal::python
