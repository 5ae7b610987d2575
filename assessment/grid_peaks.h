#pragma once
// The maxima of an amplitude curve sampled on a grid of speeds that count as
// peaks. A maximum counts when its prominence - its height above the higher of
// the two lowest points that separate it from higher ground on either side (or
// from the end of the curve) - exceeds a fraction of its height, so that a
// wiggle in the last digits of a flat stretch is not taken for a resonance.

#include <cstddef>
#include <vector>

namespace kormal::assessment {

// The fraction of its own height by which a peak must stand out.
constexpr double kMinProminence = 0.01;

enum class PeakKind {
  kInterior,        // higher than the point before, not lower than the point after
  kRisingAtEnd,     // the last point, the curve still rising towards it
  kFallingAtStart,  // the first point, the curve falling from it
};

struct GridPeak {
  std::size_t index = 0;
  PeakKind kind = PeakKind::kInterior;
  double prominence = 0;
};

// The peaks of `amplitude` in ascending order of index. At an end of the
// curve only the side that exists counts for the prominence. The first point
// of a flat top is the peak.
std::vector<GridPeak> grid_peaks(const std::vector<double>& amplitude, double min_prominence = kMinProminence);

}  // namespace kormal::assessment
