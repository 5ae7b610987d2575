#pragma once
// A peak of a response curve located more closely than the grid it was found
// on, by further evaluations of the amplitude: a search for the maximum
// between the neighbouring grid speeds, the half-power speeds N1 < Nc < N2
// where the amplitude falls to peak/sqrt(2) between the grid speeds that
// bracket them, and the amplification factor AF = Nc/(N2 - N1) of the
// half-power method.

#include <functional>
#include <optional>
#include <vector>

#include "assessment/grid_peaks.h"

namespace kormal::assessment {

// The amplitude at a speed [rpm], one solve of the system per call.
using AmplitudeAt = std::function<double(double rpm)>;

constexpr double kPeakTolerance = 0.1;         // rpm, of Nc
constexpr double kHalfPowerTolerance = 0.01;   // rpm, of N1 and N2

// A point of the curve: a speed and the amplitude there.
struct CurvePoint {
  double rpm = 0;
  double amplitude = 0;
};

// The maximum of a curve with a single maximum on lo..hi, `known` a point of
// it within, higher than the curve at lo and hi: the best point evaluated,
// within `tolerance` of the maximum (Brent's parabolic and golden-section
// search, which needs a fraction of the evaluations of golden sections alone
// on a smooth peak).
CurvePoint refine_maximum(const AmplitudeAt& amplitude, double lo, CurvePoint known, double hi, double tolerance);

// The speed between `at_or_below` (amplitude not above `level`) and `above`
// (amplitude above it), both evaluated already, where a continuous amplitude
// passes `level`, within `tolerance` (Brent's root finder: secant and inverse
// quadratic steps, bisection where they are slow).
double level_crossing(const AmplitudeAt& amplitude, CurvePoint at_or_below, CurvePoint above, double level,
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

// How closely Nc and N1, N2 are located.
struct SearchTolerances {
  double peak = kPeakTolerance;
  double half_power = kHalfPowerTolerance;
};

// The peak of the grid curve `grid` (amplitudes at the ascending speeds `rpm`)
// refined with `amplitude`. A peak at an end of the sweep is not refined: the
// maximum lies beyond the sweep.
RefinedPeak refine_peak(const std::vector<double>& rpm, const std::vector<double>& grid, const GridPeak& peak,
                        const AmplitudeAt& amplitude, const SearchTolerances& tolerances = {});

}  // namespace kormal::assessment
