#pragma once
// Critical speeds read from a sweep, in the terms of API 684: the peaks of an
// amplitude curve, their amplification factor by the half-power method and
// their separation margin from the operating speed.

#include <optional>
#include <vector>

namespace kormal::sweep {

struct Peak {
  double rpm = 0;        // critical speed N_c: the sweep speed of the largest amplitude
  double amplitude = 0;  // the amplitude there
  // Half-power speeds N_1 < N_c < N_2 where the amplitude falls to peak/sqrt(2),
  // interpolated linearly between sweep points; absent when the curve does not
  // fall that far within the sweep before it rises again or the sweep ends.
  std::optional<double> n1, n2;
  std::optional<double> amplification;  // AF = N_c / (N_2 - N_1)
  std::optional<double> margin;         // SM = |N_c - N_op| / N_op * 100 [%]; absent for N_op = 0
};

// Peaks of amplitude(rpm): interior sweep points higher than the point before
// and not lower than the point after (the first point of a flat top counts).
// The ends of the sweep are never peaks. `rpm` ascending, same size.
std::vector<Peak> find_peaks(const std::vector<double>& rpm, const std::vector<double>& amplitude,
                             double operating_rpm);

// Below this amplification factor API 684 takes a mode as critically damped:
// no separation margin is required from it.
constexpr double kCriticallyDampedAF = 2.5;

}  // namespace kormal::sweep
