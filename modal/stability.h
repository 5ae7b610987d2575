#pragma once
// Stability against aerodynamic cross coupling: a cross-coupled stiffness Q
// at one shaft node, k_xy = Q, k_yx = -Q in the convention where the force
// is -K q (Q > 0 feeds forward whirl), grown until the logarithmic decrement
// of the forward modes reaches zero at Q0. The decrement followed is the
// smallest among the forward modes of the mode table: the lowest forward
// mode of a rotor in squeeze-film or oil-film bearings can be so heavily
// damped (log dec of order 10) that cross coupling never turns it, while the
// first forward bending mode above it does.

#include <optional>
#include <vector>

#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"

namespace kormal::modal {

struct StabilityPoint {
  double q = 0.0;        // [N/m]
  double log_dec = 0.0;  // smallest of the forward modes
};

struct StabilityScan {
  std::vector<StabilityPoint> points;  // ascending q, Q0 among them when found
  std::optional<double> q0;            // where the log decrement reaches 0
};

// The rotor with Q added at the x and y deflections of `node`; false when
// either is fixed or not a degree of freedom of the model.
bool add_cross_coupling(ReducedRotor& rotor, int node, double q);

// The forward modes' smallest logarithmic decrement for Q = 0 and growing Q at
// angular speed omega: `points` values up to the first Q (doubling from a
// ten-thousandth of the node's direct stiffness) where it is negative, then
// Q0 refined between the two neighbouring values.
StabilityScan stability_scan(const ReducedRotor& rotor, int node, double omega,
                             const ModalSettings& settings, int points, int jobs);

}  // namespace kormal::modal
