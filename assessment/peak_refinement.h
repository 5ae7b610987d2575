#pragma once
// A peak of a response curve located more closely than the grid it was found
// on, by further evaluations of the amplitude: golden-section search for the
// maximum, bisection for the half-power speeds N1 < Nc < N2 where the
// amplitude falls to peak/sqrt(2), and the amplification factor
// AF = Nc/(N2 - N1) of the half-power method.

#include <functional>
#include <optional>
#include <vector>

#include "assessment/grid_peaks.h"

namespace kormal::assessment {

// The amplitude at a speed [rpm], one solve of the system per call.
using AmplitudeAt = std::function<double(double rpm)>;

constexpr double kPeakTolerance = 0.1;         // rpm
constexpr double kHalfPowerTolerance = 0.01;   // rpm

struct Maximum {
  double rpm = 0;
  double amplitude = 0;
};

// The maximum of a curve with a single maximum on lo..hi, `known` a point of
// it within, to `tolerance`: the best point evaluated.
Maximum refine_maximum(const AmplitudeAt& amplitude, double lo, Maximum known, double hi, double tolerance);

// The speed between `at_or_below` (amplitude not above `level`) and `above`
// (amplitude above it) where the amplitude passes `level`, to `tolerance`.
double bisect_level(const AmplitudeAt& amplitude, double at_or_below, double above, double level,
                    double tolerance);

// Why a half-power speed or the peak itself is not where the method wants it.
enum class FlankEnd {
  kFound,       // the half-power speed was found
  kLeavesRange, // the sweep ends before the curve falls that far
  kRisesAgain,  // the curve rises again (another mode) before that
};

struct RefinedPeak {
  PeakKind kind = PeakKind::kInterior;
  double rpm = 0;        // Nc; at an end of the sweep the end speed
  double amplitude = 0;
  std::optional<double> n1, n2, af;
  FlankEnd below = FlankEnd::kFound, above = FlankEnd::kFound;
};

// The peak of the grid curve `grid` (amplitudes at the ascending speeds `rpm`)
// refined with `amplitude`. A peak at an end of the sweep is not refined: the
// maximum lies beyond the sweep.
RefinedPeak refine_peak(const std::vector<double>& rpm, const std::vector<double>& grid, const GridPeak& peak,
                        const AmplitudeAt& amplitude);

}  // namespace kormal::assessment
