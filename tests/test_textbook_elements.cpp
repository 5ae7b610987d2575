// Textbook shaft element and disk: hand-worked values, the rigid-body content
// of mass, stiffness and gyroscopic matrices, symmetry, and the limits
// (no shear: the classical Euler-Bernoulli / consistent mass tables).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "elements/element_matrix.h"
#include "elements/element_model.h"
#include "elements/textbook_beam.h"
#include "elements/textbook_disk.h"
#include "tests/support/close.h"

namespace kormal {
namespace {

const double kPi = 3.14159265358979323846;

using testing::Close;

using Vec8 = std::array<double, 8>;

double Quadratic(const ElementMatrix8& m, const Vec8& u, const Vec8& v) {
  double s = 0.0;
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) s += u[static_cast<std::size_t>(i - 1)] * m.em(i, j) * v[static_cast<std::size_t>(j - 1)];
  }
  return s;
}

// Rigid motions of an element of length len in one plane (offset 0: x plane,
// 2: y plane): translation, and rotation about the element's centre (the
// sections turn with the axis, no shear).
Vec8 Translation(int plane) {
  Vec8 q{};
  q[static_cast<std::size_t>(plane)] = 1.0;
  q[static_cast<std::size_t>(plane + 4)] = 1.0;
  return q;
}
Vec8 Rotation(int plane, double len) {
  Vec8 q{};
  q[static_cast<std::size_t>(plane)] = -len / 2.0;
  q[static_cast<std::size_t>(plane + 1)] = 1.0;
  q[static_cast<std::size_t>(plane + 4)] = len / 2.0;
  q[static_cast<std::size_t>(plane + 5)] = 1.0;
  return q;
}

BeamElement Element(double len, double outer, double inner) {
  return BeamElement{3, 7, len, outer, inner, outer, inner};
}

TEST(ElementModelOption, NamesParseAndOthersAreRefused) {
  EXPECT_EQ(parse_element_model("legacy"), ElementModel::kLegacy);
  EXPECT_EQ(parse_element_model("textbook"), ElementModel::kTextbook);
  EXPECT_EQ(element_model_name(ElementModel::kTextbook), "textbook");
  EXPECT_EQ(element_model_name(ElementModel::kLegacy), "legacy");
  for (const char* bad : {"", "Textbook", "legacy ", "timoshenko", "text"}) {
    SCOPED_TRACE(bad);
    try {
      parse_element_model(bad);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find("--model"), std::string::npos);
    }
  }
}

struct ShearCase {
  double pois, outer, inner, kappa;
};
class ShearCoefficient : public ::testing::TestWithParam<ShearCase> {};

TEST_P(ShearCoefficient, HandValues) {
  const ShearCase c = GetParam();
  EXPECT_TRUE(Close(hollow_shear_coefficient(c.pois, c.outer, c.inner), c.kappa, 1e-14));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ShearCoefficient,
    ::testing::Values(ShearCase{0.3, 0.2, 0.0, 7.8 / 8.8},            // solid: 6(1+nu)/(7+6nu)
                      ShearCase{0.0, 1.0, 0.0, 6.0 / 7.0},
                      ShearCase{0.3, 0.2, 0.2, 2.6 / 4.9},            // thin tube: 2(1+nu)/(4+3nu)
                      ShearCase{0.3, 0.2, 0.1, 12.1875 / 19.65}));   // m = 1/2 worked by hand

TEST(ShearParameter, FromBendingAndShearStiffness) {
  // phi = 12 E I / (kappa G A L^2) formed from the section quantities.
  const double e = 2.1e11, nu = 0.3, len = 0.15;
  for (double inner : {0.0, 0.06}) {
    const double outer = 0.1;
    const double i = kPi * (std::pow(outer, 4) - std::pow(inner, 4)) / 64.0;
    const double a = kPi * (outer * outer - inner * inner) / 4.0;
    const double g = e / (2.0 * (1.0 + nu));
    const double kappa = hollow_shear_coefficient(nu, outer, inner);
    EXPECT_TRUE(Close(timoshenko_shear_parameter(Element(len, outer, inner), nu),
                      12.0 * e * i / (kappa * g * a * len * len)));
  }
  // A section without area (zero diameters) has no shear flexibility to add.
  EXPECT_EQ(timoshenko_shear_parameter(Element(1.0, 0.0, 0.0), 0.3), 0.0);
}

