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
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/parallel.h"
#include "bench/case_generator.h"
#include "bench/generated_case.h"
#include "bench/scratch_dir.h"
#include "modal/modal_solver.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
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
  if (nelem < 100) {
    // The small cases of the crossover: two bearings, a disk on every fourth
    // node, one unbalance and one listed node.
    shape.nbear = 2;
    shape.disk_every = 4;
    shape.nunb = 1;
    shape.ntra = 1;
  }
  std::string name = "n";
  name.append(std::to_string(nelem));
  const fs::path dir = scratch.root() / name;
  const RotorModel model = bench::write_and_read_case(dir, shape, [] { return read_case(read_job_name()); });
  const PreparedTables tables = prepare(model);
  omega = angular_speed(model.rpm);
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

// With KORMAL_MODAL_EXPORT=DIR, the problem solved and the best time go to
// DIR/nNELEM.bin (n and m as int32, then the band arrays of M, D and K) and
// DIR/nNELEM.time, for the SciPy baseline (bench/modal_baseline.py).
void export_problem(int nelem, const modal::QuadraticProblem& problem, double seconds) {
  const char* dir = std::getenv("KORMAL_MODAL_EXPORT");
  if (dir == nullptr || *dir == '\0') return;
  std::string name = "n";  // (GCC 12 warns of a false overlap in "n" + std::to_string)
  name.append(std::to_string(nelem));
  const fs::path base = fs::path(dir) / name;
  std::FILE* f = std::fopen((base.string() + ".bin").c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + base.string() + ".bin");
  const std::int32_t head[2] = {problem.size(), problem.stiffness.m};
  bool ok = std::fwrite(head, sizeof head, 1, f) == 1;
  for (const modal::RealBand* b : {&problem.mass, &problem.damping, &problem.stiffness}) {
    ok = ok && std::fwrite(b->a.data(), sizeof(double), b->a.size(), f) == b->a.size();
  }
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + base.string() + ".bin");
  std::FILE* t = std::fopen((base.string() + ".time").c_str(), "w");
  if (t == nullptr) throw std::runtime_error("cannot write " + base.string() + ".time");
  std::fprintf(t, "%.6f\n", seconds);
  std::fclose(t);
}

