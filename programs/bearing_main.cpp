// kormalw-bearing: the eight coefficients of a fluid-film journal bearing from
// its geometry, at the equilibrium under its load, over a list of speeds.
//
//   kormalw-bearing KIND --diameter D --length L --clearance CR --viscosity MU
//                   --load W|static --rpm R1,R2,... [--csv FILE]
//                   [--table DIR/NAME.gabv --bearing K] [kind's options]
//
// Exit status: 0 success, 2 bad input or arguments, 3 no equilibrium found.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/exit_status.h"
#include "base/errors.h"
#include "bearing/journal_bearing.h"
#include "model/case_files.h"
#include "model/read_case.h"
#include "statics/static_analysis.h"
#include "textio/text_file.h"
#include "programs/bearing_table.h"
#include "programs/options.h"
#include "textio/csv.h"
#include "sweep/tool_errors.h"

namespace {

using namespace kormal;
using namespace kormal::sweep;
using namespace kormal::programs;
using namespace kormal::bearing;

constexpr const char* kProgram = "kormalw-bearing";

constexpr const char* kUsage =
    "usage: kormalw-bearing plain|grooved|tilting-pad --diameter D --length L --clearance CR\n"
    "                       --viscosity MU --load W|static --rpm R1,R2,... [--csv FILE]\n"
    "                       [--table DIR/dan/NAME.gabv --bearing K] [--grid NT,NZ]\n"
    "  the eight coefficients of an oil film at its equilibrium under the load, per speed\n"
    "  (SI units: m, Pa s, N, rpm; CR the radial clearance)\n"
    "  --load static      the journal load of bearing K from the static analysis of the case\n"
    "                     in the current directory (its element model: --model legacy|textbook,\n"
    "                     legacy by default; --rigid-supports holds the journals)\n"
    "  --csv FILE         rpm,sommerfeld,eccentricity,attitude_deg,kxx..cyy, ordinary signs:\n"
    "                     f = -K u - C du/dt, y up, load toward -y, turning from +x toward +y\n"
    "  --table PATH       writes bearing K's rows of the case's speed table in the program's\n"
    "                     signs (the negative of the ordinary ones); other bearings keep theirs\n"
    "  --grid NT,NZ       cells per 360 degrees and along half the length (default 360,24)\n"
    "  grooved:     --groove-arc A[,B]   arcs of the grooves at 0 and 180 degrees (default 20)\n"
    "  tilting-pad: --pads N (5) --pad-arc DEG (60) --pivot-offset F (0.5) --preload M (0)\n"
    "               --load-on pad|between (between) --pivot-stiffness N/m (0: rigid)\n"
    "  exit status: 0 success, 2 bad input or arguments, 3 no equilibrium found\n";

// A bad value on the command line: "--OPTION: expected ..., got 'TEXT'".
[[noreturn]] void bad_option(std::string_view option, std::string_view expected, std::string_view got) {
  // Never returns, so the caller's next line runs only for an accepted value. Example: --rpm:
  // expected a comma-separated list..., got '0'.
  throw InputError(concat({"--", option, ": expected ", expected, ", got '", got, "'"}));
}

// The whole text must parse as one finite number. "1.5e-3" passes, while "1.5m" (trailing text),
// "", " 2" and "inf" are rejected, as from_chars takes no leading blank or sign '+'.
double number(std::string_view option, std::string_view text, std::string_view expected) {
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) {
    bad_option(option, expected, text);
  }
  return v;
}

double positive(std::string_view option, std::string_view text, std::string_view expected) {
  const double v = number(option, text, expected);
  // Written as a negation, so zero and negative values both fail.
  if (!(v > 0)) bad_option(option, expected, text);
  return v;
}

// Accepts whole numbers from lo to hi inclusive; a value too large for int fails through
// from_chars' out-of-range error.
int whole(std::string_view option, std::string_view text, std::string_view expected, int lo, int hi) {
  int v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || v < lo || v > hi) {
    bad_option(option, expected, text);
  }
  return v;
}

// Keeps empty parts, so "1,,2" gives three parts with an empty middle one, and "" gives one empty
// part; number then rejects these. The parts are views into text, so text must outlive them.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// Speeds must rise strictly. "1000,3000,2000" fails at 2000, and the error shows the whole list; a
// repeated speed fails too.
std::vector<double> speeds(std::string_view text) {
  std::vector<double> rpm;
  constexpr const char* kExpected = "a comma-separated list of positive speeds in rpm, ascending";
  for (std::string_view part : split(text)) {
    const double v = positive("rpm", part, kExpected);
    if (!rpm.empty() && !(v > rpm.back())) bad_option("rpm", kExpected, text);
    rpm.push_back(v);
  }
  return rpm;
}

