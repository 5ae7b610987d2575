// The first 10 modes at one speed of generated cases of 10 000 to 200 000
// shaft elements (one 10 m rotor, meshed finer and finer) by shift-invert Arnoldi iterations: time and peak memory
// against the band storage of one complex P(sigma) = sigma^2 M + sigma D + K.
// After the runs the ratios of time for 2N over N elements are printed
// (linear time gives 2), and the dense solver is timed on the largest case it
// can take in reasonable time, with its ratio to the iterative one.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include "bench/case_generator.h"
#include "bench/generated_case.h"
#include "bench/scratch_dir.h"
#include "modal/modal_solver.h"
#include "modal/reduced_rotor.h"
#include "model/preparation.h"
#include "model/read_case.h"

namespace {

namespace fs = std::filesystem;
using namespace kormal;

using ScratchDir = kormal::bench::ScratchDir;

// The reduced rotor of a generated case, read through the case files as a run reads them.
modal::ReducedRotor generated_rotor(int nelem, double& omega) {
  static ScratchDir scratch;
  bench::CaseShape shape;
  shape.nelem = nelem;
  // One rotor meshed ever finer: its lowest modes, and with them the number
  // of Arnoldi iterations, stay the same while the model grows.
  shape.shaft_length = 10.0;
  shape.disk_every = nelem / 20;  // 20 disks and 100 seals whatever the mesh
  shape.seal_every = nelem / 100;
  std::string name = "n";
  name.append(std::to_string(nelem));
  const fs::path dir = scratch.root() / name;
  const RotorModel model = bench::write_and_read_case(dir, shape, [] { return read_case(read_job_name()); });
  const PreparedTables tables = prepare(model);
  omega = tables.omega;
  return modal::reduce_rotor(model, tables);
}

double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

std::map<int, double>& seconds_per_size() {
  static std::map<int, double> s;
  return s;
}

// Peak resident memory over the band storage of one complex P(sigma) (a
// high-water mark: with the sizes run in ascending order, the one of the
// largest so far).
std::map<int, double>& memory_per_band() {
  static std::map<int, double> m;
  return m;
}

void BM_FirstTenModesArnoldi(benchmark::State& state) {
  const int nelem = static_cast<int>(state.range(0));
  double omega = 0.0;
  const modal::ReducedRotor rotor = generated_rotor(nelem, omega);
  const modal::QuadraticProblem problem = modal::problem_at(rotor, omega);
  modal::ModalSettings settings;
  settings.solver = modal::SolverChoice::arnoldi;
  settings.count = 10;
  double best = 1e300;
  int operations = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    modal::ModalResult result;
    if (modal::solve_modes(problem, rotor.shaft_dofs, settings, result) != modal::EigenStatus::ok) {
      state.SkipWithError("solver failure");
      return;
    }
    benchmark::DoNotOptimize(result.modes.data());
    operations = result.operations;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  seconds_per_size()[nelem] = best;
  const double n = problem.size();
  const double complex_band_mb = n * (2.0 * problem.stiffness.m + 1.0) * 16.0 / 1048576.0;
  state.counters["nfree"] = n;
  state.counters["operations"] = operations;
  state.counters["P_band_MB"] = complex_band_mb;
  state.counters["peak_RSS_MB"] = peak_rss_mb();
  state.counters["RSS_per_P_band"] = peak_rss_mb() / complex_band_mb;
  memory_per_band()[nelem] = peak_rss_mb() / complex_band_mb;
}
// The best of three solves: on a machine shared with other work a single
// solve moves by tens of per cent, the best one much less.
BENCHMARK(BM_FirstTenModesArnoldi)
    ->Arg(10000)->Arg(20000)->Arg(50000)->Arg(100000)->Arg(200000)
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1);

// Dense against iterative on one small generated case (the dense problem of
// 2n unknowns grows with n^3).
void BM_DenseAgainstArnoldi(benchmark::State& state) {
  const int nelem = static_cast<int>(state.range(0));
  double omega = 0.0;
  const modal::ReducedRotor rotor = generated_rotor(nelem, omega);
  const modal::QuadraticProblem problem = modal::problem_at(rotor, omega);
  modal::ModalSettings settings;
  settings.count = 10;
  double dense = 0.0, arnoldi = 0.0, largest_difference = 0.0;
  for (auto _ : state) {
    modal::ModalResult a, b;
    settings.solver = modal::SolverChoice::dense;
    auto t0 = std::chrono::steady_clock::now();
    modal::solve_modes(problem, rotor.shaft_dofs, settings, a);
    dense = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    settings.solver = modal::SolverChoice::arnoldi;
    t0 = std::chrono::steady_clock::now();
    modal::solve_modes(problem, rotor.shaft_dofs, settings, b);
    arnoldi = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (std::size_t j = 0; j < a.modes.size() && j < b.modes.size(); ++j) {
      largest_difference = std::max(largest_difference,
                                    std::abs(a.modes[j].lambda - b.modes[j].lambda) / std::abs(a.modes[j].lambda));
    }
  }
  state.counters["nfree"] = problem.size();
  state.counters["dense_s"] = dense;
  state.counters["arnoldi_s"] = arnoldi;
  state.counters["dense_over_arnoldi"] = dense / arnoldi;
  state.counters["largest_rel_difference"] = largest_difference;
}
BENCHMARK(BM_DenseAgainstArnoldi)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto& s = seconds_per_size();
  for (const auto& [n, t] : s) {
    const auto twice = s.find(2 * n);
    if (twice != s.end()) {
      std::printf("time ratio %d -> %d elements: %.2f (linear: 2, limit 2.3)\n", n, 2 * n, twice->second / t);
    }
  }
  for (const auto& [n, ratio] : memory_per_band()) {
    std::printf("peak memory / complex band of P(sigma), %d elements: %.2f\n", n, ratio);
  }
  return 0;
}
