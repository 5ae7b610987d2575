// kormalw-static: the rotor of the case in dan/ at rest under its own weight.
// Writes wyn/NAME.static.csv (the deflection line, slope, shear and bending
// moment at every shaft node), wyn/NAME.loads.csv (the journal loads) and
// wyn/NAME.static.svg, and prints the journal loads and the total weight.
//
// Exit status 0 success, 2 bad input or arguments, 3 a rotor that is not held
// or a result that is not finite.

#include <cstdio>
#include <string>

#include "app/exit_status.h"
#include "app/standard_streams.h"
#include "base/errors.h"
#include "model/case_files.h"
#include "model/read_case.h"
#include "statics/static_analysis.h"
#include "textio/directory_lock.h"
#include "textio/result_file.h"
#include "textio/csv.h"
#include "textio/text_file.h"
#include "plots/static_plot.h"
#include "programs/options.h"
#include "statics/static_files.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::sweep;
using namespace kormal::plots;
using namespace kormal::programs;
using namespace kormal::statics;

// The prefix of every message and the name printed by --version.
constexpr const char* kProgram = "kormalw-static";

constexpr const char* kUsage =
    "usage: kormalw-static [--model legacy|textbook] [--rigid-supports] | --help | --version\n"
    "  the rotor of the case named in dan/aanazwa at rest under its own weight (gravity\n"
    "  9.80665 m/s^2 along -y): shaft elements by their mass diameters and density, disks;\n"
    "  each bearing's oil film (kyy) in series with its foundation (fkyy), the housing's\n"
    "  weight on the foundation only; seals carry nothing\n"
    "  --model legacy|textbook  the shaft elements' stiffness (default legacy)\n"
    "  --rigid-supports         every journal held at zero deflection instead\n"
    "  writes wyn/NAME.static.csv (node, axial position, deflection, slope, shear, bending\n"
    "  moment), wyn/NAME.loads.csv (journal loads, positive upward on the journal) and\n"
    "  wyn/NAME.static.svg; prints the journal loads and the total weight\n"
    "  exit status: 0 success, 2 bad input or arguments, 3 a rotor not held or a result\n"
    "  that is not finite\n";

// The static line, the journals and the disks for the picture.
StaticLinePlot plot_of(const RotorModel& model, const StaticResult& result) {
  // One point per static station, in the order the result holds them.
  StaticLinePlot line;
  for (const StaticStation& s : result.stations) {
    line.z.push_back(s.axial_position);
    line.deflection.push_back(s.deflection);
    line.moment.push_back(s.moment);
  }
  // A bearing mark is added for every station whose node matches the journal's node. A journal
  // node with no station gets no mark, and one matching several stations gets one mark per match.
  for (const JournalLoad& l : result.loads) {
    for (const StaticStation& s : result.stations) {
      if (s.node == l.node) line.bearings.push_back({concat({"B", integer(l.bearing)}), s.axial_position});
    }
  }
  // Disks are placed the same way, numbered from 1 by their index in the model.
  for (int k = 1; k <= model.ndisk; ++k) {
    for (const StaticStation& s : result.stations) {
      if (s.node == model.nwd(k)) line.disks.push_back({concat({"D", integer(k)}), s.axial_position});
    }
  }
  return line;
}

// Filled by the take lambdas in main and handed to run once the command line is fully read.
struct Options {
  ElementModel element_model = ElementModel::kLegacy;
  bool rigid_supports = false;
};

int run(const Options& options) {
  const std::string name = read_job_name();
  const RotorModel model = read_case(name);
  const std::string table_path = result_path(name, ".static.csv");
  const std::string loads_path = result_path(name, ".loads.csv");
  const std::string picture_path = result_path(name, ".static.svg");
  // Not while kormalw or another companion uses wyn/; the results of an
  // earlier run go first, so that a failed run leaves none behind.
  const DirectoryLock lock = DirectoryLock::take("wyn", table_path);
  // Iterating over pointers lets the three paths be visited without copying the strings.
  for (const std::string* path : {&table_path, &loads_path, &picture_path}) remove_result_file(*path);

  statics::StaticOptions settings;
  settings.element_model = options.element_model;
  settings.rigid_supports = options.rigid_supports;
  statics::StaticResult result;
  // Fills result only as far as the status allows; on failure, result.problem holds the text
  // printed below.
  const statics::StaticStatus status = statics::static_analysis(model, settings, result);
  if (status != statics::StaticStatus::kOk) {
    // Only kBadModel counts as bad input (exit 2), and the hint to use --rigid-supports appears
    // only when that option was not already given. Every other failing status exits with
    // kSolverFailure.
    const bool bad_input = status == statics::StaticStatus::kBadModel;
    std::fprintf(stderr, "%s: error: case %s: %s%s\n", kProgram, job_name_shown(name).c_str(), result.problem.c_str(),
                 bad_input && !options.rigid_supports ? " (--rigid-supports holds the journals instead)" : "");
    return bad_input ? static_cast<int>(kBadInput) : static_cast<int>(kSolverFailure);
  }

  // The three files are written only after a kOk status, in the order table, loads and picture.
  TextFile::write_fresh_file(table_path, static_table(result));
  TextFile::write_fresh_file(loads_path, loads_table(result));
  const std::string title =
      concat({"Static deflection and bending moment of ", job_name_shown(name), " (",
              element_model_name(options.element_model), " element model, ",
              options.rigid_supports ? "rigid supports" : "flexible supports", ")"});
  TextFile::write_fresh_file(picture_path, static_svg(title, plot_of(model, result)));
  const std::string summary =
      static_summary(job_name_shown(name), options.element_model, options.rigid_supports, result);
  std::fputs(summary.c_str(), stdout);
  // Flushed so that the summary is out before the exit status is returned.
  std::fflush(stdout);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // A failure here exits with kBadInput before any option is read.
  if (!prepare_standard_streams()) return kBadInput;
  Options options;
  bool version = false;
  const programs::Option table[] = {
      {"model", programs::OptionValue::kRequired,
       [&options](const char* value) { options.element_model = programs::element_model_option(value); }},
      {"rigid-supports", programs::OptionValue::kNone, [&options](const char*) { options.rigid_supports = true; }},
      {"version", programs::OptionValue::kNone, [&version](const char*) { version = true; }},
  };
  // Returns an exit status for --help or a bad argument; nothing means go on.
  if (const auto status = programs::read_command_line(kProgram, kUsage, table, argc, argv)) return *status;
  // Checked only after the whole command line has been read, so a bad option still fails even with
  // --version, and --help wins over it.
  if (version) {
    std::printf("%s %s\n", kProgram, KORMAL_VERSION);
    return kSuccess;
  }
  // The lambda captures options by reference and is called within this statement, while options is
  // still alive.
  return with_tool_exit_status(kProgram, [&options] { return run(options); });
}
