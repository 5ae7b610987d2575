/*
 * Computes how far a critical speed lies from the operating range and the margin its amplification
 * factor requires, then compares the two. side_of classifies the speed, separation_margin measures
 * it, and required_margin applies the rule for one side. margin_verdict combines them, and for a
 * speed within the range it takes the rule of the nearer edge.
 */
#include "assessment/separation_margin.h"

#include <algorithm>

namespace kormal::assessment {
namespace {

constexpr double kLargestBelow = 16.0;
constexpr double kLargestAbove = 26.0;

// 17 (1 - 1/(AF - 1.5)) [%], the part of the rule shared by both sides.
double af_term(double af) { return 17.0 * (1.0 - 1.0 / (af - 1.5)); }

// Compares relative distances, each divided by its own edge speed, and a tie goes to the minimum.
// For min 3000, mcs 5000 and critical 3600, 0.2 <= 0.28, so the minimum is nearer.
bool nearer_to_minimum(double critical_rpm, const OperatingRange& range) {
  return (critical_rpm - range.min_rpm) / range.min_rpm <= (range.mcs_rpm - critical_rpm) / range.mcs_rpm;
}

}  // namespace

Side side_of(double critical_rpm, const OperatingRange& range) {
  if (critical_rpm <= range.min_rpm) return Side::kBelow;
  if (critical_rpm >= range.mcs_rpm) return Side::kAbove;
  return Side::kWithin;
}

double separation_margin(double critical_rpm, const OperatingRange& range) {
  switch (side_of(critical_rpm, range)) {
    case Side::kBelow:
      return (range.min_rpm - critical_rpm) / range.min_rpm * 100.0;
    case Side::kAbove:
      return (critical_rpm - range.mcs_rpm) / range.mcs_rpm * 100.0;
    case Side::kWithin:
      break;
  }
  // Within the range the result is negative. The same 3600 rpm example gives -min(0.2, 0.28) * 100
  // = -20 %.
  return -std::min((critical_rpm - range.min_rpm) / range.min_rpm,
                   (range.mcs_rpm - critical_rpm) / range.mcs_rpm) * 100.0;
}

double required_margin(std::optional<double> af, Side side) {
  const bool below = side == Side::kBelow;
  if (!af) return below ? kLargestBelow : kLargestAbove;
  if (*af < kCriticallyDampedAF) return 0.0;
  // For AF 5, af_term = 17 (1 - 1/3.5) ≈ 12.14, so the requirement is 12.14 % below and 22.14 %
  // above, both under their caps.
  return below ? std::min(kLargestBelow, af_term(*af)) : std::min(kLargestAbove, 10.0 + af_term(*af));
}

MarginVerdict margin_verdict(double critical_rpm, std::optional<double> af, const OperatingRange& range) {
  MarginVerdict v;
  v.side = side_of(critical_rpm, range);
  v.margin = separation_margin(critical_rpm, range);
  Side rule = v.side;
  if (rule == Side::kWithin) rule = nearer_to_minimum(critical_rpm, range) ? Side::kBelow : Side::kAbove;
  v.required = required_margin(af, rule);
  // A critically damped mode passes even with the negative margin it has within the range.
  v.pass = v.required == 0.0 || v.margin >= v.required;
  return v;
}

}  // namespace kormal::assessment
