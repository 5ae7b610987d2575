// kormalw-check: reads the case named in dan/aanazwa and prints, without
// solving, what a reviewer would point out; --renumber DIR writes a copy of the
// case numbered for the narrowest band found.
//
// Exit status: 0 no warnings, 1 warnings, 2 bad input or bad arguments.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/exit_status.h"
#include "check/model_graph.h"
#include "check/narrow_band.h"
#include "check/renumbered_model.h"
#include "check/solve_cost.h"
#include "model/preparation.h"
#include "model/case_files.h"
#include "model/read_case.h"
#include "model/case_writer.h"
#include "model/model_input.h"
#include "model/speed_coefficients.h"
#include "textio/input_file.h"
#include "textio/text_file.h"
#include "textio/csv.h"
#include "programs/element_model_note.h"
#include "programs/options.h"
#include "check/model_warnings.h"
#include "check/plausibility.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::sweep;
using namespace kormal::programs;

constexpr int kWarnings = 1;
// The lines before the first record of every input file, which no reader takes.
constexpr int kHeaderLines = 9;

constexpr const char* kUsage =
    "usage: kormalw-check [--renumber DIR]\n"
    "  reads the case named in dan/aanazwa and prints, without solving, every warning\n"
    "  about the model: support coefficients of the sign of a negative stiffness, nodes\n"
    "  joined to nothing, parts held by nothing, a band the solve fails with or a solve\n"
    "  beyond a second or a gigabyte, values hardly meant (a shaft over 50 m long or 5 m\n"
    "  thick, an element under 0.1 mm, E, density or Poisson's ratio outside the ranges\n"
    "  of solids, coefficients beyond 1e12, a disk over 100 times the shaft's mass,\n"
    "  speeds above 200 000 rpm: millimetres for metres?); and notes that leave the status 0: a band that a\n"
    "  renumbering narrows while the solve is cheap, what the element models change\n"
    "  --renumber DIR  writes a copy of the case to DIR (DIR/dan, DIR/wyn) with its nodes\n"
    "                  numbered for the narrowest band found, and prints old -> new\n"
    "  exit status: 0 no warnings, 1 warnings, 2 bad input or arguments\n";

void print_summary(const std::string& name, const RotorModel& m) {
  const PreparedTables t = prepare(m);
  const SolveCost cost = estimate_solve_cost(m.ndof, t.nfree, t.mband);
  const std::string counts = concat({counted(m.nelem, "element"), ", ", counted(m.nbear, "bearing"), ", ",
                                     counted(m.ndisk, "disk"), ", ", counted(m.nunb, "unbalance"), ", ",
                                     counted(m.nseal, "seal"), "; ", counted(m.nnode, "node"), ", ",
                                     counted(t.nfree, "equation")});
  std::printf("case %s: %s\n", job_name_shown(name).c_str(), counts.c_str());
  std::printf("band width mband = %d; the solve needs at most about %.2g MB and %.2g s\n", t.mband,
              cost.bytes / 1e6, cost.seconds);
}

namespace fs = std::filesystem;

// Why the copy may not go to `dir`, or "" when it may. The copy never goes
// where it would overwrite or mix with the case it is made from: not the
// working directory, not its dan/ or anything inside dan/, not a directory
// that holds the working directory; nor through a link at DIR/dan or DIR/wyn,
// nor beside results already in DIR/wyn.
std::string renumber_refusal(const std::string& dir) {
  if (dir.empty()) return "expected the directory of the copy, not an empty name";
  std::error_code ec;
  const fs::path here = fs::canonical(fs::current_path(ec), ec);
  const fs::path target = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) return "cannot resolve the directory '" + dir + "': " + ec.message();
  const fs::path inputs = here / "dan";
  const auto within = [](const fs::path& inner, const fs::path& outer) {
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
  };
  if (target == here) return "'" + dir + "' is the directory of the case itself: the copy would overwrite its input files";
  if (within(target, inputs)) return "'" + dir + "' lies inside dan/, the input files of the case";
  if (within(here, target)) return "'" + dir + "' holds the case's own directory";
  for (const char* part : {"dan", "wyn"}) {
    const fs::file_status status = fs::symlink_status(target / part, ec);
    if (fs::is_symlink(status)) return "'" + (fs::path(dir) / part).string() + "' is a link: the copy follows no links";
    if (fs::exists(status) && !fs::is_directory(status)) {
      return "'" + (fs::path(dir) / part).string() + "' exists and is not a directory";
    }
  }
  if (fs::is_directory(target / "wyn", ec) && !fs::is_empty(target / "wyn", ec)) {
    return "'" + (fs::path(dir) / "wyn").string() +
           "' already holds results, which would lie beside the renumbered input: empty it or name another "
           "directory";
  }
  return {};
}

