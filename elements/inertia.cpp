#include "elements/inertia.h"

#include <cmath>

#include "base/constants.h"

#include "elements/beam_stiffness.h"

namespace kormal {

namespace {

// Stored factors of the mass coefficients, each formed exactly as written:
// 11*(1/210) is not the double nearest 11/210, and 6*0.2 is
// 1.2000000000000002, not 1.2; the reference results depend on these bits
// (test_elements, BeamMass.StoredFactorsToTheLastBit).
// Translational (cross-section area) parts, rho A L / 420 times 156, 22L, 54, 13L, 4L^2, 3L^2:
constexpr double kA1 = 13.0 * (1.0 / 35.0);   // 156/420 = 13/35
constexpr double kA2 = 11.0 * (1.0 / 210.0);  //  22/420 = 11/210
constexpr double kA3 = 9.0 * (1.0 / 70.0);    //  54/420 =  9/70
constexpr double kA4 = 13.0 * (1.0 / 420.0);  //  13/420
constexpr double kA5 = 2.0 / 210.0;           //   4/420 =  1/105
constexpr double kA6 = 1.0 / 140.0;           //   3/420 =  1/140
// Rotary (area moment) parts, rho I / (30 L) times 36, 3L, 4L^2, L^2:
constexpr double kI1 = 6.0 * 0.2;           //  36/30 = 6/5
constexpr double kI2 = 0.1;                 //   3/30 = 1/10
constexpr double kI5 = 2.0 * (1.0 / 15.0);  //   4/30 = 2/15
constexpr double kI6 = 1.0 / 30.0;          //   1/30

// 1/12 of the squared thickness in the disk's gyroscopic term (the double
// nearest 1/12).
constexpr double kTwelfth = 0.08333333333333333;

double full_pi() { return kPi; }

// Mass of a disk with outer diameter ds_outer, bore ds_inner and thickness h
// [m] for density rho [kg/m^3]: pi rho (Ds^2 - ds^2) h / 4.
double disk_mass(double rho, double ds_outer, double ds_inner, double h) {
  const double pi = full_pi();
  return (((pi * rho) * (ds_outer * ds_outer - ds_inner * ds_inner)) * h) * 0.25;
}

}  // namespace

void beam_mass(const BeamElement& beam, double ro, ElementMatrix8& out) {
  const double pi = full_pi();
  const double len = beam.length;
  const double l2 = len * len;
  const double dm_outer = beam.dzm;
  const double dm_inner = beam.dwm;
  // Translational mass from the mass diameters, rotary inertia from the
  // stiffness diameters (the same I as the bending stiffness).
  const double area = (pi * (dm_outer * dm_outer - dm_inner * dm_inner)) * 0.25;  // [m^2]
  const double moment = section_moment(beam.dzb, beam.dwb);                            // [m^4]
  const double rl = ro * len;  // rho L [kg/m^2]

  // m1 = rho L (13 A / 35 + 6 I / (5 L^2))
  const double m1 = rl * ((kA1 * area) + ((kI1 * moment) / l2));
  // m2 = rho L (11 A L / 210 + I / (10 L))
  const double m2 = rl * (((kA2 * area) * len) + ((kI2 * moment) / len));
  // m3 = rho L (9 A / 70 - 6 I / (5 L^2))
  const double m3 = rl * ((kA3 * area) - ((kI1 * moment) / l2));
  // m4 = rho L (13 A L / 420 - I / (10 L)); negative for short, thick elements
  const double m4 = rl * (((kA4 * area) * len) - ((kI2 * moment) / len));
  // m5 = rho L (A L^2 / 105 + 2 I / 15)
  const double m5 = rl * (((kA5 * area) * l2) + (kI5 * moment));
  // m6 = rho L (A L^2 / 140 + I / 30)
  const double m6 = rl * (((kA6 * area) * l2) + (kI6 * moment));

  out.clear();
  for (int p = 0; p <= 2; p += 2) {  // p = 0: x plane (1, 2, 5, 6), p = 2: y plane (3, 4, 7, 8)
    const int w1 = 1 + p;
    const int s1 = 2 + p;
    const int w2 = 5 + p;
    const int s2 = 6 + p;

    out.em(w1, w1) = m1;
    out.em(w1, s1) = m2;
    out.em(w1, w2) = m3;
    out.em(w1, s2) = -m4;

    out.em(s1, w1) = m2;
    out.em(s1, s1) = m5;
    out.em(s1, w2) = m4;
    out.em(s1, s2) = -m6;

    out.em(w2, w1) = m3;
    out.em(w2, s1) = m4;
    out.em(w2, w2) = m1;
    out.em(w2, s2) = -m2;

    out.em(s2, w1) = -m4;
    out.em(s2, s1) = -m6;
    out.em(s2, w2) = -m2;
    out.em(s2, s2) = m5;
  }
  set_two_node_indices(out, beam.node_a, beam.node_b);
}

void disk_mass_matrix(const DiskElement& disk, double rod, ElementMatrix4& out) {
  const double m = disk_mass(rod, disk.sdz, disk.sdw, disk.gd);  // [kg]
  const double r_outer = 0.5 * disk.sdz;
  const double r_inner = 0.5 * disk.sdw;
  // Diametral moment of inertia of this model: the difference of the squared
  // radii, not their sum, and no thickness term.
  const double j = (m * (r_outer * r_outer - r_inner * r_inner)) / 2.0;  // [kg m^2]

  out.clear();
  out.em(1, 1) = m;  // x deflection
  out.em(2, 2) = j;  // x slope
  out.em(3, 3) = m;  // y deflection
  out.em(4, 4) = j;  // y slope
  set_one_node_indices(out, disk.node);
}

void disk_gyroscopic(const DiskElement& disk, double omega, double ro, ElementMatrix4& out) {
  const double h = disk.gd;
  // The mass here is taken with the shaft density ro, not the disk density.
  const double m = disk_mass(ro, disk.sdz, disk.sdw, h);
  const double r_outer = 0.5 * disk.sdz;
  const double r_inner = 0.5 * disk.sdw;
  // X = omega m ((R^2 - r^2)/4 + h^2/12): gyroscopic coefficient already
  // multiplied by the angular speed [kg m^2/s]; again the squared radii are
  // subtracted.
  const double x = (omega * m) * (((r_outer * r_outer - r_inner * r_inner) * 0.25) +
                                  ((h * h) * kTwelfth));

  out.clear();
  out.em(2, 4) = -x;  // row x slope, column y slope
  out.em(4, 2) = x;   // row y slope, column x slope
  set_one_node_indices(out, disk.node);
}

}  // namespace kormal
