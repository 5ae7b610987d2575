// kormalw-plot: pictures and a CSV table from the results of a run.
//
//   kormalw-plot         SVG files from wyn/ after kormalw (and kormalw-sweep):
//                        NAME.orbits.svg, NAME.shape.svg, and for every table of
//                        a sweep NAME.bode.nodeN.svg, NAME.polar.nodeN.svg,
//                        NAME.bode.bearingK.svg, NAME.polar.bearingK.svg
//   kormalw-plot --csv   NAME.ellipses.csv: the ellipse of every node
//   --units m|um|mil, --pk-pk: the units of amplitudes in pictures and table
//
// Run in the working directory of the case. Results that do not match the
// input files in dan/ now are refused: a report whose semi-major axes differ
// from those of the case solved again, and sweep tables whose log lacks the
// completion line or holds the fingerprint of other inputs. Exit status 0
// success, 2 bad input, a missing or stale result file or bad arguments,
// 3 solver failure.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "elements/element_model.h"
#include "app/exit_status.h"
#include "app/standard_streams.h"
#include "model/read_case.h"
#include "report/solver_messages.h"
#include "model/preparation.h"
#include "model/case_files.h"
#include "textio/directory_lock.h"
#include "textio/text_file.h"
#include "response/forced_response_pipeline.h"
#include "textio/csv.h"
#include "plots/deflected_shape.h"
#include "sweep/ellipse_table.h"
#include "sweep/finite_values.h"
#include "plots/model_picture.h"
#include "plots/plots.h"
#include "sweep/result_reading.h"
#include "model/shaft_line.h"
#include "sweep/input_fingerprint.h"
#include "programs/options.h"
#include "sweep/peak_neighbourhood.h"
#include "programs/review_options.h"
#include "sweep/speed_list.h"
#include "sweep/sweep_files.h"
#include "sweep/sweep_record.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::sweep;
using namespace kormal::plots;
using namespace kormal::programs;

constexpr const char* kUsage =
    "usage: kormalw-plot [--csv | --model] [--units m|um|mil] [--pk-pk] [--log | --linear]\n"
    "                    [--model legacy|textbook]\n"
    "  without options: SVG plots from the results of kormalw (and kormalw-sweep) in wyn/\n"
    "  --csv: wyn/NAME.ellipses.csv, the vibration ellipse of every node\n"
    "  --units, --pk-pk: amplitudes in metres, micrometres or mils, peak-to-peak\n"
    "                    (default: metres 0-peak)\n"
    "  --log, --linear: the amplitude axis of the Bode plots (default: logarithmic when the\n"
    "                   peaks' heights span more than a decade, so that every peak shows)\n"
    "  --model (no value): wyn/NAME.model.svg, a picture of the model; needs no results\n"
    "  --model legacy|textbook, --model=NAME: the element model of the run the plots show,\n"
    "                    as for kormalw (default legacy)\n";

void write_file(const std::string& path, const std::string& text) {
  TextFile::write_fresh_file(path, text);
  std::printf("kormalw-plot: %s\n", path.c_str());
}

// The note on a plot (and on stderr) for values left out of it.
std::string left_out_note(const std::string& path, std::size_t count, const char* what) {
  if (count == 0) return std::string();
  const std::string note = concat({integer(static_cast<int>(count)), " ", what, " not finite or too large to draw, left out"});
  std::fprintf(stderr, "kormalw-plot: %s: %s\n", path.c_str(), note.c_str());
  return " (" + note + ")";
}

// An orbit panel: the points of the orbit file, those with a value that is not
// finite (an overflowed response) left out and counted in the title.
OrbitPanel orbit_panel_of(const std::string& title, const std::string& path) {
  auto points = read_orbit_result(path);
  if (!points) throw ResultReadError("no orbit file " + path + " (run kormalw first)");
  const std::size_t dropped = drop_non_finite(*points);
  return {title + left_out_note(path, dropped, dropped == 1 ? "point" : "points"), std::move(*points)};
}

double position_of(const std::vector<ShaftStation>& stations, int node) {
  for (const ShaftStation& s : stations) if (s.node == node) return s.z;
  return 0.0;
}

// The case solved again at its own speed.
SolutionVectors solved_case(const RotorModel& model, ElementModel element_model) {
  SolutionVectors solution(model);
  const BandSolveStatus status = solve_forced_response(model, prepare(model), angular_speed(model.rpm), solution, element_model);
  if (!status.solved()) throw SolverFailure(solver_failure_text(status));
  return solution;
}

// Half a unit in the last of the 4 digits of the report's E10.4 field.
double half_last_digit(double printed) {
  if (printed == 0.0) return 0.0;
  return 0.5e-4 * std::pow(10.0, std::floor(std::log10(std::fabs(printed))) + 1.0) * (1.0 + 1e-9);
}