// The first `count` lines of a file (fewer when it is shorter); none when it
// cannot be read.
std::vector<std::string> leading_lines(const std::string& path, int count) {
  std::vector<std::string> lines;
  InputFile file(path);
  if (!file.exists()) return lines;
  std::string_view line;
  while (static_cast<int>(lines.size()) < count && file.next_line(line)) lines.emplace_back(line);
  return lines;
}

// The user's header lines of every input file of the case, kept in the copy.
CaseHeaders case_headers(const std::string& name) {
  CaseHeaders headers;
  headers["aanazwa"] = leading_lines(kJobFile, kHeaderLines);
  for (const char* extension : {".wdy", ".gab", ".gaf", ".gau", ".dst"}) {
    std::vector<std::string> lines = leading_lines(input_path(name, extension), kHeaderLines);
    if (!lines.empty()) headers[extension] = std::move(lines);
  }
  return headers;
}

// The tables of coefficients against speed, copied line for line as far as
// their records go: they list bearings and seals in order and name no node.
void copy_speed_tables(const std::string& dir, const std::string& name, const RotorModel& m) {
  const SpeedTables tables = read_speed_tables(name, m);
  for (const auto& [extension, table] :
       {std::pair{".gabv", &tables.films}, {".gafv", &tables.foundations}, {".gauv", &tables.seals}}) {
    if (!*table) continue;
    const std::string from = input_path(name, extension);
    TextFile copy = TextFile::start_fresh(dir + "/" + from);
    for (const std::string& line : leading_lines(from, (*table)->lines)) copy.write_line(line);
    copy.close();
  }
}

void renumber(const std::string& dir, const std::string& name, const RotorModel& m) {
  const std::vector<int> numbering = narrow_band_numbering(m);
  const std::vector<NodeLink> links = node_links(m);
  const int before = largest_link_difference(links, identity_numbering(m.nnode));
  const int after = largest_link_difference(links, numbering);
  write_case(dir, name, renumbered_model(m, numbering),
             concat({"Case ", job_name_shown(name), " with its nodes renumbered by kormalw-check for a narrow band"}),
             case_headers(name));
  copy_speed_tables(dir, name, m);
  std::printf("renumbered copy in %s: mband %d -> %d\n", dir.c_str(), 8 * (before + 1) - 1, 8 * (after + 1) - 1);
  std::printf("old -> new\n");
  for (int n = 1; n <= m.nnode; ++n) std::printf("%d -> %d\n", n, numbering[static_cast<std::size_t>(n)]);
}

}  // namespace

int main(int argc, char** argv) {
  std::string renumber_dir;
  bool renumbering = false;
  const programs::Option table[] = {
      {"renumber", programs::OptionValue::kRequired,
       [&renumber_dir, &renumbering](const char* value) {
         renumber_dir = value;
         renumbering = true;
       }},
  };
  if (const auto status = programs::read_command_line("kormalw-check", kUsage, table, argc, argv)) return *status;
  if (renumbering) {
    if (const std::string why = renumber_refusal(renumber_dir); !why.empty()) {
      std::fprintf(stderr, "kormalw-check: --renumber: %s\n", why.c_str());
      return kBadInput;
    }
  }
  return with_tool_exit_status("kormalw-check", [&renumber_dir, renumbering] {
    const std::string name = read_job_name();
    const RotorModel model = read_case(name);
    print_summary(name, model);
    std::vector<std::string> warnings;
    for (auto* part : {&support_sign_warnings, &node_warnings}) {
      for (std::string& w : part(model)) warnings.push_back(std::move(w));
    }
    for (std::string& w : plausibility_warnings(model, read_speed_tables(name, model))) {
      warnings.push_back(std::move(w));
    }
    BandFindings band = band_findings(model);
    for (std::string& w : band.warnings) warnings.push_back(std::move(w));
    for (std::string& w : job_name_warnings(name)) warnings.push_back(std::move(w));
    for (const std::string& w : warnings) std::printf("warning: %s\n", w.c_str());
    if (warnings.empty()) {
      std::printf("no warnings\n");
    } else {
      std::printf("%zu warning%s\n", warnings.size(), warnings.size() == 1 ? "" : "s");
    }
    // Not a fault of the case: the established element model is what its
    // reports rest on, but an engineer should know what the other one changes.
    for (const std::string& note : band.notes) std::printf("note: %s\n", note.c_str());
    if (const std::string note = legacy_model_note(model); !note.empty()) {
      std::printf("note: %s\n", note.c_str());
    }
    if (renumbering) renumber(renumber_dir, name, model);
    std::fflush(stdout);
    return warnings.empty() ? static_cast<int>(kSuccess) : kWarnings;
  });
}
