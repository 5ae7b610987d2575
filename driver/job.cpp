#include "driver/job.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "driver/errors.h"
#include "driver/fatal_stop.h"
#include "driver/input_file.h"
#include "driver/layout.h"
#include "driver/model.h"
#include "driver/model_input.h"
#include "driver/preparation.h"
#include "driver/result_files.h"
#include "solution/dwwir.h"

namespace kormal {
namespace {

constexpr const char* kJobFile = "dan/aanazwa";
constexpr std::size_t kJobNameLength = 8;

}  // namespace

std::string read_job_name() {
  InputFile job(kJobFile);
  for (int i = 0; i < 9; ++i) job.skip_line();
  std::string name = job.read_text(kJobNameLength);
  // A control character (a NUL above all, which would cut the file name short)
  // cannot stand in a file name typed by a user.
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      throw InputError(job.where() + "nazwa zadania zawiera znak sterujacy (kod " +
                       std::to_string(u) + ")");
    }
  }
  // The name becomes part of every file name: it must not lead out of dan/ and wyn/.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos) {
    throw InputError(job.where() + "nazwa zadania \"" + name +
                     "\" nie moze zawierac znakow /, \\ ani ..");
  }
  return name;
}

namespace {

CaseInputFiles open_inputs(const std::string& name) {
  return CaseInputFiles{InputFile(input_path(name, ".wdy")), InputFile(input_path(name, ".gab")),
                        InputFile(input_path(name, ".gaf")), InputFile(input_path(name, ".gau")),
                        InputFile(input_path(name, ".dst"))};
}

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

// Orbit files are started fresh here and left closed: the results pass opens,
// writes and closes them one at a time.
void start_orbit_file(const std::string& path) { TextFile::start_fresh(path).close(); }

}  // namespace

RotorModel read_case(const std::string& job_name) {
  CaseInputFiles inputs = open_inputs(job_name);
  RotorModel model;
  read_node_count(inputs.dst, model);
  read_counts(inputs.wdy, model);
  model.allocate();
  read_rest_of_input(inputs, model);
  return model;
}

void run_job() {
  ResultFiles files;
  files.console = TextFile::console();
  files.job_name = read_job_name();
  const std::string& name = files.job_name;

  CaseInputFiles inputs = open_inputs(name);

  files.report = TextFile::start_fresh(result_path(name, ".tra"));
  files.log = TextFile::start_fresh(result_path(name, ".sld"));
  files.amplitudes = TextFile::start_fresh(result_path(name, ".amp"));

  RotorModel model;
  read_node_count(inputs.dst, model);

  write_banner(files.console);
  files.console.flush();
  write_banner(files.log);

  read_counts(inputs.wdy, model);
  model.allocate();

  write_report_header(files.report, name);

  read_rest_of_input(inputs, model);

  PreparedTables tables;
  tables.omega = angular_speed(model.rpm);

  for (int i = 1; i <= model.nbear; ++i) {
    files.bearing_orbit_paths.push_back(bearing_orbit_path(name, i));
    start_orbit_file(files.bearing_orbit_paths.back());
  }
  for (int j = 1; j <= model.ntra; ++j) {
    files.node_orbit_paths.push_back(node_orbit_path(name, model.nwtra(j)));
    start_orbit_file(files.node_orbit_paths.back());
  }

  tables.nok = fixed_degrees_of_freedom(model);
  tables.nfix = tables.nok.size();
  tables.nfree = model.ndof - tables.nfix;
  tables.mband = band_width(model);

  // The band matrices depend on the node numbering: a node far from the one it
  // is joined to widens the band of the whole model.
  require_solution_memory(model, tables, "plik " + input_path(name, ".wdy") + ": ");

  SolutionVectors solution(model);
  dwwir(model, tables, solution, files);

  // The report and the amplitude table are complete: closing them first lets a
  // failed write (a full disk, a file size limit) stop the run before the
  // completion line claims success.
  files.report.close();
  files.amplitudes.close();

  static const std::string kCompletion =
      "***********  OBLICZENIA ZAKONCZONO POPRAWNIE ************  ";
  files.console.write_free({kCompletion});
  files.log.write_free({kCompletion});

  files.log.close();
  files.console.close();
}

int run_job_with_status() {
  return with_exit_status("KORMAL-W", [] {
    run_job();
    return kSuccess;
  });
}

}  // namespace kormal
