#pragma once
// What the sweep tables give for one orbit at one speed: amplitude and phase of
// x and y, the axes of the ellipse and the direction of whirl.
//
// A translation of modulus a and phase phi moves as a sin(tau + phi), tau = omega t;
// x = A sin tau + B cos tau, y = C sin tau + D cos tau. The rotor turns from +x
// towards +y, so the orbit whirls forward (with the rotation) when
// x y' - y x' = B C - A D > 0 and backward when it is negative.

#include "model/whirl.h"
#include "report/ellipse.h"

namespace kormal::sweep {

// The whirl of an orbit of coefficients k: none for a node at rest or a
// straight-line orbit.
Whirl whirl_of(const OrbitCoefficients& k);

struct OrbitSummary {
  double amp_x = 0, phase_x = 0;  // [m 0-peak], [degree] in 0..360
  double amp_y = 0, phase_y = 0;
  double ael = 0, bel = 0;        // semi-major and semi-minor axis [m]
  double gel = 0;                 // inclination of the major axis from x towards y [degree]
  Whirl whirl = Whirl::kNone;
  OrbitCoefficients k;            // x = a sin tau + b cos tau, y = c sin tau + d cos tau [m]
};

// The orbit of a node from its entries of the amplitude table (moduli, phases
// in radians). A node whose x does not move is at rest, as in the report.
OrbitSummary node_orbit(double mod_x, double phase_x, double mod_y, double phase_y);

// The orbit of a journal relative to its housing (journal minus housing).
OrbitSummary relative_orbit(const OrbitCoefficients& journal, const OrbitCoefficients& housing);

// The semi-major axis that node_orbit (node) or relative_orbit (a bearing)
// gives for an orbit of coefficients k.
double semi_major_axis(const OrbitCoefficients& k, bool node);

// The axes as in the report, except for a straight-line orbit (B = D = 0),
// which the report prints as its two amplitudes: here the semi-major axis is
// the half length of the segment and the semi-minor axis 0.
Ellipse sweep_ellipse(const OrbitCoefficients& k);

}  // namespace kormal::sweep