TEST(TextbookStiffness, WithoutShearTheEulerBernoulliWorkedExample) {
  // D = 0.2, L = 1, E = 2e11: k1 = 6 pi 1e7, k2 = 3 pi 1e7, k3 = 2 pi 1e7, k4 = pi 1e7.
  ElementMatrix8 k;
  textbook_beam_stiffness(Element(1.0, 0.2, 0.0), 2.0e11, 0.0, k);
  for (int p : {0, 2}) {
    EXPECT_TRUE(Close(k.em(1 + p, 1 + p), 6e7 * kPi));
    EXPECT_TRUE(Close(k.em(1 + p, 2 + p), 3e7 * kPi));
    EXPECT_TRUE(Close(k.em(1 + p, 5 + p), -6e7 * kPi));
    EXPECT_TRUE(Close(k.em(2 + p, 2 + p), 2e7 * kPi));
    EXPECT_TRUE(Close(k.em(2 + p, 6 + p), 1e7 * kPi));
    EXPECT_TRUE(Close(k.em(6 + p, 5 + p), -3e7 * kPi));
  }
  EXPECT_EQ(k.idx(1), 9);
  EXPECT_EQ(k.idx(8), 28);
}

TEST(TextbookStiffness, ShearSoftensTheTipDeflection) {
  // Cantilever of one element, clamped at the first node: the tip deflection
  // under a force P is P L^3 / (3 EI) + P L / (kappa G A).
  const double e = 2.1e11, nu = 0.3, len = 0.3, outer = 0.2, inner = 0.05;
  const BeamElement el = Element(len, outer, inner);
  const double phi = timoshenko_shear_parameter(el, nu);
  ElementMatrix8 k;
  textbook_beam_stiffness(el, e, phi, k);
  // Free degrees of freedom of the x plane at the tip: 5 (deflection), 6 (slope).
  const double a = k.em(5, 5), b = k.em(5, 6), c = k.em(6, 5), d = k.em(6, 6);
  const double tip = d / (a * d - b * c);  // deflection per unit tip force
  const double i = kPi * (std::pow(outer, 4) - std::pow(inner, 4)) / 64.0;
  const double area = kPi * (outer * outer - inner * inner) / 4.0;
  const double g = e / (2.0 * (1.0 + nu));
  const double kappa = hollow_shear_coefficient(nu, outer, inner);
  EXPECT_TRUE(Close(tip, len * len * len / (3.0 * e * i) + len / (kappa * g * area), 1e-12));
}

class TextbookShaft : public ::testing::TestWithParam<double> {};  // phi

TEST_P(TextbookShaft, StiffnessSymmetricAndFreeOfRigidMotions) {
  const double phi = GetParam(), len = 0.4;
  ElementMatrix8 k;
  textbook_beam_stiffness(Element(len, 0.1, 0.03), 2.1e11, phi, k);
  const double scale = k.em(1, 1);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(k.em(i, j), k.em(j, i));
  }
  for (int p : {0, 2}) {
    for (const Vec8& q : {Translation(p), Rotation(p, len)}) {
      for (int i = 1; i <= 8; ++i) {
        double f = 0.0;
        for (int j = 1; j <= 8; ++j) f += k.em(i, j) * q[static_cast<std::size_t>(j - 1)];
        EXPECT_NEAR(f, 0.0, 1e-14 * scale * len);
      }
    }
  }
}

