// kormalw-plot: pictures and a CSV table from the results of a run.
//
//   kormalw-plot         SVG files from wyn/ after kormalw (and kormalw-sweep):
//                        NAME.orbits.svg, NAME.shape.svg, and for every table of
//                        a sweep NAME.bode.nodeN.svg, NAME.polar.nodeN.svg,
//                        NAME.bode.bearingK.svg, NAME.polar.bearingK.svg
//   kormalw-plot --csv   NAME.ellipses.csv: the ellipse of every node
//
// Run in the working directory of the case. Exit status 0 success, 2 bad
// input, a missing result file or bad arguments, 3 solver failure (--csv).

#include <getopt.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "app/exit_status.h"
#include "model/read_case.h"
#include "report/solver_messages.h"
#include "model/preparation.h"
#include "model/case_files.h"
#include "textio/text_file.h"
#include "response/forced_response.h"
#include "tools/csv.h"
#include "tools/ellipse_table.h"
#include "tools/plots.h"
#include "tools/result_reading.h"
#include "tools/shaft_line.h"
#include "tools/sweep_files.h"
#include "tools/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::tools;

constexpr const char* kUsage =
    "usage: kormalw-plot [--csv]\n"
    "  without options: SVG plots from the results of kormalw (and kormalw-sweep) in wyn/\n"
    "  --csv: wyn/NAME.ellipses.csv, the vibration ellipse of every node\n";

void write_file(const std::string& path, const std::string& text) {
  TextFile::write_fresh_file(path, text);
  std::printf("kormalw-plot: %s\n", path.c_str());
}

std::string trimmed(const std::string& name) {
  const std::size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

std::vector<OrbitPoint> orbit_of(const std::string& path) {
  const auto points = read_orbit_file(path);
  if (!points) throw ResultReadError("no orbit file " + path + " (run kormalw first)");
  return *points;
}

double position_of(const std::vector<ShaftStation>& stations, int node) {
  for (const ShaftStation& s : stations) if (s.node == node) return s.z;
  return 0.0;
}

void plots(const std::string& name, const RotorModel& model) {
  const std::string case_name = trimmed(name);
  const std::string at_speed = " at " + number_shortest(model.rpm) + " rpm";

  std::vector<OrbitPanel> panels;
  for (int j = 1; j <= model.ntra; ++j) {
    const int n = model.nwtra(j);
    panels.push_back({concat({"node ", integer(n)}), orbit_of(node_orbit_path(name, n))});
  }
  for (int k = 1; k <= model.nbear; ++k) {
    panels.push_back({concat({"bearing ", integer(k), " (journal ", integer(model.nl(k, 1)), " - housing ",
                             integer(model.nl(k, 2)), ")"}),
                      orbit_of(bearing_orbit_path(name, k))});
  }
  write_file(result_path(name, ".orbits.svg"), orbits_svg(case_name + ": orbits" + at_speed, panels));

  const std::map<int, double> axes = read_report_axes(result_path(name, ".tra"));
  const std::vector<ShaftStation> stations = shaft_stations(model);
  std::vector<double> semi_major;
  for (const ShaftStation& s : stations) {
    const auto it = axes.find(s.node);
    semi_major.push_back(it == axes.end() ? 0.0 : it->second);
  }
  std::vector<ShapeMark> bearings, disks;
  for (int k = 1; k <= model.nbear; ++k) {
    bearings.push_back({concat({"B", integer(k)}), position_of(stations, model.nl(k, 1))});
  }
  for (int k = 1; k <= model.ndisk; ++k) {
    disks.push_back({concat({"D", integer(k)}), position_of(stations, model.nwd(k))});
  }
  write_file(result_path(name, ".shape.svg"),
             shape_svg(case_name + ": deflected shape" + at_speed, stations, semi_major, bearings, disks));

  // Bode and polar plots for every table a sweep left.
  const auto sweep_plots = [&](const std::string& table_path, const std::string& what, const std::string& tag) {
    const auto table = read_sweep_table(table_path);
    if (!table) return;
    write_file(result_path(name, concat({".bode.", tag, ".svg"}).c_str()),
               bode_svg(concat({case_name, ": ", what, ", Bode plot"}), *table, model.rpm));
    write_file(result_path(name, concat({".polar.", tag, ".svg"}).c_str()),
               polar_svg(concat({case_name, ": ", what, ", polar plot"}), *table, model.rpm));
  };
  for (int j = 1; j <= model.ntra; ++j) {
    const int n = model.nwtra(j);
    sweep_plots(sweep_node_path(name, n), concat({"node ", integer(n)}), concat({"node", integer(n)}));
  }
  for (int k = 1; k <= model.nbear; ++k) {
    sweep_plots(sweep_bearing_path(name, k), concat({"bearing ", integer(k), " relative to its housing"}),
                concat({"bearing", integer(k)}));
  }
}

// The case is solved again at its own speed by the routines of the batch run,
// so that the table holds the full precision of the values the report rounds.
void ellipses(const std::string& name, const RotorModel& model) {
  SolutionVectors solution(model);
  const BandSolveStatus status = solve_forced_response(model, prepare(model), solution);
  if (!status.solved()) throw SolverFailure(solver_failure_text(status));
  write_file(result_path(name, ".ellipses.csv"), ellipse_table(solution.amp, model.nnode));
}

}  // namespace

int main(int argc, char** argv) {
  static const option kOptions[] = {
      {"csv", no_argument, nullptr, 'c'},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;  // unknown options are reported below, in the program's words
  bool csv = false;
  for (;;) {
    const int c = getopt_long(argc, argv, "h", kOptions, nullptr);
    if (c == -1) break;
    if (c == 'c') {
      csv = true;
    } else if (c == 'h') {
      std::fputs(kUsage, stdout);
      return kSuccess;
    } else {
      std::fprintf(stderr, "kormalw-plot: unexpected argument '%s'\n%s", argv[optind - 1], kUsage);
      return kBadInput;
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "kormalw-plot: unexpected argument '%s'\n%s", argv[optind], kUsage);
    return kBadInput;
  }
  return with_tool_exit_status("kormalw-plot", [csv] {
    const std::string name = read_job_name();
    const RotorModel model = read_case(name);
    if (csv) {
      ellipses(name, model);
    } else {
      plots(name, model);
    }
    return static_cast<int>(kSuccess);
  });
}
