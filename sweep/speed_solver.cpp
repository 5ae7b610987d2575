#include "sweep/speed_solver.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "base/memory_limit.h"
#include "model/preparation.h"
#include "report/solver_messages.h"
#include "response/forced_response_pipeline.h"

namespace kormal::sweep {
namespace {

// Coefficients of node n from the amplitude table; a fixed node (or a number
// outside the model) is at rest, as the report and the orbit files take it.
OrbitCoefficients node_coefficients(const Array1<double>& amp, int nnode, int n) {
  if (n < 1 || n > nnode) return OrbitCoefficients{};
  const OrbitCoefficients k = node_orbit_coefficients(amp, n);
  return is_fixed_node(k) ? OrbitCoefficients{} : k;
}

// The shared part of the assembly of a streamed solve, when its bands fit
// beside one solve in the memory the process can still obtain; without it
// every speed replays the whole assembly, with the same results.
std::unique_ptr<SpeedInvariantBands> shared_assembly(const RotorModel& model, const SpeedTables& tables,
                                                     const PreparedTables& prepared, ElementModel element_model) {
  if (prepared.nfree <= prepared.mband) return nullptr;
  const double bytes = speed_invariant_memory(model, prepared.mband) + streamed_solution_memory(model, prepared);
  if (bytes > static_cast<double>(memory_limit())) return nullptr;
  return speed_invariant_bands(model, tables, prepared.mband, element_model, window_rows(prepared.mband));
}

// The nodes the model lists, in its order.
std::vector<int> listed_nodes(const RotorModel& model) {
  std::vector<int> nodes;
  for (int j = 1; j <= model.ntra; ++j) nodes.push_back(model.nwtra(j));
  return nodes;
}

}  // namespace

struct SpeedSolver::ThreadStorage {
  SolutionVectors solution;
  ForcedResponseStorage storage;
  std::optional<RotorModel> at_speed;  // with speed tables: the model whose coefficients each speed sets

  ThreadStorage(const RotorModel& model, bool speed_tables) : solution(model) {
    if (speed_tables) at_speed.emplace(model);
  }
};

SpeedSolver::SpeedSolver(const RotorModel& model, const SpeedTables& tables, ElementModel element_model,
                         int threads, std::vector<int> nodes)
    : model_(model),
      tables_(tables),
      element_model_(element_model),
      nodes_(std::move(nodes)),
      prepared_(prepare(model)),
      storage_(static_cast<std::size_t>(threads < 1 ? 1 : threads)) {}

SpeedSolver::SpeedSolver(const RotorModel& model, const SpeedTables& tables, ElementModel element_model,
                         int threads)
    : SpeedSolver(model, tables, element_model, threads, listed_nodes(model)) {}

SpeedSolver::~SpeedSolver() = default;

void SpeedSolver::solve(double rpm, int thread, SpeedColumn& column) {
  if (thread < 0 || thread >= threads()) throw std::logic_error("SpeedSolver: no storage for this thread");
  std::unique_ptr<ThreadStorage>& slot = storage_[static_cast<std::size_t>(thread)];
  if (!slot) slot = std::make_unique<ThreadStorage>(model_, !tables_.empty());
  ThreadStorage& t = *slot;
  ++solves_;
  // The path's memory is checked once for every speed and thread; a refusal
  // leaves the flag unset, so every solve is refused alike.
  std::call_once(once_, [this] {
    path_.emplace(model_, prepared_);
    invariant_ = shared_assembly(model_, tables_, prepared_, element_model_);
  });
  t.storage.windows.invariant = invariant_.get();  // again after a solve that took the complete path
  if (t.at_speed) set_speed_coefficients(*t.at_speed, tables_, rpm);
  const RotorModel& model = t.at_speed ? *t.at_speed : model_;
  const BandSolveStatus status =
      solve_forced_response(model, prepared_, *path_, angular_speed(rpm), t.solution, t.storage, element_model_);
  if (!status.solved()) throw SweepSolverFailure(solver_failure_text(status), rpm);

  const Array1<double>& amp = t.solution.amp;
  column.nodes.assign(nodes_.size(), OrbitSummary{});
  for (std::size_t j = 0; j < nodes_.size(); ++j) {
    const int n = nodes_[j];
    if (n >= 1 && n <= model.nnode) {
      column.nodes[j] = node_orbit(amp(4 * n - 3), amp(4 * n - 2), amp(4 * n - 1), amp(4 * n));
    }
  }
  const std::size_t nbear = static_cast<std::size_t>(model.nbear);
  column.bearings.assign(nbear, OrbitSummary{});
  column.journals.assign(nbear, OrbitCoefficients{});
  column.housings.assign(nbear, OrbitCoefficients{});
  for (std::size_t k = 0; k < nbear; ++k) {
    const int b = static_cast<int>(k) + 1;
    column.journals[k] = node_coefficients(amp, model.nnode, model.nl(b, 1));
    column.housings[k] = node_coefficients(amp, model.nnode, model.nl(b, 2));
    column.bearings[k] = relative_orbit(column.journals[k], column.housings[k]);
  }
}

SpeedColumn SpeedSolver::solve(double rpm, int thread) {
  SpeedColumn column;
  solve(rpm, thread, column);
  return column;
}

}  // namespace kormal::sweep
