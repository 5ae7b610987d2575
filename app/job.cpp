#include "app/job.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/element_reading.h"
#include "app/exit_status.h"
#include "app/solve_pipeline.h"
#include "app/solve_progress.h"
#include "base/errors.h"
#include "model/case_files.h"
#include "model/model.h"
#include "model/model_input.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "report/node_report.h"
#include "report/result_files.h"
#include "report/solver_messages.h"
#include "response/forced_response_pipeline.h"
#include "textio/directory_lock.h"
#include "textio/input_file.h"
#include "textio/result_file.h"
#include "textio/layout.h"

namespace kormal {
namespace {

void write_banner(TextFile& file) {
  static const Layout banner(
      "1X,/,/,/,/,'************',8X,'PROGRAM  KORMAL-W ',8X,'************',/");
  file.write(banner, {});
}

void write_report_header(TextFile& report, const std::string& job_name) {
  static const Layout box(
      "80('*'),/,"
      "'*',6X,'ZBIOR',1X,A8,'.TRA',3X,'WYNIKI OBLICZEN PROG. KORMAL-W',21X,'*',/,"
      "'*',6X,51('='),21X,'*',/,"
      "'*',2X,'ZAWIERA PARAMETRY ELIPSY DRGAN WSZYSTKICH',35X,'*',/,"
      "'*',2X,'WEZLOW UKLADU GLOBALNEGO WOKOL SRODKOWEJ LINII DRGAN',24X,'*',/,"
      "'*',2X,'JEDNOSTKI : WSPOLRZEDNE  [METR]  KATY  [STOPNIE]',28X,'*',/,"
      "'*',78X,'*',/,"
      "'*',78('-'),'*'");
  report.write(box, {job_name});
}

// Every file of the run is still the one the run created: none was removed
// or replaced by another program while the run went on.
void require_unchanged(const ResultFiles& files) {
  files.report.require_unchanged();
  files.log.require_unchanged();
  files.amplitudes.require_unchanged();
  for (const auto* orbits : {&files.bearing_orbits, &files.node_orbits}) {
    for (const CreatedFile& orbit : *orbits) require_same_file(orbit.path, orbit.identity);
  }
}

// One run, step by step. What the steps overlap with each other is held by
// the pipeline (app/solve_pipeline.h); the steps read as if each ran alone.
class Run {
 public:
  Run(ElementModel element_model, const JobHooks& hooks) : element_model_(element_model), hooks_(hooks) {}

  // The job name, the case's input files, the counts and then the rest of the
  // input; the result files are started fresh, the log first.
  void read() {
    files_.console = TextFile::console();
    files_.job_name = read_job_name();
    const std::string& name = files_.job_name;
    inputs_.emplace(open_case_inputs(name));
    CaseInputFiles& inputs = *inputs_;
    memory_where_ = "plik " + input_path(name, ".wdy") + ": ";

    // One run at a time in wyn/; the lock lasts until the end of the run.
    lock_ = DirectoryLock::take("wyn", result_path(name, ".tra"));

    // The log goes first: it alone carries the completion line, so a run
    // killed at any later moment never leaves that line beside the files of
    // another run.
    remove_result_file(result_path(name, ".sld"));
    files_.report = TextFile::start_fresh(result_path(name, ".tra"));
    files_.log = TextFile::start_fresh(result_path(name, ".sld"));
    files_.amplitudes = TextFile::start_fresh(result_path(name, ".amp"));

    read_node_count(inputs.dst, model_);

    write_banner(files_.console);
    files_.console.flush();
    write_banner(files_.log);

    read_counts(inputs.wdy, model_);
    model_.allocate(records_fit(inputs.wdy, model_));

    write_report_header(files_.report, name);

    read_rest_of_input(inputs, model_, read_element_lines_on_threads);
  }

  // The orbit files started, then the tables of the model and the path of
  // the solve, its memory checked.
  void prepare() {
    pipeline_.start_window_index(model_, element_model_);
    start_orbit_files();
    if (hooks_.after_result_files_started) hooks_.after_result_files_started();

    // Prepared after the orbit files are started, so that a failure from here
    // on leaves every result file of the case, empty or not.
    tables_ = kormal::prepare(model_);
    omega_ = angular_speed(model_.rpm);

    // The band matrices depend on the node numbering: a node far from the one
    // it is joined to widens the band of the whole model.
    path_.emplace(model_, tables_, memory_where_);
  }

  // The forced response at the speed of the case.
  void solve() {
    BandSolveStatus status;
    {
      const SolveProgress progress(estimated_solve_seconds(tables_.nfree, tables_.mband), tables_.nfree,
                                   tables_.mband, stderr);
      status = pipeline_.solve(model_, tables_, *path_, omega_, element_model_);
    }
    if (!status.solved()) {
      write_solver_failure(status, files_.console, files_.log);
      throw SolverFailure(solver_failure_text(status));
    }
  }

  // The report's node blocks, the orbit files and the amplitude table, then
  // the completion line, last.
  void report() {
    SolutionVectors& solution = pipeline_.solution();
    write_beam_theory_line(model_.ityp, files_.report, element_model_);
    write_node_report(ResultsInput{solution.amp, omega_, model_.ndof, model_.ntra, model_.nwtra,
                                   model_.nbear, model_.nl},
                      solution.el, files_);

    // The report and the amplitude table are complete: closing them first
    // lets a failed write (a full disk, a file size limit) stop the run before
    // the completion line claims success.
    files_.report.close();
    files_.amplitudes.close();
    files_.log.flush();
    require_unchanged(files_);

    static const std::string kCompletion = "***********  OBLICZENIA ZAKONCZONO POPRAWNIE ************  ";
    files_.console.write_free({kCompletion});
    files_.log.write_free({kCompletion});

    files_.log.close();
    files_.console.close();
  }

 private:
  // Orbit files stay open while the limit on open files allows; the rest are
  // closed and checked by name and identity when they are opened again.
  void start_orbit_files() {
    const std::string& name = files_.job_name;
    const std::size_t keep = descriptors_to_keep();
    const auto kept = [this, keep] { return files_.bearing_orbits.size() + files_.node_orbits.size() < keep; };
    for (int i = 1; i <= model_.nbear; ++i) {
      files_.bearing_orbits.push_back(start_result_file(bearing_orbit_path(name, i), kept()));
    }
    for (int j = 1; j <= model_.ntra; ++j) {
      files_.node_orbits.push_back(start_result_file(node_orbit_path(name, model_.nwtra(j)), kept()));
    }
  }

  const ElementModel element_model_;
  const JobHooks& hooks_;
  // In the order of their making, so that on a fatal stop the work made ahead
  // stops first and the files are flushed and closed last.
  ResultFiles files_;
  std::optional<CaseInputFiles> inputs_;
  std::string memory_where_;
  DirectoryLock lock_;
  RotorModel model_;
  PreparedTables tables_;
  double omega_ = 0;  // the case's angular speed [rad/s]
  std::optional<SolvePath> path_;
  SolvePipeline pipeline_;
};

}  // namespace

void run_job(ElementModel element_model, const JobHooks& hooks) {
  Run run(element_model, hooks);
  run.read();
  run.prepare();
  run.solve();
  run.report();
}

int run_job_with_status(ElementModel element_model) {
  return with_exit_status("KORMAL-W", [element_model] {
    run_job(element_model);
    return kSuccess;
  });
}

}  // namespace kormal
