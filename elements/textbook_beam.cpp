#include "elements/textbook_beam.h"

#include "base/constants.h"
#include "elements/beam_stiffness.h"

namespace kormal {

namespace {

// One bending plane in the order (deflection a, slope a, deflection b, slope b).
using PlaneBlock = double[4][4];

// Local numbers of the four plane degrees of freedom: x plane 1, 2, 5, 6;
// y plane 3, 4, 7, 8.
constexpr int kXPlane[4] = {1, 2, 5, 6};
constexpr int kYPlane[4] = {3, 4, 7, 8};

// The same block in both planes, nothing between them.
void place_both_planes(const PlaneBlock& b, const BeamElement& beam, ElementMatrix8& out) {
  out.clear();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.em(kXPlane[i], kXPlane[j]) = b[i][j];
      out.em(kYPlane[i], kYPlane[j]) = b[i][j];
    }
  }
  set_two_node_indices(out, beam.node_a, beam.node_b);
}

// Rotary inertia block of the cross-section rotations, rho I / ((1+phi)^2 L)
// times the integrals of the rotation shape functions; with phi = 0 the
// classical rho I / (30 L) (36, 3L, -36, 3L; 3L, 4L^2, -3L, -L^2; ...).
void rotary_block(double rho_i, double len, double phi, PlaneBlock& b) {
  const double f = rho_i / ((1.0 + phi) * (1.0 + phi) * len);
  const double l2 = len * len;
  const double r11 = 6.0 / 5.0;
  const double r12 = (1.0 / 10.0 - phi / 2.0) * len;
  const double r22 = (2.0 / 15.0 + phi / 6.0 + phi * phi / 3.0) * l2;
  const double r24 = (-1.0 / 30.0 - phi / 6.0 + phi * phi / 6.0) * l2;
  const PlaneBlock r = {{r11, r12, -r11, r12},
                        {r12, r22, -r12, r24},
                        {-r11, -r12, r11, -r12},
                        {r12, r24, -r12, r22}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) b[i][j] = f * r[i][j];
  }
}

double annulus_area(double outer, double inner) {
  return kPi * (outer * outer - inner * inner) / 4.0;
}

}  // namespace

double hollow_shear_coefficient(double pois, double outer, double inner) {
  const double m = outer > 0.0 ? inner / outer : 0.0;
  const double m2 = m * m;
  const double s = (1.0 + m2) * (1.0 + m2);
  return 6.0 * (1.0 + pois) * s / ((7.0 + 6.0 * pois) * s + (20.0 + 12.0 * pois) * m2);
}

double timoshenko_shear_parameter(const BeamElement& beam, double pois) {
  // 12 E I / (kappa G A L^2) with G = E / (2 (1+nu)) is 24 (1+nu) (I/A) / (kappa L^2),
  // and I/A of an annulus is (D^2 + d^2)/16: finite even for a section of no area.
  const double kappa = hollow_shear_coefficient(pois, beam.dzb, beam.dwb);
  const double i_over_a = (beam.dzb * beam.dzb + beam.dwb * beam.dwb) / 16.0;
  return 24.0 * (1.0 + pois) * i_over_a / (kappa * beam.length * beam.length);
}

void textbook_beam_stiffness(const BeamElement& beam, double emod, double phi, ElementMatrix8& out) {
  const double len = beam.length;
  const double f = emod * section_moment(beam.dzb, beam.dwb) / ((1.0 + phi) * len * len * len);
  const double k1 = 12.0 * f;
  const double k2 = 6.0 * len * f;
  const double k3 = (4.0 + phi) * len * len * f;
  const double k4 = (2.0 - phi) * len * len * f;
  const PlaneBlock b = {{k1, k2, -k1, k2},
                        {k2, k3, -k2, k4},
                        {-k1, -k2, k1, -k2},
                        {k2, k4, -k2, k3}};
  place_both_planes(b, beam, out);
}

void textbook_beam_mass(const BeamElement& beam, double ro, double phi, ElementMatrix8& out) {
  const double len = beam.length;
  const double p2 = phi * phi;
  // Translational part, rho A L / (1+phi)^2 times the integrals of the
  // deflection shape functions; with phi = 0 the classical
  // rho A L / 420 (156, 22L, 54, -13L; 22L, 4L^2, 13L, -3L^2; ...).
  const double f = ro * annulus_area(beam.dzm, beam.dwm) * len / ((1.0 + phi) * (1.0 + phi));
  const double t11 = f * (13.0 / 35.0 + 7.0 * phi / 10.0 + p2 / 3.0);
  const double t12 = f * (11.0 / 210.0 + 11.0 * phi / 120.0 + p2 / 24.0) * len;
  const double t13 = f * (9.0 / 70.0 + 3.0 * phi / 10.0 + p2 / 6.0);
  const double t14 = f * (13.0 / 420.0 + 3.0 * phi / 40.0 + p2 / 24.0) * len;
  const double t22 = f * (1.0 / 105.0 + phi / 60.0 + p2 / 120.0) * len * len;
  const double t24 = f * (1.0 / 140.0 + phi / 60.0 + p2 / 120.0) * len * len;
  PlaneBlock b = {{t11, t12, t13, -t14},
                  {t12, t22, t14, -t24},
                  {t13, t14, t11, -t12},
                  {-t14, -t24, -t12, t22}};

  PlaneBlock r;
  rotary_block(ro * section_moment(beam.dzm, beam.dwm), len, phi, r);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) b[i][j] += r[i][j];
  }
  place_both_planes(b, beam, out);
}

void textbook_beam_gyroscopic(const BeamElement& beam, double omega, double ro, double phi,
                              ElementMatrix8& out) {
  // Polar moment of the section per length: 2 rho I.
  PlaneBlock r;
  rotary_block(2.0 * omega * ro * section_moment(beam.dzm, beam.dwm), beam.length, phi, r);
  out.clear();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.em(kXPlane[i], kYPlane[j]) = r[i][j];
      out.em(kYPlane[i], kXPlane[j]) = -r[i][j];
    }
  }
  set_two_node_indices(out, beam.node_a, beam.node_b);
}

}  // namespace kormal
