// kormalw-modal: the modes of the case of dan/aanazwa, their Campbell diagram
// and critical speeds, the undamped critical speed map and the stability
// against cross-coupled stiffness.
//
//   kormalw-modal [--rpm FROM:TO:STEP | --rpm A,B,...] [--modes N] ...
//
// Run in the working directory of the case, as kormalw. Exit status 0
// success, 2 bad input or arguments, 3 solver failure.


#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/exit_status.h"
#include "app/standard_streams.h"
#include "base/constants.h"
#include "base/errors.h"
#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "modal/stability.h"
#include "modal/ucs_map.h"
#include "modal/ucs_whirl.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "textio/directory_lock.h"
#include "textio/text_file.h"
#include "textio/csv.h"
#include "modal/modal_analysis.h"
#include "modal/modal_files.h"
#include "programs/modal_options.h"
#include "programs/support_warnings.h"
#include "sweep/stability_review.h"
#include "plots/modal_plots.h"
#include "sweep/scan_progress.h"
#include "model/shaft_line.h"
#include "sweep/speed_list.h"
#include "sweep/speed_sweep.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::modal;
using namespace kormal::sweep;
using namespace kormal::plots;
using namespace kormal::programs;

constexpr const char* kProgram = "kormalw-modal";

// Scans of this many speeds or more report their progress on stderr.
constexpr std::size_t kLongScan = 20;

// Passed to analyse_modes as its progress callback. Scans of fewer than kLongScan speeds stay
// silent.
void report_progress(std::size_t done, std::size_t total) {
  if (total < kLongScan) return;
  report_scan_progress(kProgram, done, total, "");
}

// Returns -1 for a node that is not a station. Callers skip negative results, so only nodes on the
// shaft line get marks.
double z_of(const std::vector<ShaftStation>& stations, int node) {
  for (const ShaftStation& s : stations) {
    if (s.node == node) return s.z;
  }
  return -1.0;
}