// Refuses a report whose semi-major axes are not those of the case solved again.
void require_fresh_run(const std::string& report, const std::map<int, double>& axes,
                       const SolutionVectors& solution, const RotorModel& model) {
  for (const auto& [node, printed] : axes) {
    const double now = node <= model.nnode ? ellipse(node_orbit_coefficients(solution.amp, node)).ael : 0.0;
    // A response that overflowed prints as NaN or an infinity both times.
    if (!std::isfinite(printed) && !std::isfinite(now)) continue;
    if (!(std::fabs(now - printed) <= half_last_digit(printed) + 1e-300)) {
      throw ResultReadError(report + ": the report does not match the input files in dan/ (node " +
                            integer(node) + ": AEL " + number_scientific(printed, 4) + " in the report, " +
                            number_scientific(now, 4) + " from the inputs); run kormalw again");
    }
  }
}

ShapeMark mark_at(const std::vector<ShaftStation>& stations, const char* letter, int k, int node) {
  return {concat({letter, integer(k)}), position_of(stations, node)};
}

void draw_plots(const std::string& name, const RotorModel& model, const assessment::AmplitudeUnits& units,
           AmplitudeScale scale, ElementModel element_model) {
  const std::string case_name = job_name_shown(name);
  const std::string at_speed = " at " + number_shortest(model.rpm) + " rpm";

  std::vector<OrbitPanel> panels;
  for (int j = 1; j <= model.ntra; ++j) {
    const int n = model.nwtra(j);
    panels.push_back(orbit_panel_of(concat({"node ", integer(n)}), node_orbit_path(name, n)));
  }
  for (int k = 1; k <= model.nbear; ++k) {
    panels.push_back(orbit_panel_of(concat({"bearing ", integer(k), " (journal ", integer(model.nl(k, 1)),
                                            " - housing ", integer(model.nl(k, 2)), ")"}),
                                    bearing_orbit_path(name, k)));
  }
  const std::string report = result_path(name, ".tra");
  const std::map<int, double> axes = read_report_axes(report, model.nnode);
  const SolutionVectors solution = solved_case(model, element_model);
  require_fresh_run(report, axes, solution, model);

  // Every sweep table is checked before any file is written.
  std::vector<std::pair<std::string, std::string>> tables;  // path, place
  for (int j = 1; j <= model.ntra; ++j) {
    tables.emplace_back(sweep_node_path(name, model.nwtra(j)), concat({"node ", integer(model.nwtra(j))}));
  }
  for (int k = 1; k <= model.nbear; ++k) tables.emplace_back(sweep_bearing_path(name, k), concat({"bearing ", integer(k)}));
  std::vector<std::pair<std::string, SweepTable>> found;
  for (const auto& [path, place] : tables) {
    if (auto table = read_sweep_table(path)) found.emplace_back(place, std::move(*table));
  }
  std::optional<SweepRecord> record;
  std::map<std::string, SweepTable> near;
  if (!found.empty()) {
    require_fresh_sweep(sweep_log_path(name), study_fingerprint(name, element_model));
    record = read_sweep_record(sweep_log_path(name));
    near = read_refined_tables(sweep_refined_path(name));
  }

  write_file(result_path(name, ".orbits.svg"), orbits_svg(case_name + ": orbits" + at_speed, panels, units));

  // Nodes whose response is not finite are left out of the shape; the marks
  // keep their places along the whole shaft.
  const std::vector<ShaftStation> shaft = shaft_stations(model);
  std::vector<ShaftStation> stations;
  std::vector<OrbitCoefficients> k;
  std::vector<double> semi_major;
  std::size_t shape_dropped = 0;
  for (const ShaftStation& s : shaft) {
    const OrbitCoefficients c = node_orbit_coefficients(solution.amp, s.node);
    const double a = is_fixed_node(c) ? 0.0 : sweep_ellipse(c).ael;
    if (!drawable(a) || !drawable(c.a) || !drawable(c.b) || !drawable(c.c) || !drawable(c.d)) {
      ++shape_dropped;
      continue;
    }
    stations.push_back(s);
    k.push_back(c);
    semi_major.push_back(a);
  }
  ShapeMarks marks;
  for (int b = 1; b <= model.nbear; ++b) marks.bearings.push_back(mark_at(shaft, "B", b, model.nl(b, 1)));
  for (int d = 1; d <= model.ndisk; ++d) marks.disks.push_back(mark_at(shaft, "D", d, model.nwd(d)));
  for (int s = 1; s <= model.nseal; ++s) marks.seals.push_back(mark_at(shaft, "S", s, model.nu(s, 1)));
  for (int u = 1; u <= model.nunb; ++u) marks.unbalances.push_back(mark_at(shaft, "U", u, model.now(u)));
  write_file(result_path(name, ".shape.svg"),
             shape_svg(case_name + ": deflected shape" + at_speed + left_out_note("deflected shape", shape_dropped, "nodes"),
                       stations, deflection_at_largest(k, semi_major), semi_major, marks, units));

  // Bode and polar plots for every table a sweep left.
  const std::vector<SummaryPeak> summary = read_summary_peaks(sweep_summary_path(name));
  for (auto& [place, table] : found) {
    SweepMarks sweep_marks;
    sweep_marks.operating_rpm = model.rpm;
    sweep_marks.scale = scale;
    if (record) sweep_marks.range = record->range;
    for (const SummaryPeak& p : summary) if (p.place == place) sweep_marks.peaks.push_back(p);
    const bool bearing = place.rfind("bearing", 0) == 0;
    const std::string what = bearing ? place + " relative to its housing" : place;
    std::string tag = place;
    tag.erase(std::remove(tag.begin(), tag.end(), ' '), tag.end());
    std::size_t dropped = drop_non_finite(table);
    thin_for_picture(table);
    // The curves pass through the speeds solved around the peaks too.
    if (const auto n = near.find(place); n != near.end()) {
      SweepTable around = n->second;
      dropped += drop_non_finite(around);
      thin_for_picture(around);
      table = merged_by_speed(table, around);
    }
    const std::string note = left_out_note(concat({"sweep table of ", place}), dropped, dropped == 1 ? "speed" : "speeds");
    write_file(result_path(name, concat({".bode.", tag, ".svg"}).c_str()),
               bode_svg(concat({case_name, ": ", what, ", Bode plot", note}), table, sweep_marks, units));
    write_file(result_path(name, concat({".polar.", tag, ".svg"}).c_str()),
               polar_svg(concat({case_name, ": ", what, ", polar plot", note}), table, sweep_marks, units));
  }
}

