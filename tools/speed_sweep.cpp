#include "tools/speed_sweep.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// The working storage of one thread, made once and reused at every speed it solves.
struct ThreadStorage {
  PreparedTables tables;
  SolutionVectors solution;
  ForcedResponseStorage storage;

  ThreadStorage(const RotorModel& model, const PreparedTables& prepared) : tables(prepared), solution(model) {}
};

// Solves speed s and fills its column of the result.
void solve_speed(const RotorModel& model, const SpeedTables& speed_tables, const std::vector<double>& rpm,
                 std::size_t s, ThreadStorage& t, ElementModel element_model, SweepResult& result) {
  t.tables.omega = angular_speed(rpm[s]);
  const BandSolveStatus status =
      speed_tables.empty()
          ? solve_forced_response(model, t.tables, t.solution, t.storage, element_model)
          : solve_forced_response(model_at_speed(model, speed_tables, rpm[s]), t.tables, t.solution, t.storage,
                                  element_model);
  if (!status.solved()) {
    throw SweepSolverFailure(solver_failure_text(status), rpm[s]);
  }
  const Array1<double>& amp = t.solution.amp;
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
}

// What the threads share: which speeds are done, the first one that failed,
// and the progress reported so far (always a run of speeds from the first).
class SweepState {
 public:
  SweepState(std::size_t total, const SweepProgress& progress, const std::vector<double>& rpm)
      : done_(total, false), failures_(total), first_failure_(total), progress_(progress), rpm_(rpm) {}

  // Speeds after a failed one need not be solved: the sweep ends at the failure.
  bool wanted(std::size_t s) const { return s < first_failure_.load(); }

  void finished(std::size_t s) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[s] = true;
    while (reported_ < done_.size() && done_[reported_]) {
      ++reported_;
      if (progress_) progress_(reported_, done_.size(), rpm_[reported_ - 1]);
    }
  }

  void failed(std::size_t s, std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[s] = std::move(e);
    if (s < first_failure_.load()) first_failure_.store(s);
  }

  // Rethrows the failure of the first speed that failed, if any.
  void rethrow_first_failure() const {
    const std::size_t s = first_failure_.load();
    if (s < failures_.size()) std::rethrow_exception(failures_[s]);
  }

 private:
  std::mutex mutex_;
  std::vector<bool> done_;
  std::vector<std::exception_ptr> failures_;
  std::atomic<std::size_t> first_failure_;
  std::size_t reported_ = 0;
  const SweepProgress& progress_;
  const std::vector<double>& rpm_;
};

}  // namespace

int default_sweep_jobs() { return omp_get_num_procs(); }

SweepResult sweep(const RotorModel& model, const SpeedTables& speed_tables, const std::vector<double>& rpm,
                  const SweepProgress& progress, int jobs, ElementModel element_model) {
  SweepResult result;
  result.rpm = rpm;
  for (int j = 1; j <= model.ntra; ++j) result.nodes.push_back(model.nwtra(j));
  result.node_rows.assign(result.nodes.size(), std::vector<OrbitSummary>(rpm.size()));
  result.bearing_rows.assign(static_cast<std::size_t>(model.nbear), std::vector<OrbitSummary>(rpm.size()));

  // The fixed degrees of freedom and the band width do not depend on the speed.
  const PreparedTables prepared = prepare(model);
  const std::size_t total = rpm.size();
  const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(std::min<std::size_t>(total, 4096))));
  SweepState state(total, progress, rpm);

  // Each speed writes only its own entries of the result. A thread that cannot
  // make its storage reports that failure for every speed it takes.
#pragma omp parallel num_threads(threads)
  {
    std::unique_ptr<ThreadStorage> storage;
    std::exception_ptr no_storage;
    try {
      storage = std::make_unique<ThreadStorage>(model, prepared);
    } catch (...) {
      no_storage = std::current_exception();
    }
#pragma omp for schedule(dynamic, 1)
    for (std::size_t s = 0; s < total; ++s) {
      if (!state.wanted(s)) continue;
      if (!storage) {
        state.failed(s, no_storage);
        continue;
      }
      try {
        solve_speed(model, speed_tables, rpm, s, *storage, element_model, result);
        state.finished(s);
      } catch (...) {
        state.failed(s, std::current_exception());
      }
    }
  }
  state.rethrow_first_failure();
  return result;
}

}  // namespace kormal::tools
