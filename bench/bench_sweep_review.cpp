// The parts of a whole sweep measured one after the other on a generated case
// (default 20 000 elements, 100 to 20 000 rpm by 100): the grid, the review
// of its peaks, the speeds around the peaks for the pictures and the
// stability checks. Prints each part's solves and time and the review's
// solves over the grid's (target at most 1).
//
//   bench_sweep_review [--nelem N] [--jobs N] [--no-stability]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/case_generator.h"
#include "bench/generated_case.h"
#include "bench/scratch_dir.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "sweep/peak_neighbourhood.h"
#include "sweep/speed_sweep.h"
#include "sweep/stability_review.h"
#include "sweep/sweep_review.h"

namespace {

using namespace kormal;
using Clock = std::chrono::steady_clock;

// Seconds of steady-clock time from start to now, as a double, so each part's time is measured the
// same way.
double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The model and its speed tables, read back from the generated files; the tables are read after
// the model because read_speed_tables takes the model.
struct GeneratedCase {
  RotorModel model;
  SpeedTables tables;
};

}  // namespace

// An option that needs a value but comes last, or any unknown argument, prints the usage and exits
// with 2; std::atoi gives 0 for a value that is not a number.
int main(int argc, char** argv) {
  int nelem = 20000, jobs = 1;
  bool stability = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--nelem" && i + 1 < argc) {
      nelem = std::atoi(argv[++i]);
    } else if (a == "--jobs" && i + 1 < argc) {
      jobs = std::atoi(argv[++i]);
    } else if (a == "--no-stability") {
      stability = false;
    } else {
      std::fprintf(stderr, "usage: bench_sweep_review [--nelem N] [--jobs N] [--no-stability]\n");
      return 2;
    }
  }
  // The scratch directory lives until main returns, so the case files stay in place through every
  // part.
  bench::ScratchDir scratch;
  bench::CaseShape shape;
  shape.nelem = nelem;
  const GeneratedCase c = bench::write_and_read_case(scratch.root() / "s", shape, [] {
    GeneratedCase g{read_case(read_job_name()), {}};
    g.tables = read_speed_tables(read_job_name(), g.model);
    return g;
  });
  std::vector<double> rpm;
  for (int n = 100; n <= 20000; n += 100) rpm.push_back(n);
  // The operating range is set to the case's own speed for all three of its values.
  const std::optional<assessment::OperatingRange> range = assessment::OperatingRange{c.model.rpm, c.model.rpm,
                                                                                     c.model.rpm};

  // One solver serves every part, and its solves() count only grows: each part's solves are the
  // count after it minus those of the parts before, so the parts must keep this order.
  sweep::SpeedSolver solver(c.model, c.tables, ElementModel::kLegacy, jobs);
  auto start = Clock::now();
  const sweep::SweepResult result = sweep::sweep(solver, rpm);
  const double grid_s = since(start);
  const long grid = solver.solves();

  start = Clock::now();
  // The review takes its responses through the same solver, so its solves come on top of the
  // grid's.
  sweep::SweepReview review = sweep::review_sweep(result, range, sweep::remembered_response(solver), jobs);
  const double review_s = since(start);
  const long reviewed = solver.solves() - grid;

  start = Clock::now();
  // Only the work of this sweep is wanted: its result is dropped, and the solves and time it adds
  // are what get reported.
  const std::vector<double> around = sweep::neighbourhood_speeds(review, result.rpm);
  if (!around.empty()) sweep::sweep(solver, around);
  const double around_s = since(start);
  const long near = solver.solves() - grid - reviewed;

  double stability_s = 0.0;
  if (stability) {
    start = Clock::now();
    // The stability checks are timed but not counted in solves; their count is printed as the
    // number of speeds in review.stability.
    sweep::review_stability(review, c.model, c.tables, ElementModel::kLegacy, jobs);
    stability_s = since(start);
  }
  std::printf("%d elements, %zu speeds, %d jobs: %zu peaks in %d groups\n", nelem, rpm.size(), jobs,
              review.peaks.size(), review.groups);
  std::printf("grid: %ld solves, %.2f s\n", grid, grid_s);
  // The target is met when the review needs no more solves than the grid; for example, 150 review
  // solves against 200 grid solves give 0.75.
  std::printf("review: %ld solves, %.2f s; review solves / grid solves %.2f (target <= 1: %s)\n", reviewed, review_s,
              static_cast<double>(reviewed) / static_cast<double>(grid), reviewed <= grid ? "met" : "MISSED");
  std::printf("speeds around the peaks: %ld solves, %.2f s\n", near, around_s);
  if (stability) std::printf("stability checks: %zu speeds, %.2f s\n", review.stability.size(), stability_s);
  return 0;
}
