#pragma once
// The same case solved at a list of speeds: at each speed the whole system is
// assembled and solved by the routines of the batch run, only omega and the
// support coefficients given against speed change.

#include <functional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "sweep/orbit_summary.h"
#include "sweep/speed_solver.h"

namespace kormal::sweep {

struct SweepResult {
  std::vector<double> rpm;                             // ascending
  std::vector<int> nodes;                              // the listed nodes, in list order
  std::vector<std::vector<OrbitSummary>> node_rows;    // [listed node][speed]
  std::vector<std::vector<OrbitSummary>> bearing_rows; // [bearing - 1][speed], journal minus housing
  // [bearing - 1][speed]: the orbits of the journal and the housing themselves.
  std::vector<std::vector<OrbitCoefficients>> journal_rows, housing_rows;
};

// Called after each speed with the number of speeds done, their total and the
// speed just solved, in the order of the speeds whatever the number of threads.
using SweepProgress = std::function<void(std::size_t done, std::size_t total, double rpm)>;

// Solves the model at every speed, the speeds shared among `jobs` threads,
// each with its own working storage; the result does not depend on the number
// of threads. A node of the list that is not a node of the model, or a fixed
// node, has no motion. A solver failure throws SweepSolverFailure for the
// first speed (in the order of the speeds) at which the solver fails, as one
// thread going through the speeds in order meets it.
// The coefficients that `tables` give are taken at each speed.
SweepResult sweep(const RotorModel& model, const SpeedTables& tables, const std::vector<double>& rpm,
                  const SweepProgress& progress = {}, int jobs = 1,
                  ElementModel element_model = ElementModel::kLegacy);

// The same with the threads and storage of `solver`, which the review of the
// sweep goes on using.
SweepResult sweep(SpeedSolver& solver, const std::vector<double>& rpm, const SweepProgress& progress = {});

// The number of threads a sweep uses unless told otherwise: one per core.
int default_sweep_jobs();

}  // namespace kormal::sweep