void BM_FirstTenModesArnoldi(benchmark::State& state) {
  const int nelem = static_cast<int>(state.range(0));
  double omega = 0.0;
  const modal::ReducedRotor rotor = generated_rotor(nelem, omega);
  const modal::QuadraticProblem problem = modal::problem_at(rotor, omega);
  modal::ModalSettings settings;
  settings.solver = modal::SolverChoice::kArnoldi;
  settings.count = 10;
  double best = 1e300;
  int operations = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    modal::ModalResult result;
    if (modal::solve_modes(problem, rotor.shaft_dofs, settings, result) != modal::EigenStatus::kOk) {
      state.SkipWithError("solver failure");
      return;
    }
    benchmark::DoNotOptimize(result.modes.data());
    operations = result.operations;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  seconds_per_size()[nelem] = best;
  export_problem(nelem, problem, best);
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

// A Campbell scan of 50 speeds from 0 to twice the case's speed at 10 000
// elements, on one thread and on every core, over the time of one speed.
void BM_CampbellScan(benchmark::State& state) {
  const int nelem = static_cast<int>(state.range(0));
  double omega = 0.0;
  const modal::ReducedRotor rotor = generated_rotor(nelem, omega);
  modal::ModalSettings settings;
  settings.solver = modal::SolverChoice::kArnoldi;
  settings.count = 10;
  const double rpm = omega * 30.0 / 3.14159265358979323846;
  std::vector<double> speeds;
  constexpr int kSpeeds = 50;
  for (int i = 0; i < kSpeeds; ++i) speeds.push_back(2.0 * rpm * i / (kSpeeds - 1));
  const auto to_omega = [](double v) { return v * 3.14159265358979323846 / 30.0; };
  double one = 0.0, serial = 0.0, parallel = 0.0;
  const int cores = static_cast<int>(kormal::thread_count());
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const modal::SpeedModes single = modal::modes_at(rotor, omega, settings);
    one = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    const auto a = modal::scan_speeds(rotor, speeds, +to_omega, settings, 1);
    serial = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    const auto b = modal::scan_speeds(rotor, speeds, +to_omega, settings, cores);
    parallel = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(single.result.modes.data());
    int ops = 0, followed = 0;
    for (const auto& sp : a) {
      ops += sp.result.operations;
      followed += sp.result.followed ? 1 : 0;
    }
    state.counters["scan_operations"] = ops;
    state.counters["speeds_followed"] = followed;
    state.counters["one_operations"] = single.result.operations;
    benchmark::DoNotOptimize(a.data());
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["one_speed_s"] = one;
  state.counters["scan_1_thread_s"] = serial;
  state.counters["scan_all_cores_s"] = parallel;
  state.counters["scan_1_thread_over_one"] = serial / one;
  state.counters["scan_all_cores_over_one"] = parallel / one;
}
BENCHMARK(BM_CampbellScan)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Dense against iterative on small generated cases (the dense problem of 2n
// unknowns grows with n^3, the iterative one about linearly): the best of
// several solves of each, their ratio and the largest relative difference of
// the eigenvalues. The crossover, where the iterative solver becomes the
// faster, is printed after the runs: the automatic choice's dense_limit.
struct Crossover {
  int nfree = 0;
  double dense = 0.0;
  double arnoldi = 0.0;
};
std::map<int, Crossover>& crossover() {
  static std::map<int, Crossover> c;
  return c;
}

double best_solve(const modal::QuadraticProblem& problem, const modal::ReducedRotor& rotor,
                  modal::SolverChoice solver, int repetitions, modal::ModalResult& result) {
  modal::ModalSettings settings;
  settings.count = 10;
  settings.solver = solver;
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (modal::solve_modes(problem, rotor.shaft_dofs, settings, result) != modal::EigenStatus::kOk) return -1.0;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_DenseAgainstArnoldi(benchmark::State& state) {
  const int nelem = static_cast<int>(state.range(0));
  double omega = 0.0;
  const modal::ReducedRotor rotor = generated_rotor(nelem, omega);
  const modal::QuadraticProblem problem = modal::problem_at(rotor, omega);
  double dense = 0.0, arnoldi = 0.0, largest_difference = 0.0;
  // Small solves take well under a millisecond: more of them for a stable best.
  const int repetitions = problem.size() < 200 ? 20 : 3;
  for (auto _ : state) {
    modal::ModalResult a, b;
    dense = best_solve(problem, rotor, modal::SolverChoice::kDense, repetitions, a);
    arnoldi = best_solve(problem, rotor, modal::SolverChoice::kArnoldi, repetitions, b);
    if (dense < 0.0 || arnoldi < 0.0) {
      state.SkipWithError("solver failure");
      return;
    }
    for (std::size_t j = 0; j < a.modes.size() && j < b.modes.size(); ++j) {
      largest_difference = std::max(largest_difference,
                                    std::abs(a.modes[j].lambda - b.modes[j].lambda) / std::abs(a.modes[j].lambda));
    }
  }
  crossover()[nelem] = Crossover{problem.size(), dense, arnoldi};
  state.counters["nfree"] = problem.size();
  state.counters["dense_ms"] = dense * 1e3;
  state.counters["arnoldi_ms"] = arnoldi * 1e3;
  state.counters["dense_over_arnoldi"] = dense / arnoldi;
  state.counters["largest_rel_difference"] = largest_difference;
}
BENCHMARK(BM_DenseAgainstArnoldi)
    ->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Arg(30)->Arg(50)->Arg(100)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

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
  // The largest model for which the dense solver and every smaller one are the faster.
  int dense_faster = 0;
  bool arnoldi_won = false;
  for (const auto& [nelem, c] : crossover()) {
    std::printf("dense / Arnoldi time at %d degrees of freedom: %.2f (%.3f ms / %.3f ms)\n", c.nfree,
                c.dense / c.arnoldi, c.dense * 1e3, c.arnoldi * 1e3);
    arnoldi_won = arnoldi_won || c.dense > c.arnoldi;
    if (!arnoldi_won) dense_faster = c.nfree;
  }
  if (!crossover().empty()) {
    std::printf("dense faster up to %d degrees of freedom (automatic choice: dense up to %d and where the iteration cannot take the model)\n", dense_faster,
                modal::ModalSettings{}.dense_limit);
  }
  for (const auto& [n, ratio] : memory_per_band()) {
    std::printf("peak memory / complex band of P(sigma), %d elements: %.2f\n", n, ratio);
  }
  return 0;
}