// The case is solved again at its own speed by the routines of the batch run,
// so that the table holds the full precision of the values the report rounds.
void ellipses(const std::string& name, const RotorModel& model, const assessment::AmplitudeUnits& units,
              ElementModel element_model) {
  write_file(result_path(name, ".ellipses.csv"),
             ellipse_table(solved_case(model, element_model).amp, model.nnode, units));
}

}  // namespace

int main(int argc, char** argv) {
  if (!prepare_standard_streams()) return kBadInput;
  bool csv = false;
  assessment::AmplitudeUnits units;
  AmplitudeScale scale = AmplitudeScale::kAutomatic;
  ElementModel element_model = ElementModel::kLegacy;
  bool picture = false;
  const programs::Option table[] = {
      {"csv", programs::OptionValue::kNone, [&csv](const char*) { csv = true; }},
      {"units", programs::OptionValue::kRequired,
       [&units](const char* value) {
         try {
           units.unit = parse_units_option(value);
         } catch (const BadArgument& e) {
           throw BadArgument(std::string("--units: ") + e.what());
         }
       }},
      {"pk-pk", programs::OptionValue::kNone, [&units](const char*) { units.peak_to_peak = true; }},
      {"log", programs::OptionValue::kNone, [&scale](const char*) { scale = AmplitudeScale::kLogarithmic; }},
      {"linear", programs::OptionValue::kNone, [&scale](const char*) { scale = AmplitudeScale::kLinear; }},
      // --model alone draws the model; --model NAME or --model=NAME names the
      // element model, the same option as in every program of the family.
      {"model", programs::OptionValue::kOptional,
       [&picture, &element_model](const char* value) {
         if (value == nullptr) {
           picture = true;
         } else {
           element_model = programs::element_model_option(value);
         }
       }},
  };
  if (const auto status = programs::read_command_line("kormalw-plot", kUsage, table, argc, argv)) return *status;
  if (csv && picture) {
    std::fprintf(stderr, "kormalw-plot: --csv and --model (the picture) are two runs\n%s", kUsage);
    return kBadInput;
  }
  return with_tool_exit_status("kormalw-plot", [csv, picture, units, scale, element_model] {
    const std::string name = read_job_name();
    const RotorModel model = read_case(name);
    // Not while kormalw or a sweep writes into wyn/.
    const DirectoryLock lock = DirectoryLock::take(
        "wyn", result_path(name, picture ? ".model.svg" : csv ? ".ellipses.csv" : ".orbits.svg"));
    if (picture) {
      write_file(result_path(name, ".model.svg"), model_picture_svg(model, job_name_shown(name)));
    } else if (csv) {
      ellipses(name, model, units, element_model);
    } else {
      require_completed_run(result_path(name, ".sld"));
      draw_plots(name, model, units, scale, element_model);
    }
    return static_cast<int>(kSuccess);
  });
}
