#pragma once
// Separation margins between a critical speed and the operating speed range,
// as API 684 states them for the lateral analysis of a rotor.
//
// A mode whose amplification factor AF is below 2.5 is critically damped and
// needs no margin. Otherwise the margin required of a critical speed below the
// range is 17 (1 - 1/(AF - 1.5)) %, at most 16 %, of the minimum speed; of a
// critical speed above the range 10 + 17 (1 - 1/(AF - 1.5)) %, at most 26 %,
// of the maximum continuous speed.

#include <optional>

namespace kormal::assessment {

constexpr double kCriticallyDampedAF = 2.5;

struct OperatingRange {
  double min_rpm = 0;   // lowest operating speed
  double mcs_rpm = 0;   // maximum continuous speed
  double trip_rpm = 0;  // trip speed, not below mcs_rpm
};

enum class Side { kBelow, kWithin, kAbove };

// Where a critical speed lies against the range; a speed on an edge counts as
// outside (margin 0).
Side side_of(double critical_rpm, const OperatingRange& range);

// The separation margin [%]: below the range from the minimum speed, above it
// from the maximum continuous speed; within the range the distance to the
// nearer edge, negative.
double separation_margin(double critical_rpm, const OperatingRange& range);

// The margin [%] required on `side` for an amplification factor `af`; an
// unknown factor (the half-power band not found) takes the largest margin.
// Within the range the nearer edge decides which rule applies.
double required_margin(std::optional<double> af, Side side);

struct MarginVerdict {
  Side side = Side::kBelow;
  double margin = 0;    // actual [%]
  double required = 0;  // [%]
  bool pass = false;
};

// The verdict for one critical speed; the range needs min_rpm > 0 below and
// mcs_rpm > 0 above (the caller checks).
MarginVerdict margin_verdict(double critical_rpm, std::optional<double> af, const OperatingRange& range);

}  // namespace kormal::assessment
