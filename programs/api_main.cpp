// kormalw-api: the lateral review of the case of dan/aanazwa against API 617
// and API 684, with the machine data of dan/NAME.api.
//
//   kormalw-api [--model legacy|textbook] [--no-scc-cap] [--jobs N] [--pdf]
//
// Writes wyn/NAME.api.json and wyn/NAME.api.html (and wyn/NAME.api.pdf with
// --pdf). Exit status 0 when the review passes, 1 when a check fails or the
// stability needs a level II analysis, 2 bad input, 3 solver failure.

#include <cstdio>
#include <string>

#include "api/bearing_variants.h"
#include "api/lateral_review.h"
#include "api/review_html.h"
#include "api/review_json.h"
#include "app/exit_status.h"
#include "app/standard_streams.h"
#include "base/errors.h"
#include "model/case_files.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "textio/directory_lock.h"
#include "textio/text_file.h"
#include "programs/element_model_note.h"
#include "programs/options.h"
#include "sweep/input_fingerprint.h"
#include "sweep/speed_sweep.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;

constexpr const char* kProgram = "kormalw-api";
constexpr const char* kUsage =
    "usage: kormalw-api [--model legacy|textbook] [--no-scc-cap] [--jobs N] [--pdf]\n"
    "  the lateral review of the case named in dan/aanazwa with the machine data of\n"
    "  dan/NAME.api (see docs/api-review.md); writes wyn/NAME.api.json and\n"
    "  wyn/NAME.api.html\n"
    "  --model       the element model of shaft and disks (default legacy)\n"
    "  --no-scc-cap  the scale factor Avl/A1 without its cap of 6\n"
    "  --jobs        threads (default: one per core)\n"
    "  --pdf         also wyn/NAME.api.pdf, printed by headless Chromium\n"
    "exit status: 0 pass, 1 a check fails or level II is required, 2 bad input,\n"
    "3 solver failure\n";

// Exit status for a failing check or a required level II analysis; success, bad input and solver
// failure use the shared names.
constexpr int kReviewFails = 1;

// Review settings (element model, scale cap, threads) plus whether to print a PDF.
struct Options {
  api::ReviewSettings settings;
  bool pdf = false;
};

// Reads every input first: the job name, the case, its speed tables, then the machine data, whose
// nodes are checked against the model's node count. Only then does it build one variant per
// bearing set, each with static loads from the chosen element model.
int run(const Options& options) {
  const std::string name = read_job_name();
  const RotorModel model = read_case(name);
  const SpeedTables tables = read_speed_tables(name, model);
  const std::string data_path = input_path(name, ".api");
  const api::MachineData data = api::read_machine_data_file(data_path);
  api::check_nodes(data, model.nnode);
  std::vector<api::BearingVariant> variants = api::bearing_variants(model, tables, data);
  for (api::BearingVariant& v : variants) api::set_static_loads(v, data, options.settings.element_model);

  // The fingerprint covers the case files, the .api file and each bearing set's files under dan/.
  // The textbook model adds a tag, so the two models never share a fingerprint.
  std::vector<std::string> paths = kormal::sweep::case_input_paths(name);
  paths.push_back(data_path);
  for (const api::BearingSet& s : data.bearing_sets) {
    for (const std::string& f : s.files) paths.push_back("dan/" + f);
  }
  const bool textbook = options.settings.element_model == ElementModel::kTextbook;
  const api::ReviewInputs inputs{job_name_shown(name), kormal::sweep::fingerprint_of_files(paths, textbook ? "textbook" : ""),
                                 textbook ? std::string() : kormal::programs::legacy_model_note(model)};

  const std::string json_path = result_path(name, ".api.json");
  const std::string html_path = result_path(name, ".api.html");
  // The lock on wyn is held until run returns, and the directory is checked as writable before the
  // review runs rather than after it.
  const DirectoryLock lock = DirectoryLock::take("wyn", json_path);
  require_writable_directory("wyn", json_path);
  api::LateralReview review;
  // Only a solver failure is caught here, so its speed can be reported; other exceptions pass to
  // with_tool_exit_status.
  try {
    review = api::review_lateral(variants, data, options.settings);
  } catch (const kormal::sweep::SweepSolverFailure& e) {
    std::fprintf(stderr, "%s: %s (at %s rpm)\n", kProgram, e.what(), std::to_string(e.rpm()).c_str());
    return kSolverFailure;
  }
  TextFile::write_fresh_file(json_path, api::review_json(review, data, inputs));
  TextFile::write_fresh_file(html_path, api::review_html(review, model, data, inputs));
  // A PDF failure exits with kBadInput even though the JSON and HTML files have already been
  // written.
  if (options.pdf) {
    const std::string pdf_path = result_path(name, ".api.pdf");
    const std::string problem = api::print_pdf(html_path, pdf_path);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: --pdf: %s\n", kProgram, problem.c_str());
      return kBadInput;
    }
  }
  std::printf("%s: verdict: %s (%s element model); %s, %s\n", kProgram, review.verdict.c_str(), review.model.c_str(),
              json_path.c_str(), html_path.c_str());
  // Only checks that do not pass are listed; ": " is added only when a reason is present.
  for (const api::BearingSetReview& s : review.sets) {
    for (const api::Check& c : s.checks) {
      if (c.verdict == "pass") continue;
      std::printf("%s: bearings %s: %s: %s%s%s\n", kProgram, s.name.c_str(), c.name.c_str(), c.verdict.c_str(),
                  c.reason.empty() ? "" : ": ", c.reason.c_str());
    }
  }
  // Any verdict other than exactly "pass" exits with 1.
  return review.verdict == "pass" ? kSuccess : kReviewFails;
}

}  // namespace

int main(int argc, char** argv) {
  if (!prepare_standard_streams()) return kBadInput;
  Options options;
  // Set before parsing, so --jobs overrides the one-per-core default.
  options.settings.jobs = kormal::sweep::default_sweep_jobs();
  const programs::Option table[] = {
      {"model", programs::OptionValue::kRequired,
       [&options](const char* value) { options.settings.element_model = programs::element_model_option(value); }},
      {"no-scc-cap", programs::OptionValue::kNone, [&options](const char*) { options.settings.scale_cap = false; }},
      {"jobs", programs::OptionValue::kRequired,
       [&options](const char* value) { options.settings.jobs = programs::jobs_option(value); }},
      {"pdf", programs::OptionValue::kNone, [&options](const char*) { options.pdf = true; }},
  };
  // A status comes back when parsing ends the program (help or a bad argument); otherwise the
  // options are complete.
  if (const auto status = programs::read_command_line(kProgram, kUsage, table, argc, argv)) return *status;
  // Exceptions thrown by run are mapped to exit statuses by the wrapper.
  return kormal::sweep::with_tool_exit_status(kProgram, [&options] { return run(options); });
}
