#pragma once
// The options of the companion tools that say how results are reviewed and
// shown: the operating speed range (--min-rpm, --mcs, --trip) and the units of
// amplitudes (--units m|um|mil, --pk-pk).

#include <optional>
#include <string_view>

#include "assessment/amplitude_units.h"
#include "assessment/separation_margin.h"

namespace kormal::programs {

struct RangeOptions {
  std::optional<double> min_rpm, mcs_rpm, trip_rpm;
};

// The operating range: a limit not given is the case's own speed, except the
// trip speed, which is then the maximum continuous speed; the minimum is not
// above the maximum continuous speed and that not above the trip speed.
// Nothing when the range would end at 0 rpm (no operating speed to judge by).
// Throws BadArgument for a range whose limits are out of order.
std::optional<assessment::OperatingRange> operating_range(const RangeOptions& options, double case_rpm);

// The value of --units; throws BadArgument for another unit.
assessment::LengthUnit parse_units_option(std::string_view text);

}  // namespace kormal::programs
