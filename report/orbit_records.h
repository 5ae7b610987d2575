#pragma once
// Orbit files: one revolution sampled at alpha = 0, 2.5, ..., 360 degrees
// (145 points), one record "1X,4(E11.5,1X)" per point holding t, x, y, alpha.

#include <string>

#include "report/ellipse.h"

namespace kormal {

constexpr int kOrbitPoints = 145;

// Appends the 145 records of the orbit x = (A - A0) sin tau + ..., i.e. of
// `orbit` relative to `reference` (a zero reference gives the absolute orbit).
void append_orbit_records(std::string& out, const OrbitCoefficients& orbit,
                          const OrbitCoefficients& reference, double omega);

}  // namespace kormal
