#include "app/job.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/exit_status.h"
#include "app/solve_progress.h"
#include "base/errors.h"
#include "base/parallel.h"
#include "model/case_files.h"
#include "model/model.h"
#include "model/model_input.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "report/node_report.h"
#include "report/result_files.h"
#include "report/solver_messages.h"
#include "response/forced_response.h"
#include "response/window_index_ahead.h"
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

// The solution vectors of a large model (tens of megabytes, whose pages the
// system provides on first touch) made on a thread of their own while the
// input is read; they need nothing but the counts. A failure to make them
// is reported where the run takes them, as if they were made there.
class SolutionVectorsAhead {
 public:
  // Made on a thread of its own when `ahead`; without it, or without a
  // thread, made when taken.
  SolutionVectorsAhead(const RotorModel& model, bool ahead)
      : model_(model), maker_([this] { vectors_.emplace(model_); }, WhenRefused::kRunAtGet, ahead) {}

  SolutionVectors& take() {
    maker_.get();
    return *vectors_;
  }

 private:
  // Only the counts (ndof, nnode) are read, and they are set before the thread starts.
  const RotorModel& model_;
  std::optional<SolutionVectors> vectors_;
  Future maker_;  // declared last: started once the rest is there
};

}  // namespace

void run_job(ElementModel element_model, const JobHooks& hooks) {
  ResultFiles files;
  files.console = TextFile::console();
  files.job_name = read_job_name();
  const std::string& name = files.job_name;

  CaseInputFiles inputs = open_case_inputs(name);

  // One run at a time in wyn/; the lock lasts until the end of the run.
  const DirectoryLock lock = DirectoryLock::take("wyn", result_path(name, ".tra"));

  // The log goes first: it alone carries the completion line, so a run killed
  // at any later moment never leaves that line beside the files of another run.
  remove_result_file(result_path(name, ".sld"));
  files.report = TextFile::start_fresh(result_path(name, ".tra"));
  files.log = TextFile::start_fresh(result_path(name, ".sld"));
  files.amplitudes = TextFile::start_fresh(result_path(name, ".amp"));

  RotorModel model;
  read_node_count(inputs.dst, model);

  write_banner(files.console);
  files.console.flush();
  write_banner(files.log);

  read_counts(inputs.wdy, model);
  const bool records_fit_file = records_fit(inputs.wdy, model);
  model.allocate(records_fit_file);
  SolutionVectorsAhead solution_ahead(model, records_fit_file);

  write_report_header(files.report, name);

  read_rest_of_input(inputs, model);

  // The solve's storage; the index of its assembly windows is made while the
  // orbit files are started and the tables prepared.
  auto storage = std::make_unique<ForcedResponseStorage>();
  storage->rows_ahead = true;
  WindowIndexAhead index_ahead(model, element_model, storage->windows);

  // Orbit files stay open while the limit on open files allows; the rest are
  // closed and checked by name and identity when they are opened again.
  const std::size_t keep = descriptors_to_keep();
  const auto kept = [&files, keep] { return files.bearing_orbits.size() + files.node_orbits.size() < keep; };
  for (int i = 1; i <= model.nbear; ++i) {
    files.bearing_orbits.push_back(start_result_file(bearing_orbit_path(name, i), kept()));
  }
  for (int j = 1; j <= model.ntra; ++j) {
    files.node_orbits.push_back(start_result_file(node_orbit_path(name, model.nwtra(j)), kept()));
  }
  if (hooks.after_result_files_started) hooks.after_result_files_started();

  // Prepared after the orbit files are started, so that a failure from here on
  // leaves every result file of the case, empty or not.
  const PreparedTables tables = prepare(model);
  const double omega = angular_speed(model.rpm);

  // The band matrices depend on the node numbering: a node far from the one it
  // is joined to widens the band of the whole model.
  const std::string memory_where = "plik " + input_path(name, ".wdy") + ": ";
  require_solution_memory(model, tables, memory_where);

  SolutionVectors& solution = solution_ahead.take();
  index_ahead.wait();
  BandSolveStatus status;
  {
    const SolveProgress progress(estimated_solve_seconds(tables.nfree, tables.mband), tables.nfree, tables.mband,
                                 stderr);
    status = solve_forced_response(model, tables, omega, solution, *storage, element_model, memory_where);
  }
  storage.reset();  // the upper factor and the row windows go before the results pass
  if (!status.solved()) {
    write_solver_failure(status, files.console, files.log);
    throw SolverFailure(solver_failure_text(status));
  }
  write_beam_theory_line(model.ityp, files.report, element_model);
  write_node_report(ResultsInput{solution.amp, omega, model.ndof, model.ntra, model.nwtra,
                                 model.nbear, model.nl},
                    solution.el, files);

  // The report and the amplitude table are complete: closing them first lets a
  // failed write (a full disk, a file size limit) stop the run before the
  // completion line claims success.
  files.report.close();
  files.amplitudes.close();
  files.log.flush();
  require_unchanged(files);

  static const std::string kCompletion =
      "***********  OBLICZENIA ZAKONCZONO POPRAWNIE ************  ";
  files.console.write_free({kCompletion});
  files.log.write_free({kCompletion});

  files.log.close();
  files.console.close();
}

int run_job_with_status(ElementModel element_model) {
  return with_exit_status("KORMAL-W", [element_model] {
    run_job(element_model);
    return kSuccess;
  });
}

}  // namespace kormal
