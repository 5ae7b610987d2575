#pragma once
// Values read back that are not finite (the response of an absurd input
// overflows to infinity, or to NaN where infinities meet) have no place in a
// picture, nor have finite values so large that the picture's scale, spans
// and coordinates computed from them would overflow (1e308 in a file): they
// are left out, and the caller says how many.

#include <cstddef>
#include <vector>

#include "report/orbit_file.h"
#include "sweep/result_reading.h"

namespace kormal::sweep {

// The largest magnitude drawn: far above any amplitude in metres or speed in
// rpm, far below where differences and products of two values overflow.
inline constexpr double kLargestDrawn = 1e100;

// Whether a value can be drawn: finite and of magnitude kLargestDrawn at most.
bool drawable(double value);

// Removes the points with a coordinate or an angle that cannot be drawn;
// returns how many were removed.
std::size_t drop_non_finite(std::vector<OrbitPoint>& points);

// Removes the rows (speeds) with any value that cannot be drawn; returns how
// many were removed.
std::size_t drop_non_finite(SweepTable& table);

// A picture some thousand pixels wide shows no more than a few thousand
// speeds of a curve.
inline constexpr std::size_t kRowsDrawn = 4000;

// Thins a table of more than `rows` speeds to at most `rows`, for a picture:
// the speeds fall into rows / 4 runs of consecutive speeds, and of each run
// the first and last speed and those of the smallest and largest semi-major
// axis are kept, in the order of the speeds, so that no peak or trough of
// the curve is lost. Returns the number of speeds before.
std::size_t thin_for_picture(SweepTable& table, std::size_t rows = kRowsDrawn);

}  // namespace kormal::sweep
