#include "solve.h"

#include <pybind11/pybind11.h>

#include "base/errors.h"
#include "model/preparation.h"
#include "report/solver_messages.h"
#include "tools/csv.h"

namespace kormal::python {
namespace {

std::string at_speed(const std::string& message, double rpm) {
  return message + " (at " + tools::number_shortest(rpm) + " rpm)";
}

}  // namespace

void require_legacy(const std::string& model_name) {
  if (model_name != "legacy") {
    throw pybind11::value_error("model=\"" + model_name + "\": the element model \"legacy\" is the only one");
  }
}

void solve_at(const RotorModel& model, double rpm, SolutionVectors& solution) {
  PreparedTables tables = prepare(model);
  tables.omega = angular_speed(rpm);
  const BandSolveStatus status = solve_forced_response(model, tables, solution);
  if (!status.solved()) throw SolverFailure(at_speed(solver_failure_text(status), rpm));
}

tools::SweepResult sweep_nodes(const RotorModel& model, const std::vector<double>& rpm,
                               const std::vector<int>& nodes, int jobs) {
  // The sweep reports the model's listed nodes: a copy lists the nodes asked for.
  RotorModel listed = model;
  listed.ntra = static_cast<int>(nodes.size());
  listed.nwtra = Array1<int>(listed.ntra);
  for (int j = 1; j <= listed.ntra; ++j) listed.nwtra(j) = nodes[static_cast<std::size_t>(j - 1)];
  try {
    return tools::sweep(listed, SpeedTables{}, rpm, {}, jobs > 0 ? jobs : tools::default_sweep_jobs());
  } catch (const tools::SweepSolverFailure& e) {
    throw SolverFailure(at_speed(e.what(), e.rpm()));
  }
}

}  // namespace kormal::python
