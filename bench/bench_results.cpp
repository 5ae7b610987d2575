// The results pass alone (the report's node blocks, the orbit files and the
// amplitude table, up to the report's close) on generated cases of 200 000
// and 1 000 000 shaft elements, solved once beforehand. Each pass starts the
// result files fresh, as a run does, over those of the previous one.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/case_generator.h"
#include "bench/scratch_dir.h"
#include "model/case_files.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "report/node_report.h"
#include "report/result_files.h"
#include "response/forced_response_pipeline.h"

namespace {

namespace fs = std::filesystem;

kormal::bench::ScratchDir& scratch() {
  static kormal::bench::ScratchDir s;
  return s;
}

// A generated case read and solved: what the results pass starts from.
struct SolvedCase {
  fs::path dir;
  std::string job;
  kormal::RotorModel model;
  kormal::PreparedTables tables;
  std::unique_ptr<kormal::SolutionVectors> solution;
};

const SolvedCase& solved(int nelem) {
  static std::map<int, SolvedCase> cases;
  auto it = cases.find(nelem);
  if (it != cases.end()) return it->second;
  kormal::bench::CaseShape shape;
  shape.nelem = nelem;
  std::string name = "n";
  name.append(std::to_string(nelem));
  const fs::path dir = scratch().root() / name;
  kormal::bench::write_case(dir.string(), shape);
  SolvedCase c;
  c.dir = dir;
  c.job = kormal::read_job_name(dir.string());
  c.model = kormal::read_case(c.job, dir.string());
  c.tables = kormal::prepare(c.model);
  c.solution = std::make_unique<kormal::SolutionVectors>(c.model);
  if (!kormal::solve_forced_response(c.model, c.tables, kormal::angular_speed(c.model.rpm), *c.solution).solved()) {
    throw std::runtime_error("generated case not solved");
  }
  return cases.emplace(nelem, std::move(c)).first->second;
}

void BM_ResultsPass(benchmark::State& state) {
  const SolvedCase& c = solved(static_cast<int>(state.range(0)));
  kormal::SolutionVectors& solution = *c.solution;
  const fs::path out = c.dir / "wyn";
  const auto file = [&out](const std::string& result) { return (out / fs::path(result).filename()).string(); };
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kormal::ResultFiles files;
    files.job_name = c.job;
    files.report = kormal::TextFile::start_fresh(file(kormal::result_path(c.job, ".tra")));
    files.amplitudes = kormal::TextFile::start_fresh(file(kormal::result_path(c.job, ".amp")));
    for (int k = 1; k <= c.model.nbear; ++k) {
      files.bearing_orbits.push_back(kormal::start_result_file(file(kormal::bearing_orbit_path(c.job, k)), true));
    }
    for (int j = 1; j <= c.model.ntra; ++j) {
      files.node_orbits.push_back(
          kormal::start_result_file(file(kormal::node_orbit_path(c.job, c.model.nwtra(j))), true));
    }
    state.ResumeTiming();
    kormal::write_node_report(kormal::ResultsInput{solution.amp, kormal::angular_speed(c.model.rpm), c.model.ndof, c.model.ntra,
                                                   c.model.nwtra, c.model.nbear, c.model.nl},
                              solution.el, files);
    files.report.close();
    state.PauseTiming();
    files.amplitudes.close();
    bytes = static_cast<std::size_t>(fs::file_size(file(kormal::result_path(c.job, ".tra"))));
    state.ResumeTiming();
  }
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
// One pass a repetition: a run writes its report once, and hundreds of passes
// in a row would leave gigabytes of the system's file cache to be written
// back, which slows the writes of every later pass.
BENCHMARK(BM_ResultsPass)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ResultsPass)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
