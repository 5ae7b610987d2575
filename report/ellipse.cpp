// The vibration ellipse of one node from the four orbit coefficients.
//
// x(tau) = A sin tau + B cos tau, y(tau) = C sin tau + D cos tau. The squared
// distance from the centre, x^2 + y^2, is stationary where
//   tan^2 tau - 2 r tan tau - 1 = 0,  r = p/q,
//   p = A^2 - B^2 + C^2 - D^2,  q = 2 (A B + C D),
// whose two roots, a quarter turn apart, are the phases of the ends of the
// major and the minor axis.

#include "report/ellipse.h"

#include <cmath>

#include "base/constants.h"

namespace kormal {

namespace {

// The inclination of the major axis is turned into degrees with 1/pi, pi
// taken in single precision (3.1415927410125732) and widened.
constexpr double kInverseSinglePi = 0.31830987732601135;

}  // namespace

OrbitCoefficients node_orbit_coefficients(const Array1<double>& amp, int n) {
  return orbit_coefficients(amp(4 * n - 3), amp(4 * n - 2), amp(4 * n - 1), amp(4 * n));
}

OrbitCoefficients orbit_coefficients(double mod_x, double phase_x, double mod_y, double phase_y) {
  // A translation of modulus m and phase phi moves as m sin(tau + phi)
  // = (m cos phi) sin tau + (m sin phi) cos tau.
  OrbitCoefficients k;
  k.a = mod_x * std::cos(phase_x);
  k.b = mod_x * std::sin(phase_x);
  k.c = mod_y * std::cos(phase_y);
  k.d = mod_y * std::sin(phase_y);
  return k;
}

Ellipse ellipse(const OrbitCoefficients& k) {
  const double a = k.a;
  const double b = k.b;
  const double c = k.c;
  const double d = k.d;
  Ellipse e;

  if (b == 0.0 && d == 0.0) {
    // Both translations in phase or in opposite phase: the orbit is a segment
    // through the centre. Its "axes" are printed as the two amplitudes, its
    // "focal distance" as -C/A. At tau = 0 the node sits at the centre of the
    // segment, where no angle exists; the phase is given as 0.
    e.ael = a;
    e.bel = c;
    e.gel = 0.0;
    e.cel = -c / a;
    e.xa = a;
    e.ya = 0.0;
    e.faza = 0.0;
    return e;
  }

  // Phase at tau = 0: the starting point (B, D) counted from +x in the sense
  // of -y, in 0..360 off the axes. With B = 0 the quotient is infinite and the
  // principal value is +90 for D > 0, -90 for D < 0; adding +0.0 turns a
  // negative zero B into a positive one, so that the sign comes from D alone.
  const double f0 = std::atan(d / (b + 0.0)) * 180.0 / kPi;
  if (b > 0.0 && d < 0.0) {
    e.faza = -f0;
  } else if (b < 0.0 && d < 0.0) {
    e.faza = 180.0 - f0;
  } else if (b < 0.0 && d > 0.0) {
    e.faza = 180.0 - f0;
  } else if (b > 0.0 && d > 0.0) {
    e.faza = 360.0 - f0;
  } else {
    e.faza = f0;  // on an axis: B = 0 or D = 0
  }

  // Phases of the axes.
  const double p = a * a - b * b + c * c - d * d;
  const double q = 2.0 * (a * b + c * d);
  double tau1 = 0.0;
  double tau2 = 0.0;
  if (q == 0.0 && p != 0.0) {
    // The axes lie along x and y: the extremes of the distance are at
    // tau = 0 (the point (B, D)) and tau = 90 degrees (the point (A, C)).
    // The general formula with r = 0 would sample at +-45 degrees, where both
    // distances are equal, and report a circle.
    tau1 = 0.0;
    tau2 = 0.5 * kPi;
  } else {
    // q = 0 and p = 0 is the circle: every direction is an axis, r = 0.
    const double r = (q == 0.0) ? 0.0 : p / q;
    const double s = std::sqrt(r * r + 1.0);
    tau1 = std::atan(r - s);
    tau2 = std::atan(r + s);
  }

  const double xi1 = a * std::sin(tau1) + b * std::cos(tau1);
  const double eta1 = c * std::sin(tau1) + d * std::cos(tau1);
  const double r1 = std::sqrt(xi1 * xi1 + eta1 * eta1);
  const double xi2 = a * std::sin(tau2) + b * std::cos(tau2);
  const double eta2 = c * std::sin(tau2) + d * std::cos(tau2);
  const double r2 = std::sqrt(xi2 * xi2 + eta2 * eta2);

  // A tie goes to the tau1 point.
  if (r2 > r1) {
    e.ael = r2;
    e.bel = r1;
    e.xa = xi2;
    e.ya = eta2;
  } else {
    e.ael = r1;
    e.bel = r2;
    e.xa = xi1;
    e.ya = eta1;
  }

  // Inclination from x towards y in -90..90; with XA = 0 the quotient is
  // infinite and the inclination +-90 with the sign of YA.
  e.gel = std::atan(e.ya / (e.xa + 0.0)) * 180.0 * kInverseSinglePi;
  e.cel = std::sqrt(e.ael * e.ael - e.bel * e.bel);
  return e;
}

}  // namespace kormal
