// The grid of a speed sweep alone: the generated 20 000-element case solved at
// 200 speeds (100 to 20 000 rpm by 100) on one thread and on every core, each
// thread reusing its storage. This is the work that took 18.6 s on one core
// when every speed allocated and paged in its bands afresh; the counters give
// the speed-up against that figure and between the thread counts. The review
// of the peaks, which follows the grid in kormalw-sweep, is measured by
// scripts/bench.sh on the whole program.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench/case_generator.h"
#include "bench/generated_case.h"
#include "bench/scratch_dir.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "sweep/speed_sweep.h"

namespace {

using namespace kormal;

constexpr double kOneCoreBaseline = 18.6;  // s, the grid with fresh storage for every speed

struct GeneratedCase {
  RotorModel model;
  SpeedTables tables;
};

const GeneratedCase& generated_case() {
  static bench::ScratchDir scratch;
  static const GeneratedCase c = [] {
    bench::CaseShape shape;
    shape.nelem = 20000;
    return bench::write_and_read_case(scratch.root() / "s", shape, [] {
      GeneratedCase g{read_case(read_job_name()), {}};
      g.tables = read_speed_tables(read_job_name(), g.model);
      return g;
    });
  }();
  return c;
}

std::vector<double> grid_speeds() {
  std::vector<double> rpm;
  for (int n = 100; n <= 20000; n += 100) rpm.push_back(n);
  return rpm;
}

std::map<int, double>& seconds_per_jobs() {
  static std::map<int, double> s;
  return s;
}

void BM_SweepGrid20k(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const GeneratedCase& c = generated_case();
  const std::vector<double> rpm = grid_speeds();
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const kormal::sweep::SweepResult r = kormal::sweep::sweep(c.model, c.tables, rpm, {}, jobs);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(r.node_rows.data());
    best = std::min(best, s);
  }
  seconds_per_jobs()[jobs] = best;
  state.counters["best_s"] = best;
  state.counters["vs_baseline"] = kOneCoreBaseline / best;
  const auto one = seconds_per_jobs().find(1);
  if (one != seconds_per_jobs().end() && jobs != 1) state.counters["vs_one_thread"] = one->second / best;
}

void thread_counts(benchmark::internal::Benchmark* b) {
  b->Arg(1);
  const int cores = kormal::sweep::default_sweep_jobs();
  if (cores > 1) b->Arg(cores);
}

BENCHMARK(BM_SweepGrid20k)->Apply(thread_counts)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
