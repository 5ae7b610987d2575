// kormalw-sweep: the case of dan/aanazwa solved over a range of speeds.
//
//   kormalw-sweep --rpm FROM:TO:STEP [--min-rpm N] [--mcs N] [--trip N]
//                 [--units m|um|mil] [--pk-pk]
//   kormalw-sweep --rpm 3000,4000,6000
//   kormalw-sweep --rpm FROM:TO:STEP --jobs 4
//
// Run in the working directory of the case, as kormalw. Writes into wyn/ a
// table per listed node and per bearing and the summary of the review (see
// sweep_files.h), and the summary as text on stdout; exit status 0 success
// (whatever the verdicts), 2 bad input or arguments, 3 solver failure at one
// of the speeds.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "elements/element_model.h"
#include "app/exit_status.h"
#include "app/standard_streams.h"
#include "model/read_case.h"
#include "textio/directory_lock.h"
#include "textio/text_file.h"
#include "textio/csv.h"
#include "model/speed_coefficients.h"
#include "sweep/input_fingerprint.h"
#include "programs/options.h"
#include "sweep/peak_neighbourhood.h"
#include "programs/review_options.h"
#include "sweep/scan_progress.h"
#include "sweep/speed_list.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_files.h"
#include "sweep/sweep_review.h"
#include "sweep/stability_review.h"
#include "programs/support_warnings.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::sweep;
using namespace kormal::programs;

constexpr const char* kUsage =
    "usage: kormalw-sweep --rpm FROM:TO:STEP | --rpm RPM1,RPM2,... [--jobs N]\n"
    "                     [--min-rpm N] [--mcs N] [--trip N] [--units m|um|mil] [--pk-pk]\n"
    "                     [--model legacy|textbook]\n"
    "  solves the case named in dan/aanazwa at every speed, on N threads\n"
    "  (default: one per core; the files do not depend on N), and writes\n"
    "  wyn/NAME.sweep.nodeN.csv, wyn/NAME.sweep.bearingK.csv, wyn/NAME.sweep.summary.csv\n"
    "  and wyn/NAME.sweep.refined.csv (the response at further speeds around the peaks)\n"
    "  --min-rpm, --mcs, --trip  operating range: minimum, maximum continuous and trip\n"
    "                            speed [rpm] (default: the case's own speed)\n"
    "  --units, --pk-pk          amplitudes in metres, micrometres or mils, peak-to-peak\n"
    "                            (default: metres 0-peak)\n"
    "  --model                   the element model of shaft and disks, as for kormalw\n"
    "                            (default legacy)\n"
    "  the review also checks the stability of the rotor at each critical speed and at\n"
    "  MCS: a negative log decrement fails (no steady-state response), below 0.1 warns\n";

struct SweepOptions {
  std::string speeds;
  RangeOptions range;
  assessment::AmplitudeUnits units;
  int jobs = 1;
  ElementModel element_model = ElementModel::kLegacy;
  std::string text;  // the options as given, for the log
};

// Sweeps of this many speeds or more report their progress on stderr.
constexpr std::size_t kLongSweep = 200;

void report_progress(std::size_t done, std::size_t total, double rpm) {
  if (total < kLongSweep) return;
  report_scan_progress("kormalw-sweep", done, total, ", " + number_shortest(rpm) + " rpm");
}

// The review's further solves take longer than the grid's on a long sweep:
// say so, so that the pause after the last speed is not taken for a hang.
void report_review_start(const SweepResult& result) {
  if (result.rpm.size() < kLongSweep) return;
  std::fprintf(stderr, "kormalw-sweep: refining the peaks of %zu places\n",
               result.nodes.size() + result.bearing_rows.size());
  std::fflush(stderr);
}

// The solver's own message on one line, the speed on the next.
void write_solver_failure_lines(const SweepSolverFailure& e, TextFile& log) {
  const std::string lines[] = {
      std::string("kormalw-sweep: ") + e.what(),
      "kormalw-sweep: the band solver failed (at " + number_shortest(e.rpm()) + " rpm)"};
  for (const std::string& line : lines) {
    std::fprintf(stderr, "%s\n", line.c_str());
    log.write_line(line);
  }
  log.close();
}

void warn_tables_not_covering(const SpeedTables& tables, const std::vector<double>& speeds, TextFile& log) {
  for (const std::string& path : tables_not_covering(tables, speeds.front(), speeds.back())) {
    const std::string line = "kormalw-sweep: warning: " + path +
                             " does not cover every speed of the sweep; its end values hold beyond it";
    std::fprintf(stderr, "%s\n", line.c_str());
    log.write_line(line);
  }
}

// A rotor that is unstable, or nearly, where its response is judged: said
// on stderr and in the log as well as in the summary, which a user may not
// read to its end.
void warn_stability(const SweepReview& review, TextFile& log) {
  for (const StabilityCheck& c : review.stability) {
    if (c.verdict != Verdict::kFail && !c.warning) continue;
    const std::string line =
        concat({"kormalw-sweep: warning: ", c.verdict == Verdict::kFail ? "the rotor is unstable" : "little damping",
                " at ", c.at, " ", number_fixed(c.rpm, 1), " rpm: ", c.mode,
                c.verdict == Verdict::kFail ? ": no steady-state response" : ""});
    std::fprintf(stderr, "%s\n", line.c_str());
    log.write_line(line);
  }
}