TEST_P(TextbookShaft, MassCarriesTheRigidBodyMassAndInertia) {
  // Whatever the shear parameter, a rigid translation carries rho A L and a
  // rigid rotation about the centre rho A L^3/12 + rho I L; the two are not
  // coupled, and the planes neither.
  const double phi = GetParam(), len = 0.4, ro = 7850.0, outer = 0.1, inner = 0.03;
  ElementMatrix8 m;
  textbook_beam_mass(Element(len, outer, inner), ro, phi, m);
  const double area = kPi * (outer * outer - inner * inner) / 4.0;
  const double i = kPi * (std::pow(outer, 4) - std::pow(inner, 4)) / 64.0;
  for (int p : {0, 2}) {
    EXPECT_TRUE(Close(Quadratic(m, Translation(p), Translation(p)), ro * area * len));
    EXPECT_TRUE(Close(Quadratic(m, Rotation(p, len), Rotation(p, len)),
                      ro * area * len * len * len / 12.0 + ro * i * len));
    EXPECT_NEAR(Quadratic(m, Translation(p), Rotation(p, len)), 0.0, 1e-14 * ro * area * len);
  }
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 8; ++c) {
      EXPECT_EQ(m.em(r, c), m.em(c, r));
      if ((r - 1) % 4 / 2 != (c - 1) % 4 / 2) {
        EXPECT_EQ(m.em(r, c), 0.0);
      }
    }
  }
}

TEST_P(TextbookShaft, GyroscopicSkewWithThePolarInertiaOfTheShaft) {
  // A rigid tilt of the spinning element: the moment couples the x slope to
  // the y slope through the polar inertia rho (pi (D^4 - d^4)/32) L.
  const double phi = GetParam(), len = 0.4, ro = 7850.0, outer = 0.1, inner = 0.03, omega = 300.0;
  ElementMatrix8 g;
  textbook_beam_gyroscopic(Element(len, outer, inner), omega, ro, phi, g);
  const double polar = ro * kPi * (std::pow(outer, 4) - std::pow(inner, 4)) / 32.0 * len;
  EXPECT_TRUE(Close(Quadratic(g, Rotation(0, len), Rotation(2, len)), omega * polar));
  EXPECT_TRUE(Close(Quadratic(g, Rotation(2, len), Rotation(0, len)), -omega * polar));
  EXPECT_NEAR(Quadratic(g, Translation(0), Translation(2)), 0.0, 1e-14 * omega * polar);
  for (int r = 1; r <= 8; ++r) {
    for (int c = 1; c <= 8; ++c) {
      EXPECT_EQ(g.em(r, c), -g.em(c, r));
      if ((r - 1) % 4 / 2 == (c - 1) % 4 / 2) {  // within a plane
        EXPECT_EQ(g.em(r, c), 0.0);
      }
    }
  }
  EXPECT_GT(g.em(2, 4), 0.0);  // x slope row, y slope column
}

INSTANTIATE_TEST_SUITE_P(ShearParameters, TextbookShaft, ::testing::Values(0.0, 0.09, 0.8, 3.0));

TEST(TextbookMass, WithoutShearTheClassicalConsistentTables) {
  // rho A L / 420 (156, 22L, 54, -13L; 22L, 4L^2, 13L, -3L^2; ...) plus
  // rho I / (30 L) (36, 3L, -36, 3L; 3L, 4L^2, -3L, -L^2; ...).
  const double len = 0.5, ro = 7800.0, outer = 0.12, inner = 0.04;
  ElementMatrix8 m;
  textbook_beam_mass(Element(len, outer, inner), ro, 0.0, m);
  const double ta = ro * kPi * (outer * outer - inner * inner) / 4.0 * len / 420.0;
  const double ti = ro * kPi * (std::pow(outer, 4) - std::pow(inner, 4)) / 64.0 / (30.0 * len);
  const int w1 = 3, s1 = 4, w2 = 7, s2 = 8;  // the y plane
  EXPECT_TRUE(Close(m.em(w1, w1), 156.0 * ta + 36.0 * ti));
  EXPECT_TRUE(Close(m.em(w1, s1), 22.0 * len * ta + 3.0 * len * ti));
  EXPECT_TRUE(Close(m.em(w1, w2), 54.0 * ta - 36.0 * ti));
  EXPECT_TRUE(Close(m.em(w1, s2), -13.0 * len * ta + 3.0 * len * ti));
  EXPECT_TRUE(Close(m.em(s1, s1), 4.0 * len * len * (ta + ti)));
  EXPECT_TRUE(Close(m.em(s1, w2), 13.0 * len * ta - 3.0 * len * ti));
  EXPECT_TRUE(Close(m.em(s1, s2), -3.0 * len * len * ta - len * len * ti));
  EXPECT_TRUE(Close(m.em(w2, s2), -22.0 * len * ta - 3.0 * len * ti));
}

