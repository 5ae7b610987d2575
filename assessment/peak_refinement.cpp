#include "assessment/peak_refinement.h"

#include <cmath>

namespace kormal::assessment {
namespace {

// The half-power speed on one flank of the peak at `peak`: walks the grid
// points beyond the peak in direction `step` while the curve falls, then
// bisects between the first point at or below the level and the point before.
std::optional<double> half_power_speed(const std::vector<double>& rpm, const std::vector<double>& grid,
                                       const Maximum& peak, int step, const AmplitudeAt& amplitude,
                                       FlankEnd& end) {
  const double level = peak.amplitude / std::sqrt(2.0);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(rpm.size());
  // First grid point strictly beyond the peak in the direction of the step.
  std::ptrdiff_t k = 0;
  if (step > 0) {
    while (k < n && rpm[static_cast<std::size_t>(k)] <= peak.rpm) ++k;
  } else {
    k = n - 1;
    while (k >= 0 && rpm[static_cast<std::size_t>(k)] >= peak.rpm) --k;
  }
  double inner = peak.rpm, inner_amplitude = peak.amplitude;
  for (; k >= 0 && k < n; k += step) {
    const double a = grid[static_cast<std::size_t>(k)];
    const double at = rpm[static_cast<std::size_t>(k)];
    if (a <= level) {
      end = FlankEnd::kFound;
      return bisect_level(amplitude, at, inner, level, kHalfPowerTolerance);
    }
    if (a > inner_amplitude) {
      end = FlankEnd::kRisesAgain;
      return std::nullopt;
    }
    inner = at;
    inner_amplitude = a;
  }
  end = FlankEnd::kLeavesRange;
  return std::nullopt;
}

}  // namespace

Maximum refine_maximum(const AmplitudeAt& amplitude, double lo, Maximum known, double hi, double tolerance) {
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  Maximum best = known;
  const auto evaluate = [&](double x) {
    const double a = amplitude(x);
    if (a > best.amplitude) best = {x, a};
    return a;
  };
  double a = lo, b = hi;
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = evaluate(c), fd = evaluate(d);
  while (b - a > tolerance) {
    if (fc >= fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = evaluate(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = evaluate(d);
    }
  }
  return best;
}

double bisect_level(const AmplitudeAt& amplitude, double at_or_below, double above, double level,
                    double tolerance) {
  while (std::fabs(above - at_or_below) > tolerance) {
    const double mid = 0.5 * (at_or_below + above);
    if (amplitude(mid) > level) {
      above = mid;
    } else {
      at_or_below = mid;
    }
  }
  return 0.5 * (at_or_below + above);
}

RefinedPeak refine_peak(const std::vector<double>& rpm, const std::vector<double>& grid, const GridPeak& peak,
                        const AmplitudeAt& amplitude) {
  RefinedPeak r;
  r.kind = peak.kind;
  const std::size_t i = peak.index;
  Maximum top{rpm[i], grid[i]};
  if (peak.kind == PeakKind::kInterior) {
    top = refine_maximum(amplitude, rpm[i - 1], top, rpm[i + 1], kPeakTolerance);
  }
  r.rpm = top.rpm;
  r.amplitude = top.amplitude;
  if (peak.kind == PeakKind::kFallingAtStart) {
    r.below = FlankEnd::kLeavesRange;
  } else {
    r.n1 = half_power_speed(rpm, grid, top, -1, amplitude, r.below);
  }
  if (peak.kind == PeakKind::kRisingAtEnd) {
    r.above = FlankEnd::kLeavesRange;
  } else {
    r.n2 = half_power_speed(rpm, grid, top, +1, amplitude, r.above);
  }
  if (r.n1 && r.n2) r.af = r.rpm / (*r.n2 - *r.n1);
  return r;
}

}  // namespace kormal::assessment
