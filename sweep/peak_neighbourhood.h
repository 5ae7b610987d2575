#pragma once
// The response around each refined peak at speeds of its own, for pictures:
// a grid of a sweep passes a sharp peak in a few points, and a polar plot
// drawn through them shows the modal circle as a triangle.
//
// Near a lightly damped mode the response vector runs round a circle, and the
// phase lag behind the mode's own phase is theta with
// N = Nc + h tan(theta), h = (N2 - N1) / 2 the half bandwidth; the speeds at
// even steps of theta from -85 to 85 degrees therefore put the points at even
// steps round the circle (the half-power speeds at theta = +-45 degrees), and
// the outermost lie 11 half bandwidths from the peak.

#include <vector>

#include "sweep/result_reading.h"
#include "sweep/sweep_review.h"

namespace kormal::sweep {

// The step of theta between the speeds of a neighbourhood [deg].
constexpr double kNeighbourhoodStep = 5.0;

// The speeds, ascending and each once, that trace the neighbourhood of every
// interior peak of `review` within grid.front()..grid.back(), leaving out the
// grid's own speeds. The peaks of several places that lie within a quarter of
// a half bandwidth of one another (the same mode seen at several places)
// share one neighbourhood; a peak without both half-power speeds takes the
// spacing of the grid around it as its half bandwidth. Where neighbourhoods
// overlap, the sharpest keeps all its speeds, and a speed of a broader one is
// left out when a speed of a sharper one lies within half its step to its
// neighbours round its own circle: every flank is traced once, at the finer
// of the steps there.
std::vector<double> neighbourhood_speeds(const SweepReview& review, const std::vector<double>& grid);

// The rows of `grid` and of `near` in one table in the order of the speeds; a
// speed of `near` that the grid holds already is taken from the grid.
SweepTable merged_by_speed(const SweepTable& grid, const SweepTable& near);

}  // namespace kormal::sweep
