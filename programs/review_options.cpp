/*
 * Turns the speed-range options and the --units text into the assessment types. Both functions
 * throw BadArgument for values they cannot accept.
 */
#include "programs/review_options.h"

#include <algorithm>
#include <string>

#include "textio/csv.h"
#include "sweep/speed_list.h"

namespace kormal::programs {

std::optional<assessment::OperatingRange> operating_range(const RangeOptions& options, double case_rpm) {
  assessment::OperatingRange r;
  // With a case speed of 3000 and only --mcs 2500, min is min(3000, 2500) = 2500, and mcs and trip
  // are both 2500. With only --min-rpm 3500, mcs is max(3000, 3500) = 3500 and trip is 3500.
  r.min_rpm = options.min_rpm.value_or(std::min(case_rpm, options.mcs_rpm.value_or(case_rpm)));
  r.mcs_rpm = options.mcs_rpm.value_or(std::max(case_rpm, r.min_rpm));
  r.trip_rpm = options.trip_rpm.value_or(r.mcs_rpm);
  if (r.min_rpm > r.mcs_rpm) {
    throw sweep::BadArgument("--min-rpm " + number_shortest(r.min_rpm) + " is above the maximum continuous speed " +
                      number_shortest(r.mcs_rpm));
  }
  if (r.mcs_rpm > r.trip_rpm) {
    throw sweep::BadArgument("--trip " + number_shortest(r.trip_rpm) + " is below the maximum continuous speed " +
                      number_shortest(r.mcs_rpm));
  }
  // The order checks run first, so a case speed of 0 with no options passes them and yields
  // nothing here.
  if (!(r.mcs_rpm > 0.0)) return std::nullopt;
  return r;
}

assessment::LengthUnit parse_units_option(std::string_view text) {
  const auto unit = assessment::parse_length_unit(text);
  if (!unit) throw sweep::BadArgument("expected m, um or mil, not '" + std::string(text) + "'");
  return *unit;
}

}  // namespace kormal::programs
