// Coefficients of one bearing at 50 speeds on the default grid, one core:
// the equilibrium and the eight coefficients per speed, each speed starting
// from the one before as kormalw-bearing takes a list.
//
// Two ways, in the same run: the film's own derivatives (Newton's method on
// the equilibrium, the coefficients from the linearized film with the
// equilibrium's factorization), and the way without them (Powell's hybrid
// method with a difference Jacobian, the coefficients by central differences
// of step 2e-4 that solve every perturbed film afresh). After the runs the
// ratio of their times is printed, with the largest difference of the
// coefficients over the largest of their kind.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bearing/journal_bearing.h"

namespace {

using namespace kormal::bearing;

BearingGeometry geometry(BearingKind kind) {
  BearingGeometry g;
  g.kind = kind;
  g.diameter = 0.1;
  g.length = 0.05;
  g.clearance = 1e-4;
  g.viscosity = 0.02;
  g.tilting.preload = 0.3;
  return g;
}

struct Run {
  double seconds = 1e300;
  std::vector<OperatingPoint> points;
};
std::map<std::string, Run> runs;

void fifty_speeds(benchmark::State& state, BearingKind kind, bool derivatives) {
  const std::string key = std::string(kind == BearingKind::kPlain ? "Plain" : "TiltingPad") + (derivatives ? "" : "-");
  PerturbationSteps steps;
  if (!derivatives) {
    steps.position = steps.velocity = 2e-4;
    steps.free_cavitation = true;
    steps.powell = true;
  }
  Run& run = runs[key];
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    JournalBearing b(geometry(kind));
    run.points.clear();
    for (int i = 0; i < 50; ++i) {
      const BearingResult r = b.solve(5000, 1000 + 200 * i, steps);
      if (r.status != BearingStatus::kOk) state.SkipWithError(r.message.c_str());
      run.points.push_back(r.point);
      benchmark::DoNotOptimize(r.point.k);
    }
    run.seconds = std::min(run.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}

void BM_PlainFiftySpeeds(benchmark::State& state) { fifty_speeds(state, BearingKind::kPlain, true); }
void BM_PlainFiftySpeedsWithoutDerivatives(benchmark::State& state) { fifty_speeds(state, BearingKind::kPlain, false); }
void BM_TiltingPadFiftySpeeds(benchmark::State& state) { fifty_speeds(state, BearingKind::kTiltingPad, true); }
void BM_TiltingPadFiftySpeedsWithoutDerivatives(benchmark::State& state) {
  fifty_speeds(state, BearingKind::kTiltingPad, false);
}

double largest_difference(const std::vector<OperatingPoint>& a, const std::vector<OperatingPoint>& b, bool damping) {
  double worst = 0;
  for (std::size_t s = 0; s < std::min(a.size(), b.size()); ++s) {
    const auto& x = damping ? a[s].c : a[s].k;
    const auto& y = damping ? b[s].c : b[s].k;
    double diff = 0, size = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      diff = std::max(diff, std::abs(x[i] - y[i]));
      size = std::max(size, std::abs(x[i]));
    }
    worst = std::max(worst, diff / size);
  }
  return worst;
}

}  // namespace

BENCHMARK(BM_PlainFiftySpeeds)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainFiftySpeedsWithoutDerivatives)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiltingPadFiftySpeeds)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TiltingPadFiftySpeedsWithoutDerivatives)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const char* kind : {"Plain", "TiltingPad"}) {
    const std::string fast = kind, slow = std::string(kind) + "-";
    if (!runs.count(fast) || !runs.count(slow)) continue;
    const Run& a = runs[fast];
    const Run& b = runs[slow];
    std::printf("%s, 50 speeds: %.3f s with the film's derivatives, %.3f s without; ratio without/with %.2f; "
                "coefficients differ by at most %.2g (stiffness) and %.2g (damping) of the largest\n",
                kind, a.seconds, b.seconds, b.seconds / a.seconds, largest_difference(a.points, b.points, false),
                largest_difference(a.points, b.points, true));
  }
  benchmark::Shutdown();
  return 0;
}