// Builds one curve per mode from the real parts of its x and y deflections at each station, in
// station order. The caption's frequency in Hz is the frequency divided by 2π, so 314.16 rad/s
// gives 50.000 Hz. Only elastic modes get a log decrement in the caption.
std::vector<ShapeCurve> shape_curves(const std::vector<modal::Mode>& modes, const modal::ReducedRotor& rotor,
                                     const std::vector<ShaftStation>& stations) {
  std::vector<ShapeCurve> out;
  for (std::size_t j = 0; j < modes.size(); ++j) {
    const modal::Mode& m = modes[j];
    ShapeCurve c;
    c.caption = concat({"mode ", integer(static_cast<long long>(j) + 1), ": ",
                        number_fixed(m.frequency / (2.0 * kPi), 3), " Hz, ", modal::kind_text(m)});
    if (modal::is_elastic(m)) c.caption += concat({", log dec ", number_fixed(m.log_dec, 4)});
    for (const ShaftStation& s : stations) {
      const NodeDeflection d = node_deflection(m, rotor, s.node);
      c.x.push_back(d.x.real());
      c.y.push_back(d.y.real());
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Only the first speed's modes are drawn. Bearings are marked at their node nl(k,1) as B1, B2, and
// so on, and disks at nwd(k) as D1, D2, and so on.
void write_shapes(const std::string& name, const RotorModel& model, const modal::ReducedRotor& rotor,
                  const modal::SpeedModes& first) {
  const std::vector<ShaftStation> stations = shaft_stations(model);
  TextFile::write_fresh_file(modal_path(name, ".shapes.csv"), shapes_table(first.result.modes, rotor, stations));
  std::vector<ShapeMark> bearings, disks;
  for (int k = 1; k <= model.nbear; ++k) {
    const double z = z_of(stations, model.nl(k, 1));
    if (z >= 0.0) bearings.push_back({concat({"B", integer(k)}), z});
  }
  for (int k = 1; k <= model.ndisk; ++k) {
    const double z = z_of(stations, model.nwd(k));
    if (z >= 0.0) disks.push_back({concat({"D", integer(k)}), z});
  }
  TextFile::write_fresh_file(modal_path(name, ".shapes.svg"),
             mode_shapes_svg(concat({"Mode shapes at ", number_shortest(first.rpm), " rpm"}), stations,
                             shape_curves(first.result.modes, rotor, stations), bearings, disks));
}

// Writes the map and its picture; returns how many critical speeds the map lists.
std::size_t write_ucs(const std::string& name, const RotorModel& model, const UcsRange& range,
               const modal::ModalSettings& settings, int jobs, ElementModel element_model, bool backward,
               const SpeedTables& speed_tables) {
  // Four critical speeds of each whirl drawn; the lowest eight roots hold them
  // unless most of the low ones whirl the other way.
  constexpr int kPerWhirl = 4;
  // Asks for 2*kPerWhirl = 8 roots at each of range.points stiffnesses, spaced logarithmically
  // from kmin to kmax.
  const std::vector<modal::UcsPoint> map =
      modal::ucs_map(model, modal::log_spaced(range.kmin, range.kmax, range.points), 2 * kPerWhirl, settings,
                     jobs, element_model);
  // Keeps kPerWhirl critical speeds per whirl. When backward is false, the drawing takes the
  // forward-whirl title.
  const std::vector<modal::UcsCritical> criticals =
      modal::ucs_criticals(map, modal::ucs_whirls(model, map, settings, jobs, element_model), kPerWhirl, backward);
  TextFile::write_fresh_file(modal_path(name, ".ucs.csv"), ucs_table(criticals));
  // The program's sign: a restraining oil film has negative direct coefficients.
  std::vector<StiffnessMark> actual;
  // Marks each bearing's actual x and y stiffness with the sign reversed, so kxx = -2e8 is drawn
  // at 2e8 N/m.
  for (int k = 1; k <= model.nbear; ++k) {
    actual.push_back({concat({"bearing ", integer(k), " x"}), -model.kxx(k)});
    actual.push_back({concat({"bearing ", integer(k), " y"}), -model.kyy(k)});
  }
  std::vector<StiffnessCurve> against_speed;
  if (speed_tables.films) {
    const CoefficientTable& table = *speed_tables.films;
    for (int k = 1; k <= table.items; ++k) {
      StiffnessCurve x{concat({"bearing ", integer(k), " x"}), {}, table.rpm};
      StiffnessCurve y{concat({"bearing ", integer(k), " y"}), {}, table.rpm};
      for (std::size_t s = 0; s < table.rpm.size(); ++s) {
        // Each speed holds items blocks of eight values. With items = 2, speed s = 1 and bearing k
        // = 2, the block starts at (1*2+1)*8 = 24; kxx is at offset 0 and kyy at offset 3.
        const std::size_t at = (s * static_cast<std::size_t>(table.items) + static_cast<std::size_t>(k - 1)) * 8;
        x.stiffness.push_back(-table.values[at]);      // kxx
        y.stiffness.push_back(-table.values[at + 3]);  // kyy
      }
      against_speed.push_back(std::move(x));
      against_speed.push_back(std::move(y));
    }
  }
  TextFile::write_fresh_file(
      modal_path(name, ".ucs.svg"),
      ucs_svg(backward ? "Undamped critical speed map" : "Undamped critical speed map (forward whirl)", criticals,
              actual, against_speed));
  // The count goes into the summary line printed by run.
  return criticals.size();
}

// The arguments that depend on the model, checked before any work: the node
// of --stability, and bearings for --ucs to vary.
void check_model_arguments(const ModalOptions& options, const RotorModel& model, const modal::ReducedRotor& rotor) {
  if (options.stability_node) {
    const int node = *options.stability_node;
    // Degrees of freedom 4n-3 and 4n-1 are checked as the node's x and y deflections, and a
    // negative index means the degree is not free. binary_search relies on shaft_nodes being
    // sorted.
    if (rotor.index(4 * node - 3) < 0 || rotor.index(4 * node - 1) < 0 ||
        !std::binary_search(rotor.shaft_nodes.begin(), rotor.shaft_nodes.end(), node)) {
      throw BadArgument(
          concat({"--stability: node ", integer(node), " is not a shaft node with free x and y deflections"}));
    }
  }
  // Rejected before the map is computed, since the map varies only the bearings' stiffness.
  if (options.ucs && model.nbear == 0) {
    throw BadArgument("--ucs: the model has no bearings: the critical speed map varies the stiffness of the "
                      "bearings' oil films, and without them it is flat");
  }
}

// Every mode of the scan that grows: a line each on stderr (the first
// kListedUnstable of them), since a rotor unstable at a speed has no steady
// running there.
void warn_unstable_modes(const std::vector<modal::SpeedModes>& scan, const std::string& name) {
  constexpr int kListedUnstable = 20;
  int found = 0;
  for (const modal::SpeedModes& s : scan) {
    for (std::size_t j = 0; j < s.result.modes.size(); ++j) {
      const modal::Mode& m = s.result.modes[j];
      // Rigid-body modes are never reported. Because of the negation, a NaN log decrement is
      // skipped as well as every mode not clearly below zero.
      if (m.kind == modal::ModeKind::kRigidBody || !(m.log_dec < -kLogDecRounding)) continue;
      // Counting goes on past the limit so the remainder can be reported at the end.
      if (++found > kListedUnstable) continue;
      // An overdamped mode has no frequency to show, so its growth rate (the real part of lambda)
      // is shown instead.
      const std::string what =
          m.kind == modal::ModeKind::kOverdamped
              ? concat({"overdamped, growing at ", number_scientific(m.lambda.real(), 3), " 1/s"})
              : concat({number_fixed(m.frequency / (2.0 * kPi), 3), " Hz, ", modal::kind_text(m),
                        ", log decrement ", number_fixed(m.log_dec, 4)});
      std::fprintf(stderr, "%s: warning: mode %zu at %s rpm is unstable (%s): the rotor has no steady running there\n",
                   kProgram, j + 1, number_shortest(s.rpm).c_str(), what.c_str());
    }
  }
  if (found > kListedUnstable) {
    std::fprintf(stderr, "%s: warning: and %d more unstable modes (log_dec below 0 in %s)\n", kProgram,
                 found - kListedUnstable, modal_path(name, ".modes.csv").c_str());
  }
}

void write_stability(const std::string& name, const modal::ReducedRotor& rotor, int node, double omega,
                     double rpm, const modal::ModalSettings& settings, int jobs) {
  // The scan covers 21 values of cross-coupled stiffness Q.
  constexpr int kPoints = 21;
  const modal::StabilityScan scan = modal::stability_scan(rotor, node, omega, settings, kPoints, jobs);
  TextFile::write_fresh_file(modal_path(name, ".stability.csv"), stability_table(scan));
  // There are three outcomes. Q0 = 0 means the mode is already unstable at Q = 0, whose log
  // decrement is the first point's. A positive Q0 is the margin. No Q0 means the modes stayed
  // stable up to the last Q scanned.
  if (scan.q0 && *scan.q0 == 0.0) {
    const double least = scan.points.empty() ? 0.0 : scan.points.front().log_dec;
    std::printf("%s: Q0 = 0 N/m at node %d: the least damped forward mode at %s rpm is unstable without any "
                "cross coupling (log decrement %s at Q = 0): there is no margin to scan\n",
                kProgram, node, number_shortest(rpm).c_str(), number_fixed(least, 4).c_str());
  } else if (scan.q0) {
    std::printf("%s: cross-coupled stiffness at node %d for zero log decrement of the least damped forward mode "
                "at %s rpm: Q0 = %s N/m\n",
                kProgram, node, number_shortest(rpm).c_str(), number_scientific(*scan.q0, 6).c_str());
  } else {
    std::printf("%s: the forward modes at %s rpm stay stable up to Q = %s N/m at node %d\n", kProgram,
                number_shortest(rpm).c_str(),
                number_scientific(scan.points.empty() ? 0.0 : scan.points.back().q, 6).c_str(), node);
  }
}

// Tables of support coefficients hold their end values beyond their speeds.
void warn_tables_not_covering(const SpeedTables& tables, const std::vector<double>& speeds,
                              std::optional<double> stability_rpm) {
  // speeds must not be empty. When no --rpm is given, run passes the case's rpm.
  double lo = *std::min_element(speeds.begin(), speeds.end());
  double hi = *std::max_element(speeds.begin(), speeds.end());
  // The stability scan runs at the case's rpm, so that speed widens the range to be checked.
  if (stability_rpm) {
    lo = std::min(lo, *stability_rpm);
    hi = std::max(hi, *stability_rpm);
  }
  for (const std::string& path : tables_not_covering(tables, lo, hi)) {
    std::fprintf(stderr, "%s: warning: %s does not cover every speed of the analysis; its end values hold beyond it\n",
                 kProgram, path.c_str());
  }
}

int run(const ModalOptions& options) {
  const std::string name = read_job_name();
  const RotorModel model = read_case(name);
  // Without --rpm, the single speed is the case's running speed.
  const std::vector<double> speeds =
      options.speeds.empty() ? std::vector<double>{model.rpm} : parse_speed_list(options.speeds);
  const int jobs = options.jobs > 0 ? options.jobs : default_sweep_jobs();
  modal::ModalSettings settings;
  settings.solver = options.solver;
  settings.count = options.modes;
  // Converted from Hz to rad/s, e.g. 100 Hz gives 628.3 rad/s.
  settings.max_frequency = options.max_frequency_hz * 2.0 * kPi;

  // Not while kormalw, a sweep or the plots use wyn/.
  const DirectoryLock lock = DirectoryLock::take("wyn", modal_path(name, ".modes.csv"));
  require_writable_directory("wyn", modal_path(name, ".modes.csv"));
  const SpeedTables speed_tables = read_speed_tables(name, model);
  // Builds a reduced rotor only to validate the model-dependent options before the long analysis
  // starts.
  check_model_arguments(options, model, modal::reduce_rotor(model, prepare(model), options.element_model, speed_tables));
  warn_support_signs(kProgram, model);
  check_support_precision(kProgram, model, speed_tables);
  // The case's rpm joins the coverage check only when --stability is given.
  warn_tables_not_covering(speed_tables, speeds, options.stability_node ? std::optional<double>(model.rpm) : std::nullopt);
  const ModalAnalysis analysis =
      analyse_modes(model, speeds, settings, jobs, options.element_model, report_progress, speed_tables);
  const modal::ReducedRotor& rotor = analysis.rotor;
  const std::vector<modal::SpeedModes>& scan = analysis.scan;
  const std::vector<modal::CriticalSpeed>& critical = analysis.critical;

  TextFile::write_fresh_file(modal_path(name, ".modes.csv"), modes_table(scan));
  warn_unstable_modes(scan, name);
  TextFile::write_fresh_file(modal_path(name, ".critical.csv"), critical_table(critical));
  CampbellView view;
  view.cpm = options.cpm;
  // An operating range is drawn only if at least one of its three speeds was given.
  const bool range_given = options.range.min_rpm || options.range.mcs_rpm || options.range.trip_rpm;
  if (range_given) view.range = operating_range(options.range, model.rpm);
  TextFile::write_fresh_file(modal_path(name, ".campbell.svg"),
                             campbell_svg("Campbell diagram", scan, critical, view));
  write_shapes(name, model, rotor, scan.front());
  std::size_t map_rows = 0;
  if (options.ucs) {
    map_rows = write_ucs(name, model, *options.ucs, settings, jobs, options.element_model, options.backward, speed_tables);
  }
  if (options.stability_node) {
    // The stability scan uses the case's running speed, not the --rpm list.
    write_stability(name, rotor, *options.stability_node, angular_speed(model.rpm), model.rpm, settings, jobs);
  }

  // The Campbell diagram's critical speeds are crossings between speeds: one
  // speed has none to find, which the summary says instead of a bare 0.
  const std::string crossings = scan.size() > 1
                                    ? concat({integer(static_cast<long long>(critical.size())), " critical speeds"})
                                    : std::string("critical speeds need several speeds (--rpm FROM:TO:STEP)");
  // Whether the solver was dense or Arnoldi, and how many infinite eigenvalues were dropped, are
  // taken from the first speed's result.
  std::printf("%s: %zu %s, %d free degrees of freedom, %s solver, %d eigenvalues at infinity "
              "(degrees of freedom without mass) left out, %s\n",
              kProgram, scan.size(), scan.size() == 1 ? "speed" : "speeds", rotor.size(),
              scan.front().result.dense ? "dense" : "Arnoldi", scan.front().result.infinite, crossings.c_str());
  if (options.ucs) {
    std::printf("%s: undamped critical speed map, %d support stiffnesses from %s to %s N/m: %zu critical speeds "
                "in %s\n",
                kProgram, options.ucs->points, number_scientific(options.ucs->kmin, 3).c_str(),
                number_scientific(options.ucs->kmax, 3).c_str(), map_rows, modal_path(name, ".ucs.csv").c_str());
  }
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Fails with kBadInput before any argument is read.
  if (!prepare_standard_streams()) return kBadInput;
  ModalOptions options;
  try {
    // Argument errors are reported with the usage text and kBadInput, before the case is read.
    options = parse_modal_options(argc, argv);
  } catch (const BadArgument& e) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, e.what(), kModalUsage);
    return kBadInput;
  }
  if (options.help) {
    std::fputs(kModalUsage, stdout);
    return kSuccess;
  }
  // A BadArgument thrown during the run, for example by check_model_arguments, also prints the
  // usage. Other exceptions are left to with_tool_exit_status to turn into a status.
  return with_tool_exit_status(kProgram, [&options] {
    try {
      return run(options);
    } catch (const BadArgument& e) {
      std::fprintf(stderr, "%s: %s\n%s", kProgram, e.what(), kModalUsage);
      return static_cast<int>(kBadInput);
    }
  });
}
