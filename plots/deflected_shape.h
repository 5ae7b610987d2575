#pragma once
// The deflected shape of the shaft at one instant: where the largest orbit
// reaches the end of its major axis, every node's displacement along that
// axis, so that the picture shows the signs the envelope of the orbits hides.

#include <vector>

#include "report/ellipse.h"

namespace kormal::plots {

// `k` the orbit coefficients of the nodes, `semi_major` their semi-major axes
// (the largest picks the instant). A shaft at rest gives zeros.
std::vector<double> deflection_at_largest(const std::vector<OrbitCoefficients>& k,
                                          const std::vector<double>& semi_major);

}  // namespace kormal::plots