struct Options {
  BearingGeometry geometry;
  // load_text stays text until run, because "static" needs the case to be read and solved first.
  std::string load_text, rpm_text, csv, table;
  int bearing = 0;
  // Used only when --load static runs the static analysis.
  ElementModel element_model = ElementModel::kLegacy;  // of the static analysis for --load static
  bool rigid_supports = false;
  // Set by the option handlers in main and checked there after parsing, in the same order as its
  // names list.
  bool have[5] = {};  // diameter, length, clearance, viscosity, load
};

std::string kind_name(BearingKind k) {
  // Any kind other than plain or grooved is named tilting-pad.
  return k == BearingKind::kPlain ? "plain" : (k == BearingKind::kGrooved ? "grooved" : "tilting-pad");
}

// One CSV row in the order of the header written by run: rpm, Sommerfeld number, eccentricity,
// attitude, then four stiffnesses and four dampings, each to 9 significant digits.
std::string row_text(const OperatingPoint& p) {
  std::vector<std::string> f{number_shortest(p.rpm), number_scientific(p.sommerfeld, 6),
                             number_fixed(p.eccentricity, 6), number_fixed(p.attitude_deg, 4)};
  for (double v : p.k) f.push_back(number_scientific(v, 9));
  for (double v : p.c) f.push_back(number_scientific(v, 9));
  return csv_line(f);
}

// The console table rounds to 4 digits; the CSV keeps full precision.
void print_table(const BearingGeometry& g, double load, const std::vector<OperatingPoint>& points) {
  std::printf("%s bearing: D %s m, L %s m, radial clearance %s m, viscosity %s Pa s, load %s N\n",
              kind_name(g.kind).c_str(), number_shortest(g.diameter).c_str(), number_shortest(g.length).c_str(),
              number_shortest(g.clearance).c_str(), number_shortest(g.viscosity).c_str(),
              number_shortest(load).c_str());
  std::printf("ordinary signs: f = -K u - C du/dt; y up, load toward -y, turning from +x toward +y\n");
  std::printf("%8s %11s %7s %8s %11s %11s %11s %11s %11s %11s %11s %11s\n", "rpm", "S", "ecc", "att[deg]",
              "kxx[N/m]", "kxy[N/m]", "kyx[N/m]", "kyy[N/m]", "cxx[Ns/m]", "cxy[Ns/m]", "cyx[Ns/m]", "cyy[Ns/m]");
  for (const OperatingPoint& p : points) {
    std::printf("%8s %11s %7s %8s", number_shortest(p.rpm).c_str(), number_scientific(p.sommerfeld, 4).c_str(),
                number_fixed(p.eccentricity, 4).c_str(), number_fixed(p.attitude_deg, 2).c_str());
    for (double v : p.k) std::printf(" %11s", number_scientific(v, 4).c_str());
    for (double v : p.c) std::printf(" %11s", number_scientific(v, 4).c_str());
    std::printf("\n");
  }
}

// The journal load of bearing o.bearing from the static analysis of the case
// in the current directory, computed here with the element model asked for.
double static_load(const Options& o) {
  const std::string name = read_job_name();
  const RotorModel model = read_case(name);
  // run has already ensured o.bearing is at least 1, so only the upper bound is checked here.
  if (o.bearing > model.nbear) {
    throw InputError(concat({"--bearing ", integer(o.bearing), ": expected a bearing of case ", job_name_shown(name),
                             ", which has ", integer(model.nbear)}));
  }
  statics::StaticOptions settings;
  settings.element_model = o.element_model;
  settings.rigid_supports = o.rigid_supports;
  statics::StaticResult result;
  const statics::StaticStatus status = statics::static_analysis(model, settings, result);
  if (status != statics::StaticStatus::kOk) {
    const std::string text = concat({"--load static: the static analysis of case ", job_name_shown(name),
                                     " failed: ", result.problem});
    // A bad model is the user's input error (exit 2); any other failed status counts as a solver
    // failure (exit 3).
    if (status == statics::StaticStatus::kBadModel) throw InputError(text);
    throw SolverFailure(text);
  }
  // Bearings are numbered from 1 on the command line, hence the - 1.
  const double load = result.loads[static_cast<std::size_t>(o.bearing - 1)].load;
  // Written as a negation, so a zero, negative or NaN load is rejected.
  if (!(load > 0)) {
    throw InputError(concat({"--load static: bearing ", integer(o.bearing), " of case ", job_name_shown(name),
                             " carries ", number_shortest(load),
                             " N under the rotor's weight; the film model needs a load pushing the journal down (> 0)"}));
  }
  std::printf("journal load of bearing %d from the static analysis of case %s (%s element model, %s): %s N\n",
              o.bearing, job_name_shown(name).c_str(), std::string(element_model_name(o.element_model)).c_str(),
              o.rigid_supports ? "rigid supports" : "flexible supports", number_shortest(load).c_str());
  return load;
}

