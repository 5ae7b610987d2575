/*
 * Solves one rotor model at each speed of a list on several threads and gathers the orbits into
 * tables indexed [place][speed]. The workers share a SweepState. It reports progress only as an
 * unbroken run of speeds from the first. It keeps the failure with the lowest speed index, so
 * speeds after it are skipped and that failure is thrown once the loop ends. Each worker reuses
 * one SpeedColumn as working storage, and each speed writes only its own column of the tables, so
 * the result needs no lock.
 */
#include "sweep/speed_sweep.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "base/parallel.h"

namespace kormal::sweep {
namespace {

// What the threads share: which speeds are done, the first one that failed,
// and the progress reported so far (always a run of speeds from the first).
class SweepState {
 public:
  // first_failure_ starts at total, meaning no failure yet, so wanted() is true for every speed
  // until one fails.
  SweepState(std::size_t total, const SweepProgress& progress, const std::vector<double>& rpm)
      : done_(total, false), failures_(total), first_failure_(total), progress_(progress), rpm_(rpm) {}

  // Speeds after a failed one need not be solved: the sweep ends at the failure.
  bool wanted(std::size_t s) const { return s < first_failure_.load(); }

  void finished(std::size_t s) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[s] = true;
    // Example with four speeds finishing in the order 2, 0, 1: finishing 2 reports nothing, 0
    // reports 1 of 4, 1 reports 2 and then 3. A failed speed is never marked done, so reporting
    // stops just before it.
    while (reported_ < done_.size() && done_[reported_]) {
      ++reported_;
      if (progress_) progress_(reported_, done_.size(), rpm_[reported_ - 1]);
    }
  }

  void failed(std::size_t s, std::exception_ptr e) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[s] = std::move(e);
    // The lock keeps two failing speeds from both lowering the value at once; the atomic lets
    // wanted() read it without the lock. Keeping the smallest index makes the thrown failure the
    // one a single thread going in order would meet.
    if (s < first_failure_.load()) first_failure_.store(s);
  }

  // Rethrows the failure of the first speed that failed, if any.
  void rethrow_first_failure() const {
    const std::size_t s = first_failure_.load();
    // With no failure, s equals the size and nothing is thrown.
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

int default_sweep_jobs() { return static_cast<int>(thread_count()); }

SweepResult sweep(SpeedSolver& solver, const std::vector<double>& rpm, const SweepProgress& progress) {
  SweepResult result;
  result.rpm = rpm;
  result.nodes = solver.nodes();
  result.node_rows.assign(result.nodes.size(), std::vector<OrbitSummary>(rpm.size()));
  result.bearing_rows.assign(static_cast<std::size_t>(solver.bearings()), std::vector<OrbitSummary>(rpm.size()));
  result.journal_rows.assign(result.bearing_rows.size(), std::vector<OrbitCoefficients>(rpm.size()));
  result.housing_rows.assign(result.bearing_rows.size(), std::vector<OrbitCoefficients>(rpm.size()));

  const std::size_t total = rpm.size();
  // Threads are clamped to between 1 and min(total, 4096): 3 speeds with 8 solver threads give 3,
  // and an empty list still gives 1.
  const int threads = std::max(1, std::min<int>(solver.threads(), static_cast<int>(std::min<std::size_t>(total, 4096))));
  SweepState state(total, progress, rpm);

  // Each speed writes only its own entries of the result.
  std::vector<SpeedColumn> columns(static_cast<std::size_t>(threads));
  parallel_for(total, static_cast<unsigned>(threads), [&](std::size_t s, unsigned worker) {
    // Speeds already under way when a failure is recorded still run; only speeds not yet started
    // above the failure are skipped.
    if (!state.wanted(s)) return;
    SpeedColumn& column = columns[worker];
    try {
      solver.solve(rpm[s], static_cast<int>(worker), column);
      for (std::size_t j = 0; j < column.nodes.size(); ++j) result.node_rows[j][s] = column.nodes[j];
      for (std::size_t k = 0; k < column.bearings.size(); ++k) {
        result.bearing_rows[k][s] = column.bearings[k];
        result.journal_rows[k][s] = column.journals[k];
        result.housing_rows[k][s] = column.housings[k];
      }
      // Called after the rows are copied, so progress never counts a speed whose entries are not
      // yet written.
      state.finished(s);
    } catch (...) {
      state.failed(s, std::current_exception());
    }
  });
  // After the loop, a failure at the lowest failing speed replaces the result.
  state.rethrow_first_failure();
  return result;
}

SweepResult sweep(const RotorModel& model, const SpeedTables& speed_tables, const std::vector<double>& rpm,
                  const SweepProgress& progress, int jobs, ElementModel element_model) {
  SpeedSolver solver(model, speed_tables, element_model, jobs);
  return sweep(solver, rpm, progress);
}

}  // namespace kormal::sweep
