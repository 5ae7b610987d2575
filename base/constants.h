#pragma once
// The approximations of pi that the results depend on, each in the one place
// it is used. Every one of them is pinned by the reference cases: replacing one
// by another moves the last printed digits.

#include <numbers>

namespace kormal {

// Full double precision (what four times the arctangent of 1 gives): element
// matrices, ellipse angles and the companions' plots.
inline constexpr double kPi = std::numbers::pi;

// pi and 2 pi rounded to single precision and widened: the angular speed, the
// sampling angles of the orbit files and the quadrants of the phases.
inline constexpr double kPiSingle = 3.1415927410125732;
inline constexpr double kTwoPiSingle = 6.2831854820251465;

// The truncated values of the unbalance forces: 3.1415 held in single
// precision (3.1414999961853027 widened) turns the phase in degrees into
// radians, and 1.5707 is the quarter turn by which the x force leads the y force.
inline constexpr double kPiTruncatedSingle = 3.1414999961853027;
inline constexpr double kQuarterTurnTruncated = 1.5707;

}  // namespace kormal
