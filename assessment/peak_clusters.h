#pragma once
// The stretch of the grid that refining a peak looks at, and the peaks whose
// stretches overlap: the peaks of one mode at every place of a rotor lie in
// the same grid intervals, so that one set of further solves serves them all.

#include <cstddef>
#include <vector>

#include "assessment/grid_peaks.h"

namespace kormal::assessment {

// Grid indices lo <= hi.
struct GridSpan {
  std::size_t lo = 0, hi = 0;
};

// The grid points a refinement of `peak` of the curve `grid` needs: the
// neighbours of the grid's maximum, between which the maximum lies, and on
// each flank the walk away from it while the curve falls, up to the first
// point at or below the half-power level of the grid's maximum (the refined
// maximum is higher, so its half-power speed lies no farther out), the
// lowest point before the curve rises again, or the end of the sweep.
GridSpan refinement_span(const std::vector<double>& grid, const GridPeak& peak);

// The grid points between which the maximum of `peak` lies, on a grid of
// `points` speeds: its neighbours, or at an end of the sweep the end and its
// neighbour.
GridSpan peak_bracket(std::size_t points, const GridPeak& peak);

// The spans that overlap, directly or through others, gathered into groups:
// each group lists its spans by index, ascending, and the groups come in the
// order of their lowest grid point. Spans that only touch at a grid point
// are apart.
std::vector<std::vector<std::size_t>> overlapping_spans(const std::vector<GridSpan>& spans);

}  // namespace kormal::assessment
