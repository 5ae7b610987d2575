// Whole runs of the program, from reading the input files to the amplitude
// table, on generated cases of 10 000, 100 000 and 200 000 shaft elements.
// Each run is a child process in the case's directory; its wall time is the
// benchmark's time and its peak resident memory (from wait4) is compared with
// the band storage of the case: three real ndof x mband matrices and one
// complex nfree x mband matrix.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

#include "bench/case_generator.h"
#include "bench/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using ScratchDir = kormal::bench::ScratchDir;

ScratchDir& scratch() {
  static ScratchDir s;
  return s;
}

struct Case {
  fs::path dir;
  kormal::bench::CaseSizes sizes;
};

const Case& generated(int nelem) {
  static std::map<int, Case> cases;
  auto it = cases.find(nelem);
  if (it == cases.end()) {
    kormal::bench::CaseShape shape;
    shape.nelem = nelem;
    std::string name = "n";
    name.append(std::to_string(nelem));
    const fs::path dir = scratch().root() / name;
    const kormal::bench::CaseSizes sizes = kormal::bench::write_case(dir.string(), shape);
    it = cases.emplace(nelem, Case{dir, sizes}).first;
  }
  return it->second;
}

// Runs the program in `dir` with its output discarded; returns the exit
// status (-1 when it did not end normally) and the peak resident set [KiB].
int run_program(const fs::path& dir, long& maxrss_kib) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execl(KORMAL_EXE, KORMAL_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  maxrss_kib = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_whole_run(benchmark::State& state) {
  const Case& c = generated(static_cast<int>(state.range(0)));
  long peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long rss = 0;
    const int status = run_program(c.dir, rss);
    const auto stop = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError("the program failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    peak = std::max(peak, rss);
  }
  const double band_mb = c.sizes.band_bytes() / 1.0e6;
  const double peak_mb = static_cast<double>(peak) * 1024.0 / 1.0e6;
  state.counters["ndof"] = c.sizes.ndof;
  state.counters["mband"] = c.sizes.mband;
  state.counters["band_MB"] = band_mb;
  state.counters["peak_MB"] = peak_mb;
  state.counters["peak/band"] = peak_mb / band_mb;
}

}  // namespace

BENCHMARK(BM_whole_run)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
