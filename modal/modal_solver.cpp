#include "modal/modal_solver.h"

#include <cmath>

#include "modal/dense_quadratic.h"
#include "modal/shift_invert.h"

namespace kormal::modal {
namespace {

bool finite(cplx z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// A mode that can be reported: its eigenvalue, frequency, damping and shape
// finite (the log decrement of an overdamped mode is infinite by definition).
bool finite(const Mode& m) {
  if (!finite(m.lambda) || !std::isfinite(m.frequency) || std::isnan(m.damping_ratio) || std::isnan(m.log_dec)) {
    return false;
  }
  for (const cplx& z : m.shape) {
    if (!finite(z)) return false;
  }
  return true;
}

}  // namespace

int iteration_count(const ModalSettings& settings) { return 2 * settings.count + 6; }

EigenStatus solve_modes(const QuadraticProblem& problem, const std::vector<NodeDofs>& shaft_nodes,
                        const ModalSettings& settings, ModalResult& result, ShiftInvertWorkspace* workspace,
                        std::vector<Eigenpair>* iterated) {
  result = ModalResult{};
  if (iterated != nullptr) iterated->clear();
  const int n = problem.size();
  // Conjugates count twice in the iteration; a few more than wanted keep the
  // lowest ones among the converged even where overdamped modes intervene.
  ShiftInvertSettings iteration;
  iteration.count = iteration_count(settings);
  const bool fits_iteration = iteration.count + 2 <= 2 * n;
  bool dense = settings.solver == SolverChoice::kDense ||
               (settings.solver == SolverChoice::kAutomatic && n <= settings.dense_limit) ||
               !fits_iteration;
  if (settings.solver == SolverChoice::kArnoldi && !fits_iteration) return EigenStatus::kTooSmall;

  // Matrices that overflowed (an element 1e300 m long) have no finite modes.
  for (const RealBand* matrix : {&problem.mass, &problem.damping, &problem.stiffness}) {
    for (const double v : matrix->a) {
      if (!std::isfinite(v)) return EigenStatus::kNotFinite;
    }
  }
  EigenResult eigen;
  EigenStatus status =
      dense ? solve_dense(problem, eigen) : solve_shift_invert(problem, iteration, eigen, workspace);
  if (workspace != nullptr) {
    workspace->start_from(!dense && status == EigenStatus::kOk ? eigen.pairs : std::vector<Eigenpair>{});
  }
  if (status != EigenStatus::kOk && !dense && settings.solver == SolverChoice::kAutomatic &&
      n <= settings.dense_fallback) {
    dense = true;
    status = solve_dense(problem, eigen);
  }
  if (status != EigenStatus::kOk) return status;
  status = report_modes(problem, shaft_nodes, settings, eigen, dense, result);
  if (status == EigenStatus::kOk && !dense && iterated != nullptr) *iterated = std::move(eigen.pairs);
  return status;
}

EigenStatus report_modes(const QuadraticProblem& problem, const std::vector<NodeDofs>& shaft_nodes,
                         const ModalSettings& settings, const EigenResult& eigen, bool dense, ModalResult& result) {
  result = ModalResult{};
  for (const Eigenpair& pair : eigen.pairs) {
    if (std::isnan(pair.lambda.real()) || std::isnan(pair.lambda.imag())) return EigenStatus::kNotFinite;
  }
  ModeSelection selection;
  selection.count = settings.count;
  selection.max_frequency = settings.max_frequency;
  selection.rigid_frequency = rigid_body_limit(problem, dense);
  result.modes = mode_table(eigen, shaft_nodes, selection);
  for (const Mode& m : result.modes) {
    if (!finite(m)) {
      result.modes.clear();
      return EigenStatus::kNotFinite;
    }
  }
  result.infinite = eigen.infinite;
  result.dense = dense;
  result.operations = eigen.operations;
  return EigenStatus::kOk;
}

}  // namespace kormal::modal
