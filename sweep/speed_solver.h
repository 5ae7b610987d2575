#pragma once
// One model solved at any speed by several threads, each thread keeping its
// working storage (factor, row windows, solution vectors and, with speed
// tables, its own copy of the model, whose bearing and seal coefficients each
// speed sets) from one solve to the next, so that a
// solve allocates and pages in nothing. The part of the assembly that does not
// change with speed is formed once, at the first solve, and shared by the
// threads (response/speed_invariant_bands.h).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "response/forced_response_pipeline.h"
#include "response/speed_invariant_bands.h"
#include "sweep/orbit_summary.h"

namespace kormal::sweep {

// The orbits of the listed nodes and of the bearings at one speed.
struct SpeedColumn {
  std::vector<OrbitSummary> nodes;     // the listed nodes, in list order
  std::vector<OrbitSummary> bearings;  // [bearing - 1], journal minus housing
  // [bearing - 1]: the orbits of the journal and of the housing themselves,
  // each rounded as a node's, of which `bearings` are the differences.
  std::vector<OrbitCoefficients> journals, housings;
};

// The solver failed at one speed; what() is the solver's message.
class SweepSolverFailure : public SolverFailure {
 public:
  SweepSolverFailure(const std::string& message, double rpm) : SolverFailure(message), rpm_(rpm) {}
  double rpm() const { return rpm_; }

 private:
  double rpm_;
};

class SpeedSolver {
 public:
  // Storage for `threads` threads (made when a thread first solves); the
  // columns hold the orbits of `nodes`, in that order (a number that is no
  // node of the model is at rest). The model and tables must outlive the
  // solver.
  SpeedSolver(const RotorModel& model, const SpeedTables& tables, ElementModel element_model, int threads,
              std::vector<int> nodes);
  // The same for the nodes the model lists (nwtra).
  SpeedSolver(const RotorModel& model, const SpeedTables& tables, ElementModel element_model, int threads);
  ~SpeedSolver();
  SpeedSolver(const SpeedSolver&) = delete;
  SpeedSolver& operator=(const SpeedSolver&) = delete;

  int threads() const { return static_cast<int>(storage_.size()); }
  const std::vector<int>& nodes() const { return nodes_; }  // the listed nodes
  int bearings() const { return model_.nbear; }
  long solves() const { return solves_.load(); }  // the solves made so far
  // The shared part of the assembly, once a solve has made it; nullptr before,
  // and when the streamed solve does not apply, nothing can be shared or its
  // bands would not fit beside a solve in the memory the process can obtain.
  const SpeedInvariantBands* invariant_bands() const { return invariant_.get(); }

  // The orbits at `rpm`, solved with the storage of `thread` (0 <= thread <
  // threads(); one caller per thread at a time). The result does not depend on
  // the thread nor on what its storage solved before. Throws
  // SweepSolverFailure when the solver fails.
  void solve(double rpm, int thread, SpeedColumn& column);
  SpeedColumn solve(double rpm, int thread);

 private:
  struct ThreadStorage;

  const RotorModel& model_;
  const SpeedTables& tables_;
  ElementModel element_model_;
  std::vector<int> nodes_;
  PreparedTables prepared_;  // fixed degrees of freedom and band width, shared by every speed and thread
  std::vector<std::unique_ptr<ThreadStorage>> storage_;
  std::once_flag once_;                    // the path and the shared assembly, made at the first solve
  std::optional<SolvePath> path_;
  std::unique_ptr<SpeedInvariantBands> invariant_;
  std::atomic<long> solves_{0};
};

}  // namespace kormal::sweep
