#include "tools/speed_sweep.h"

#include <string>

#include "base/errors.h"
#include "model/preparation.h"
#include "report/solver_messages.h"
#include "response/forced_response.h"
#include "tools/csv.h"

namespace kormal::tools {
namespace {

// Coefficients of node n from the amplitude table; a fixed node (or a number
// outside the model) is at rest, as the report and the orbit files take it.
OrbitCoefficients node_coefficients(const Array1<double>& amp, int nnode, int n) {
  if (n < 1 || n > nnode) return OrbitCoefficients{};
  const OrbitCoefficients k = node_orbit_coefficients(amp, n);
  return is_fixed_node(k) ? OrbitCoefficients{} : k;
}

}  // namespace

SweepResult sweep(const RotorModel& model, const std::vector<double>& rpm,
                  const SweepProgress& progress) {
  SweepResult result;
  result.rpm = rpm;
  for (int j = 1; j <= model.ntra; ++j) result.nodes.push_back(model.nwtra(j));
  result.node_rows.assign(result.nodes.size(), std::vector<OrbitSummary>(rpm.size()));
  result.bearing_rows.assign(static_cast<std::size_t>(model.nbear), std::vector<OrbitSummary>(rpm.size()));

  // The fixed degrees of freedom and the band width do not depend on the speed.
  PreparedTables tables = prepare(model);
  SolutionVectors solution(model);

  for (std::size_t s = 0; s < rpm.size(); ++s) {
    tables.omega = angular_speed(rpm[s]);
    const BandSolveStatus status = solve_forced_response(model, tables, solution);
    if (!status.solved()) {
      throw SweepSolverFailure(solver_failure_text(status), rpm[s]);
    }
    const Array1<double>& amp = solution.amp;
    for (std::size_t j = 0; j < result.nodes.size(); ++j) {
      const int n = result.nodes[j];
      if (n >= 1 && n <= model.nnode) {
        result.node_rows[j][s] = node_orbit(amp(4 * n - 3), amp(4 * n - 2), amp(4 * n - 1), amp(4 * n));
      }
    }
    for (int k = 1; k <= model.nbear; ++k) {
      result.bearing_rows[static_cast<std::size_t>(k - 1)][s] =
          relative_orbit(node_coefficients(amp, model.nnode, model.nl(k, 1)),
                         node_coefficients(amp, model.nnode, model.nl(k, 2)));
    }
    if (progress) progress(s + 1, rpm.size(), rpm[s]);
  }
  return result;
}

}  // namespace kormal::tools