// Every input is validated before any speed is solved: the geometry, the speed list, the load, and
// the --bearing number that --table needs.
int run(const Options& o) {
  const BearingGeometry& g = o.geometry;
  if (std::string problem = geometry_problem(g); !problem.empty()) throw InputError(problem);
  const std::vector<double> rpm = speeds(o.rpm_text);
  double load = 0;
  if (o.load_text == "static") {
    if (o.bearing < 1) throw InputError("--load static: expected --bearing K naming the bearing whose load to take");
    load = static_load(o);
  } else {
    load = positive("load", o.load_text, "a positive load in N or 'static'");
  }
  if (!o.table.empty() && o.bearing < 1) throw InputError("--table: expected --bearing K naming the bearing's rows");

  JournalBearing b(g);
  std::vector<OperatingPoint> points;
  // Each speed is solved under the same load. The first failure throws, so nothing is printed or
  // written unless every speed succeeds.
  for (double r : rpm) {
    const BearingResult res = b.solve(load, r);
    switch (res.status) {
      case BearingStatus::kOk:
        points.push_back(res.point);
        break;
      case BearingStatus::kBadInput:
        throw InputError(res.message);
      // A load the film cannot carry is reported against --load as bad input, not as a solver
      // failure.
      case BearingStatus::kBeyondCapacity:
        throw InputError(concat({"--load: ", res.message}));
      case BearingStatus::kNoConvergence:
        throw SolverFailure(res.message);
    }
  }
  print_table(g, load, points);
  if (!o.csv.empty()) {
    std::string text = "rpm,sommerfeld,eccentricity,attitude_deg,kxx,kxy,kyx,kyy,cxx,cxy,cyx,cyy\n";
    for (const OperatingPoint& p : points) text += row_text(p);
    TextFile::write_fresh_file(o.csv, text);
    std::printf("coefficients written to %s\n", o.csv.c_str());
  }
  if (!o.table.empty()) {
    std::vector<FilmRow> rows;
    for (const OperatingPoint& p : points) {
      // The eight values in kxx..cyy order, as computed in ordinary signs.
      rows.push_back({p.rpm, {p.k[0], p.k[1], p.k[2], p.k[3], p.c[0], p.c[1], p.c[2], p.c[3]}});
    }
    const std::string origin =
        concat({"kormalw-bearing ", kind_name(g.kind), ", D ", number_shortest(g.diameter), " m, L ",
                number_shortest(g.length), " m, CR ", number_shortest(g.clearance), " m, load ",
                number_shortest(load), " N"});
    write_film_table(o.table, o.bearing, rows, origin);
    std::printf("bearing %d's rows written to %s (program's signs)\n", o.bearing, o.table.c_str());
  }
  // Flushed so the table and messages are complete on stdout before the status is returned.
  std::fflush(stdout);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const auto usage_error = [](const std::string& text) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, text.c_str(), kUsage);
    return static_cast<int>(kBadInput);
  };
  // --help is recognised only as the first argument.
  if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return kSuccess;
  }
  // The kind must be the first argument; an option there is reported as a missing kind.
  if (argc < 2 || argv[1][0] == '-') return usage_error("expected the kind first: plain, grooved or tilting-pad");
  Options o;
  const std::string_view kind = argv[1];
  if (kind == "plain") {
    o.geometry.kind = BearingKind::kPlain;
  } else if (kind == "grooved") {
    o.geometry.kind = BearingKind::kGrooved;
  } else if (kind == "tilting-pad") {
    o.geometry.kind = BearingKind::kTiltingPad;
  } else {
    return usage_error(concat({"expected the kind plain, grooved or tilting-pad, got '", kind, "'"}));
  }
  BearingGeometry& g = o.geometry;
  using programs::OptionValue;
  // Each handler validates its value as soon as it is read. A bad value throws InputError inside
  // read_command_line, which runs under with_tool_exit_status, so it exits with status 2.
  const programs::Option table[] = {
      {"diameter", OptionValue::kRequired,
       [&](const char* a) {
         g.diameter = positive("diameter", a, "the journal diameter in m, positive");
         o.have[0] = true;
       }},
      {"length", OptionValue::kRequired,
       [&](const char* a) {
         g.length = positive("length", a, "the bearing length in m, positive");
         o.have[1] = true;
       }},
      {"clearance", OptionValue::kRequired,
       [&](const char* a) {
         g.clearance = positive("clearance", a, "the radial clearance in m, positive");
         o.have[2] = true;
       }},
      {"viscosity", OptionValue::kRequired,
       [&](const char* a) {
         g.viscosity = positive("viscosity", a, "the dynamic viscosity in Pa s, positive");
         o.have[3] = true;
       }},
      {"load", OptionValue::kRequired,
       [&](const char* a) {
         // Kept as text; run decides between a number and "static".
         o.load_text = a;
         o.have[4] = true;
       }},
      {"rpm", OptionValue::kRequired, [&](const char* a) { o.rpm_text = a; }},
      {"model", OptionValue::kRequired, [&](const char* a) { o.element_model = programs::element_model_option(a); }},
      {"rigid-supports", OptionValue::kNone, [&](const char*) { o.rigid_supports = true; }},
      {"csv", OptionValue::kRequired, [&](const char* a) { o.csv = a; }},
      {"table", OptionValue::kRequired, [&](const char* a) { o.table = a; }},
      {"bearing", OptionValue::kRequired,
       [&](const char* a) { o.bearing = whole("bearing", a, "a bearing number from 1", 1, 1000000); }},
      {"grid", OptionValue::kRequired,
       [&](const char* a) {
         const auto parts = split(a);
         // Both counts are required, for example 360,24.
         if (parts.size() != 2) bad_option("grid", "NT,NZ: cells per 360 degrees and along half the length", a);
         g.grid.cells_per_turn = whole("grid", parts[0], "NT,NZ with NT from 8 to 20000", 8, 20000);
         g.grid.axial_cells = whole("grid", parts[1], "NT,NZ with NZ from 2 to 2000", 2, 2000);
       }},
      {"groove-arc", OptionValue::kRequired,
       [&](const char* a) {
         const auto parts = split(a);
         if (parts.size() > 2) bad_option("groove-arc", "A or A,B: the grooves' arcs in degrees", a);
         g.grooves.first_deg = number("groove-arc", parts[0], "A or A,B in degrees, each from 0 to below 180");
         // One value sets both grooves: "20" gives 20 and 20, while "20,30" gives 20 and 30.
         g.grooves.second_deg = parts.size() == 2
                                    ? number("groove-arc", parts[1], "A,B in degrees, each from 0 to below 180")
                                    : g.grooves.first_deg;
         if (g.grooves.first_deg < 0 || !(g.grooves.first_deg < 180) || g.grooves.second_deg < 0 ||
             !(g.grooves.second_deg < 180)) {
           bad_option("groove-arc", "arcs in degrees, each from 0 to below 180", a);
         }
       }},
      {"pads", OptionValue::kRequired,
       [&](const char* a) { g.tilting.pads = whole("pads", a, "a number of pads from 2 to 16", 2, 16); }},
      {"pad-arc", OptionValue::kRequired,
       [&](const char* a) { g.tilting.pad_arc_deg = positive("pad-arc", a, "the pad arc in degrees, positive"); }},
      {"pivot-offset", OptionValue::kRequired,
       [&](const char* a) {
         g.tilting.pivot_offset = number("pivot-offset", a, "the pivot offset, a fraction of the arc between 0 and 1");
         // The offset must lie strictly between 0 and 1; both ends are rejected.
         if (!(g.tilting.pivot_offset > 0 && g.tilting.pivot_offset < 1)) {
           bad_option("pivot-offset", "a fraction of the arc between 0 and 1", a);
         }
       }},
      {"preload", OptionValue::kRequired,
       [&](const char* a) {
         g.tilting.preload = number("preload", a, "the preload, from 0 to below 1");
         // The preload may be 0 but must stay below 1.
         if (g.tilting.preload < 0 || !(g.tilting.preload < 1)) bad_option("preload", "a value from 0 to below 1", a);
       }},
      {"load-on", OptionValue::kRequired,
       [&](const char* a) {
         const std::string_view v = a;
         if (v != "pad" && v != "between") bad_option("load-on", "pad or between", v);
         g.tilting.load_on_pad = v == "pad";
       }},
      {"pivot-stiffness", OptionValue::kRequired,
       [&](const char* a) {
         // 0 is allowed and stands for a rigid pivot; only negative values are rejected.
         g.tilting.pivot_stiffness =
             number("pivot-stiffness", a, "the pivot's radial stiffness in N/m, 0 for rigid");
         if (g.tilting.pivot_stiffness < 0) bad_option("pivot-stiffness", "a stiffness in N/m, 0 or more", a);
       }},
  };
  return with_tool_exit_status(kProgram, [&]() -> int {
    // The kind is argv[1]; the options follow it.
    if (const auto status = programs::read_command_line(kProgram, kUsage, table, argc, argv, 2)) return *status;
    // The five required options are checked only after all parsing; --rpm is checked on its own,
    // since it has no flag in have.
    const char* names[] = {"diameter", "length", "clearance", "viscosity", "load"};
    for (int i = 0; i < 5; ++i) {
      if (!o.have[i]) throw InputError(concat({"--", names[i], " is missing\n", kUsage}));
    }
    if (o.rpm_text.empty()) throw InputError(concat({"--rpm is missing\n", kUsage}));
    return run(o);
  });
}
