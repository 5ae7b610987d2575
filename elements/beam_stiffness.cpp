#include "elements/beam_stiffness.h"

#include <cmath>

#include "base/constants.h"

namespace kormal {

namespace {

// Places the four bending coefficients into the 8x8 element matrix. Local
// order per node: x, x slope, y, y slope; the x plane (1, 2, 5, 6) and the
// y plane (3, 4, 7, 8) carry identical entries and are not coupled.
//   k1 deflection-deflection, k2 deflection-slope,
//   k3 slope-slope at one node, k4 slope-slope across the element.
void place_bending(double k1, double k2, double k3, double k4, ElementMatrix8& out) {
  out.clear();
  for (int p = 0; p <= 2; p += 2) {  // p = 0: x plane, p = 2: y plane
    const int w1 = 1 + p;  // deflection at the first node
    const int s1 = 2 + p;  // slope at the first node
    const int w2 = 5 + p;  // deflection at the second node
    const int s2 = 6 + p;  // slope at the second node

    out.em(w1, w1) = k1;
    out.em(w1, s1) = k2;
    out.em(w1, w2) = -k1;
    out.em(w1, s2) = k2;

    out.em(s1, w1) = k2;
    out.em(s1, s1) = k3;
    out.em(s1, w2) = -k2;
    out.em(s1, s2) = k4;

    out.em(w2, w1) = -k1;
    out.em(w2, s1) = -k2;
    out.em(w2, w2) = k1;
    out.em(w2, s2) = -k2;

    out.em(s2, w1) = k2;
    out.em(s2, s1) = k4;
    out.em(s2, w2) = -k2;
    out.em(s2, s2) = k3;
  }
}

}  // namespace

double section_moment(double outer, double inner) {
  const double pi = kPi;
  // Fourth powers by repeated squaring, (D*D)*(D*D), not D*D*D*D: the two
  // differ in the last bit, which the reference results depend on
  // (test_elements, BeamMass.StoredFactorsToTheLastBit).
  const double d4_outer = (outer * outer) * (outer * outer);
  const double d4_inner = (inner * inner) * (inner * inner);
  // The division by 64 is a multiplication by 0.015625 (exact, a power of two).
  return (pi * (d4_outer - d4_inner)) * 0.015625;
}

void beam_stiffness(const BeamElement& beam, double emod, ElementMatrix8& out) {
  const double len = beam.length;
  const double ei = emod * section_moment(beam.dzb, beam.dwb);  // bending stiffness [N m^2]
  const double l2 = len * len;
  const double l3 = (len * len) * len;

  const double k1 = (12.0 * ei) / l3;  // 12 EI / L^3
  const double k2 = (6.0 * ei) / l2;   //  6 EI / L^2
  const double k3 = (4.0 * ei) / len;  //  4 EI / L
  const double k4 = (2.0 * ei) / len;  //  2 EI / L

  place_bending(k1, k2, k3, k4, out);
  set_two_node_indices(out, beam.node_a, beam.node_b);
}

void timoshenko_beam_stiffness(const BeamElement& beam, double emod, double pois,
                               ElementMatrix8& out) {
  const double len = beam.length;
  const double outer = beam.dzb;
  const double ei = emod * section_moment(outer, beam.dwb);
  const double l2 = len * len;
  const double l3 = (len * len) * len;

  // Slenderness D / (2L) from the outer diameter alone. Below 0.05 shear
  // deformation is neglected (phi = 0) and the element is Bernoulli-Euler;
  // exactly 0.05 already counts as thick.
  const double r = outer / (2.0 * len);
  double phi = 0.0;
  if (r >= 0.05) {
    const double onu = 1.0 + pois;
    // Shear coefficient of the section, kappa = 6 (1+nu)^2 / (1 + 6 (1+nu)^2).
    const double six_onu2 = 6.0 * (onu * onu);
    const double kappa = six_onu2 / (1.0 + six_onu2);
    // Shear parameter phi = 24 (1+nu) r^2 / kappa = 6 (1+nu) (D/L)^2 / kappa.
    phi = ((24.0 * onu) * (r * r)) / kappa;
  }
  const double onephi = 1.0 + phi;

  const double k1 = (12.0 * ei) / (l3 * onephi);          // 12 EI / (L^3 (1+phi))
  const double k2 = (6.0 * ei) / (l2 * onephi);           //  6 EI / (L^2 (1+phi))
  const double k3 = ((4.0 + phi) * ei) / (len * onephi);  // (4+phi) EI / (L (1+phi))
  const double k4 = ((2.0 - phi) * ei) / (len * onephi);  // (2-phi) EI / (L (1+phi)), < 0 for phi > 2

  place_bending(k1, k2, k3, k4, out);
  set_two_node_indices(out, beam.node_a, beam.node_b);
}

}  // namespace kormal
