/*
 * Turns the kormalw-modal command line into a ModalOptions record and holds the usage text that
 * goes with it. parse_modal_options builds a table of option names, each paired with a lambda that
 * checks its value through the shared readers of options.h and stores it into the one ModalOptions
 * captured by reference. programs::parse_options then calls those lambdas in command-line order,
 * so a repeated option keeps its last value. The three speed limits share one lambda factory that
 * writes through a pointer to a RangeOptions member, and --ucs text is split by parse_ucs_range.
 */
#include "programs/modal_options.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "programs/options.h"
#include "sweep/speed_list.h"

namespace kormal::programs {
using programs::number_option;
using programs::OptionValue;
using programs::whole_number_option;

// The continuation lines are indented by hand to line up under the options after "usage:
// kormalw-modal ".
const char* const kModalUsage =
    "usage: kormalw-modal [--rpm FROM:TO:STEP | --rpm RPM1,RPM2,...] [--modes N]\n"
    "                     [--max-frequency HZ] [--ucs KMIN:KMAX[:N]] [--stability NODE]\n"
    "                     [--model legacy|textbook] [--jobs N] [--solver auto|dense|arnoldi]\n"
    "                     [--min-rpm N] [--mcs N] [--trip N] [--cpm] [--backward]\n"
    "  modes of the case named in dan/aanazwa at every speed (default: the case's own speed);\n"
    "  writes wyn/NAME.modes.csv, NAME.critical.csv, NAME.campbell.svg, NAME.shapes.csv,\n"
    "  NAME.shapes.svg, with --ucs NAME.ucs.csv and NAME.ucs.svg, with --stability NODE\n"
    "  NAME.stability.csv\n"
    "  --min-rpm, --mcs, --trip  the operating range and trip speed marked on the Campbell\n"
    "           diagram (a limit not given is the case's own speed, the trip the --mcs)\n"
    "  --cpm    frequencies of the Campbell diagram in cycles per minute instead of Hz\n"
    "  --backward  the critical speed map draws the backward whirl too (forward only by default)\n"
    "  --model  the element model of shaft and disks, as for kormalw (default legacy)\n";

UcsRange parse_ucs_range(const std::string& text) {
  UcsRange r;
  // The first colon splits KMIN from the rest; text with no colon at all is refused here.
  const std::size_t a = text.find(':');
  if (a == std::string::npos) throw sweep::BadArgument("--ucs: expected KMIN:KMAX[:N], got '" + text + "'");
  // The second colon is searched only after the first. Without it, everything after the first
  // colon is KMAX and points keeps its default of 20. For "1e6:1e9:50", a is 3 and b is 7, so KMAX
  // is substr(4, 3), "1e9", and N is "50". With a third colon, as in "1:2:3:4", N becomes "3:4",
  // which whole_number_option refuses.
  const std::size_t b = text.find(':', a + 1);
  // The view lets substr slice without copying; it only lives while text does, inside this call.
  const std::string_view view(text);
  r.kmin = number_option(view.substr(0, a), "--ucs");
  r.kmax = number_option(b == std::string::npos ? view.substr(a + 1) : view.substr(a + 1, b - a - 1), "--ucs");
  if (b != std::string::npos) r.points = whole_number_option(view.substr(b + 1), "--ucs", 2, 1000);
  // Refuses a KMIN of zero or below and equal bounds, so "5:5" throws as well as "0:10".
  if (!(r.kmin > 0.0) || !(r.kmax > r.kmin)) {
    throw sweep::BadArgument("--ucs: expected 0 < KMIN < KMAX, got '" + text + "'");
  }
  return r;
}

ModalOptions parse_modal_options(int argc, char** argv) {
  ModalOptions o;
  // speed_limit returns one take lambda per limit, bound to the option's name for messages and to
  // the RangeOptions member it fills. Only positivity is checked here; no order among the three
  // limits is enforced in this file.
  const auto speed_limit = [&o](const char* name, std::optional<double> RangeOptions::*limit) {
    return [&o, name, limit](const char* value) {
      const double rpm = number_option(value, name);
      if (!(rpm > 0.0)) throw sweep::BadArgument(std::string(name) + ": expected a positive speed in rpm");
      o.range.*limit = rpm;
    };
  };
  // Every lambda captures o by reference, so the table must be used before o goes out of scope;
  // both are locals consumed by parse_options below.
  const programs::Option table[] = {
      {"rpm", OptionValue::kRequired, [&o](const char* value) { o.speeds = value; }},
      {"modes", OptionValue::kRequired,
       [&o](const char* value) { o.modes = whole_number_option(value, "--modes", 1, 1000); }},
      {"max-frequency", OptionValue::kRequired,
       [&o](const char* value) {
         o.max_frequency_hz = number_option(value, "--max-frequency");
         // Zero is refused here, so the "no limit" value 0 of max_frequency_hz only comes from
         // leaving the option out.
         if (!(o.max_frequency_hz > 0.0)) throw sweep::BadArgument("--max-frequency: expected a positive frequency in Hz");
       }},
      {"ucs", OptionValue::kRequired, [&o](const char* value) { o.ucs = parse_ucs_range(value); }},
      {"stability", OptionValue::kRequired,
       [&o](const char* value) { o.stability_node = whole_number_option(value, "--stability", 1, 1'000'000'000); }},
      {"model", OptionValue::kRequired,
       [&o](const char* value) { o.element_model = programs::element_model_option(value); }},
      {"jobs", OptionValue::kRequired,
       [&o](const char* value) { o.jobs = whole_number_option(value, "--jobs", 1, 1024); }},
      {"solver", OptionValue::kRequired,
       [&o](const char* value) {
         // The match is exact and case-sensitive, so "Auto" or "dense " throws.
         const std::string_view v = value;
         if (v == "auto") {
           o.solver = modal::SolverChoice::kAutomatic;
         } else if (v == "dense") {
           o.solver = modal::SolverChoice::kDense;
         } else if (v == "arnoldi") {
           o.solver = modal::SolverChoice::kArnoldi;
         } else {
           throw sweep::BadArgument("--solver: expected auto, dense or arnoldi, got '" + std::string(v) + "'");
         }
       }},
      {"min-rpm", OptionValue::kRequired, speed_limit("--min-rpm", &RangeOptions::min_rpm)},
      {"mcs", OptionValue::kRequired, speed_limit("--mcs", &RangeOptions::mcs_rpm)},
      {"trip", OptionValue::kRequired, speed_limit("--trip", &RangeOptions::trip_rpm)},
      {"cpm", OptionValue::kNone, [&o](const char*) { o.cpm = true; }},
      {"backward", OptionValue::kNone, [&o](const char*) { o.backward = true; }},
  };
  // parse_options returns false at --help or -h and stops there. Options before the help are
  // already stored, later ones are not read. A BadArgument from any take propagates to the caller.
  o.help = !programs::parse_options(table, argc, argv);
  return o;
}

}  // namespace kormal::programs
