#pragma once
// The vibration ellipse of one node. A translation of modulus a and phase phi
// moves as a sin(tau + phi), tau = omega t, so with
//   A = |x| cos phx, B = |x| sin phx, C = |y| cos phy, D = |y| sin phy
// the node is at x = A sin tau + B cos tau, y = C sin tau + D cos tau.

#include "base/arrays.h"

namespace kormal {

struct OrbitCoefficients {
  double a = 0, b = 0, c = 0, d = 0;
};

struct Ellipse {
  double ael = 0;   // semi-major axis [m]
  double bel = 0;   // semi-minor axis [m]
  double gel = 0;   // inclination of the major axis from x towards y [degree]
  double cel = 0;   // focal distance [m]
  double xa = 0;    // end of the major axis [m]
  double ya = 0;
  double faza = 0;  // angular position at tau = 0 [degree]
};

OrbitCoefficients orbit_coefficients(double mod_x, double phase_x, double mod_y, double phase_y);

// The coefficients of node n (from 1) from its four entries of the amplitude
// table amp(4n-3..4n): modulus and phase of x, modulus and phase of y.
OrbitCoefficients node_orbit_coefficients(const Array1<double>& amp, int n);

// A node whose x translation has zero amplitude is reported as immobilised.
inline bool is_fixed_node(const OrbitCoefficients& k) { return k.a == 0.0 && k.b == 0.0; }

// The ellipse of a node that is not fixed.
Ellipse ellipse(const OrbitCoefficients& k);

}  // namespace kormal