int run(const SweepOptions& options) {
  const std::vector<double> speeds = parse_speed_list(options.speeds);
  const std::string name = read_job_name();
  const std::string fingerprint = study_fingerprint(name, options.element_model);
  const RotorModel model = read_case(name);
  const SpeedTables tables = read_speed_tables(name, model);
  const auto range = operating_range(options.range, model.rpm);

  // Not while kormalw, another sweep or the plots use wyn/.
  const DirectoryLock lock = DirectoryLock::take("wyn", sweep_log_path(name));
  require_writable_directory("wyn", sweep_log_path(name));
  TextFile log = TextFile::start_fresh(sweep_log_path(name));
  log.write_line("kormalw-sweep: inputs " + fingerprint);
  log.write_line("kormalw-sweep: options" + options.text);
  if (range) {
    log.write_line("kormalw-sweep: operating range " + number_shortest(range->min_rpm) + " " +
                   number_shortest(range->mcs_rpm) + " " + number_shortest(range->trip_rpm));
  }
  warn_support_signs("kormalw-sweep", model);
  warn_tables_not_covering(tables, speeds, log);
  SweepResult result, near;
  SweepReview review;
  try {
    SpeedSolver solver(model, tables, options.element_model, options.jobs);
    result = sweep::sweep(solver, speeds, report_progress);
    report_review_start(result);
    const long grid_solves = solver.solves();
    review = review_sweep(result, range, remembered_response(solver), options.jobs);
    log.write_line("kormalw-sweep: review of " + std::to_string(review.peaks.size()) + " peaks in " +
                   std::to_string(review.groups) + " groups (" + std::to_string(review.groups_searched_directly) +
                   " with peaks searched solve by solve): " + std::to_string(solver.solves() - grid_solves) +
                   " further solves");
    review_stability(review, model, tables, options.element_model, options.jobs);
    // The response around the peaks, for the pictures.
    const std::vector<double> around = neighbourhood_speeds(review, result.rpm);
    if (!around.empty()) near = sweep::sweep(solver, around);
  } catch (const SweepSolverFailure& e) {
    write_solver_failure_lines(e, log);
    return kSolverFailure;
  }
  write_sweep_files(name, result, review, near, options.units);
  warn_stability(review, log);
  const std::string summary = summary_text(review, options.units);
  std::fputs(summary.c_str(), stdout);
  std::fflush(stdout);

  log.write_line("kormalw-sweep: " + std::to_string(speeds.size()) + " speeds from " +
                 number_shortest(speeds.front()) + " to " + number_shortest(speeds.back()) + " rpm, " +
                 std::to_string(result.nodes.size()) + " listed nodes, " +
                 std::to_string(result.bearing_rows.size()) + " bearings: completed");
  log.close();
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  if (!prepare_standard_streams()) return kBadInput;
  SweepOptions options;
  options.jobs = default_sweep_jobs();
  std::string& speeds = options.speeds;
  std::vector<std::pair<const char*, std::string>> values;  // checked once the arguments are all read
  const auto later = [&values](const char* option) {
    return [&values, option](const char* value) { values.emplace_back(option, value); };
  };
  const programs::Option table[] = {
      {"rpm", programs::OptionValue::kRequired,
       [&speeds](const char* value) {
         if (!speeds.empty()) throw BadArgument("--rpm is given twice");
         speeds = value;
       }},
      {"jobs", programs::OptionValue::kRequired,
       [&options](const char* value) { options.jobs = programs::jobs_option(value); }},
      {"min-rpm", programs::OptionValue::kRequired, later("--min-rpm")},
      {"mcs", programs::OptionValue::kRequired, later("--mcs")},
      {"trip", programs::OptionValue::kRequired, later("--trip")},
      {"units", programs::OptionValue::kRequired, later("--units")},
      {"pk-pk", programs::OptionValue::kNone, [&options](const char*) { options.units.peak_to_peak = true; }},
      {"model", programs::OptionValue::kRequired,
       [&options](const char* value) { options.element_model = programs::element_model_option(value); }},
  };
  if (const auto status = programs::read_command_line("kormalw-sweep", kUsage, table, argc, argv)) return *status;
  if (speeds.empty()) {
    std::fprintf(stderr, "kormalw-sweep: the speeds are missing\n%s", kUsage);
    return kBadInput;
  }
  const char* option = "--rpm";
  try {
    parse_speed_list(speeds);
    for (const auto& [name, text] : values) {
      option = name;
      const std::string_view o = name;
      if (o == "--min-rpm") options.range.min_rpm = parse_speed(text);
      if (o == "--mcs") options.range.mcs_rpm = parse_speed(text);
      if (o == "--trip") options.range.trip_rpm = parse_speed(text);
      if (o == "--units") options.units.unit = parse_units_option(text);
    }
  } catch (const BadArgument& e) {
    std::fprintf(stderr, "kormalw-sweep: %s: %s\n%s", option, e.what(), kUsage);
    return kBadInput;
  }
  // What decides the results, for the log (the number of threads does not).
  options.text = " --rpm " + speeds;
  for (const auto& [name, text] : values) options.text += std::string(" ") + name + " " + text;
  if (options.units.peak_to_peak) options.text += " --pk-pk";
  if (options.element_model != ElementModel::kLegacy) options.text += " --model textbook";
  return with_tool_exit_status("kormalw-sweep", [&options] {
    try {
      return run(options);
    } catch (const BadArgument& e) {
      std::fprintf(stderr, "kormalw-sweep: %s\n%s", e.what(), kUsage);
      return static_cast<int>(kBadInput);
    }
  });
}