TEST(TextbookMass, InertiaFollowsTheMassDiameters) {
  // A sleeve (mass diameter above the stiffness diameter) adds its inertia;
  // the stiffness section does not enter the mass except through phi.
  BeamElement bare = Element(0.5, 0.1, 0.0);
  BeamElement sleeved = bare;
  sleeved.dzm = 0.2;
  ElementMatrix8 a, b;
  textbook_beam_mass(bare, 7800.0, 0.0, a);
  textbook_beam_mass(sleeved, 7800.0, 0.0, b);
  EXPECT_TRUE(Close(Quadratic(b, Translation(0), Translation(0)) / Quadratic(a, Translation(0), Translation(0)), 4.0));
}

TEST(TextbookDisk, WorkedExample) {
  // Ds = 0.4, ds = 0.1, h = 0.03, rho = 7800: m = 8.775 pi,
  // R^2 + r^2 = 0.0425, Id = m (0.1275 + 0.0009)/12, Ip = m 0.0425/2.
  const DiskElement disk{5, 0.4, 0.1, 0.03};
  const DiskInertia d = textbook_disk_inertia(disk, 7800.0);
  const double m = 8.775 * kPi;
  EXPECT_TRUE(Close(d.mass, m));
  EXPECT_TRUE(Close(d.diametral, m * 0.1284 / 12.0));
  EXPECT_TRUE(Close(d.polar, m * 0.02125));

  ElementMatrix4 mm, g;
  textbook_disk_mass(disk, 7800.0, mm);
  textbook_disk_gyroscopic(disk, 100.0, 7800.0, g);
  const double expected_mass[4][4] = {{m, 0, 0, 0}, {0, d.diametral, 0, 0}, {0, 0, m, 0}, {0, 0, 0, d.diametral}};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(mm.idx(i), 16 + i);
    EXPECT_EQ(g.idx(i), 16 + i);
    for (int j = 1; j <= 4; ++j) {
      EXPECT_TRUE(Close(mm.em(i, j), expected_mass[i - 1][j - 1]));
      const double gij = (i == 2 && j == 4) ? 100.0 * d.polar : (i == 4 && j == 2) ? -100.0 * d.polar : 0.0;
      EXPECT_TRUE(Close(g.em(i, j), gij));
    }
  }
}

TEST(TextbookDisk, ThinSolidDiskHasPolarTwiceDiametral) {
  const DiskInertia d = textbook_disk_inertia(DiskElement{1, 0.5, 0.0, 0.0}, 2700.0);
  EXPECT_TRUE(Close(d.polar, 2.0 * d.diametral));
  EXPECT_TRUE(Close(d.polar, d.mass * 0.0625 / 2.0));
  // A long solid cylinder: Id = m (3 R^2 + h^2)/12.
  const DiskInertia c = textbook_disk_inertia(DiskElement{1, 0.2, 0.0, 1.0}, 1000.0);
  EXPECT_TRUE(Close(c.diametral, c.mass * (0.03 + 1.0) / 12.0));
}

}  // namespace
}  // namespace kormal
