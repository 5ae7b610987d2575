// The vibration ellipse of a node, checked against the closed form: the orbit
// (x, y) = M (sin tau, cos tau) with M = [[A, B], [C, D]] is an ellipse whose
// semi-axes are the singular values of M, the major axis along the leading
// eigenvector of M M^T.

#include <gtest/gtest.h>

#include <cmath>

#include "report/ellipse.h"

namespace kormal {
namespace {

const double kPi = 4.0 * std::atan(1.0);

struct ClosedForm {
  double major, minor;
  double inclination;  // [degree] in (-90, 90]
};

ClosedForm closed_form(const OrbitCoefficients& k) {
  const double p = k.a * k.a + k.b * k.b;  // M M^T = [[p, r], [r, s]]
  const double r = k.a * k.c + k.b * k.d;
  const double s = k.c * k.c + k.d * k.d;
  const double root = std::hypot(p - s, 2.0 * r);
  ClosedForm f;
  f.major = std::sqrt(0.5 * (p + s + root));
  f.minor = std::sqrt(std::max(0.0, 0.5 * (p + s - root)));
  f.inclination = 0.5 * std::atan2(2.0 * r, p - s) * 180.0 / kPi;
  if (f.inclination <= -90.0) f.inclination += 180.0;
  return f;
}

// Difference of two axis inclinations, which are defined modulo 180 degrees.
double inclination_difference(double g1, double g2) {
  double d = std::fmod(std::fabs(g1 - g2), 180.0);
  return std::min(d, 180.0 - d);
}

// Angle of the starting point (B, D) counted from +x in the sense of -y, 0..360.
double start_phase(const OrbitCoefficients& k) {
  double f = std::atan2(-k.d, k.b) * 180.0 / kPi;
  if (f < 0.0) f += 360.0;
  return f;
}

TEST(Ellipse, WorkedExampleOfNode7) {
  const OrbitCoefficients k = orbit_coefficients(2.0e-5, 0.5, 1.0e-5, 2.0);
  EXPECT_NEAR(k.a, 1.7552e-5, 1e-9);
  EXPECT_NEAR(k.b, 9.5885e-6, 1e-10);
  EXPECT_NEAR(k.c, -4.1615e-6, 1e-10);
  EXPECT_NEAR(k.d, 9.0930e-6, 1e-10);
  ASSERT_FALSE(is_fixed_node(k));

  const Ellipse e = ellipse(k);
  EXPECT_NEAR(e.ael, 2.0017e-5, 1e-9);
  EXPECT_NEAR(e.bel, 9.9667e-6, 1e-10);
  EXPECT_NEAR(e.xa, 1.9995e-5, 1e-9);
  EXPECT_NEAR(e.ya, 9.4082e-7, 1e-11);
  EXPECT_NEAR(e.gel, 2.694, 1e-3);
  EXPECT_NEAR(e.cel, 1.7359e-5, 1e-9);
  EXPECT_NEAR(e.faza, 316.52, 5e-3);
}

TEST(Ellipse, AgreesWithTheSingularValuesOfTheOrbit) {
  const OrbitCoefficients cases[] = {
      {1.7552e-5, 9.5885e-6, -4.1615e-6, 9.0930e-6},
      {4.571e-8, -9.005e-8, -9.892e-8, -4.836e-8},
      {-3.499e-8, 4.986e-8, 4.034e-8, 3.232e-8},
      {-5.174e-9, 9.051e-9, 7.506e-9, 4.312e-9},
      {2.0, -1.0, 0.5, -3.0},
      {-1.0, -2.0, -3.0, 0.25},
      {1.0, 0.0, 0.5, 1.0},      // B = 0
      {0.0, 1.0, 2.0, 0.3},      // A = 0
      {1.0, 1e-3, -1e-3, 1.0},   // nearly circular
      {1.0, 2.0, 2.0, 4.0},      // y = 2x: a segment, though B and D are not zero
      // q = 0 with p != 0: the two columns of M are orthogonal, the axes are
      // reached at tau = 0 and tau = 90 degrees.
      {3.0, 0.0, 0.0, 1.0},
      {0.0, 2.0, 1.0, 0.0},
      {1.0, -2.0, 1.0, 2.0},     // axes along the diagonals
      {-1.0, 0.0, 0.0, -4.0},
  };
  for (const OrbitCoefficients& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a << " " << k.b << " " << k.c << " " << k.d);
    const Ellipse e = ellipse(k);
    const ClosedForm f = closed_form(k);
    EXPECT_NEAR(e.ael, f.major, 1e-12 * f.major);
    EXPECT_NEAR(e.bel, f.minor, 1e-7 * f.major);
    EXPECT_NEAR(e.cel, std::sqrt(f.major * f.major - f.minor * f.minor), 1e-7 * f.major);
    EXPECT_NEAR(std::hypot(e.xa, e.ya), e.ael, 1e-12 * f.major);
    EXPECT_GE(e.gel, -90.0);
    EXPECT_LE(e.gel, 90.0);
    if (f.major - f.minor > 1e-6 * f.major) {
      // GEL is turned into degrees with a single-precision pi: 3e-8 relative.
      EXPECT_LT(inclination_difference(e.gel, f.inclination), 5e-6);
      EXPECT_NEAR(e.gel, std::atan(e.ya / e.xa) * 180.0 / kPi, 1e-5);
    }
    if (k.b != 0.0 && k.d != 0.0) {
      EXPECT_NEAR(e.faza, start_phase(k), 1e-9) << "off the axes FAZA is the angle of (B, -D)";
    }
  }
}

TEST(Ellipse, AxesAlongXAndYWhenQIsZero) {
  // x = 3 sin tau, y = cos tau: p = 8, q = 0. Sampling at +-45 degrees would
  // report a circle of radius sqrt(5); the axes are 3 along x and 1 along y.
  const Ellipse e = ellipse({3.0, 0.0, 0.0, 1.0});
  EXPECT_DOUBLE_EQ(e.ael, 3.0);
  EXPECT_NEAR(e.bel, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(e.xa, 3.0);
  EXPECT_NEAR(e.ya, 0.0, 1e-15);
  EXPECT_NEAR(e.gel, 0.0, 1e-12);
  EXPECT_NEAR(e.cel, std::sqrt(8.0), 1e-14);
}

TEST(Ellipse, MajorAxisAlongYGivesPlusMinus90) {
  // x = sin tau, y = +-3 cos tau: the major axis ends at (0, +-3), XA = 0
  // exactly, and the infinite quotient gives +-90 degrees.
  const Ellipse up = ellipse({1.0, 0.0, 0.0, 3.0});
  EXPECT_EQ(up.xa, 0.0);
  EXPECT_DOUBLE_EQ(up.ya, 3.0);
  EXPECT_DOUBLE_EQ(up.ael, 3.0);
  EXPECT_NEAR(up.gel, 90.0, 5e-6);  // single-precision pi in the factor
  const Ellipse down = ellipse({1.0, 0.0, 0.0, -3.0});
  EXPECT_EQ(down.xa, 0.0);
  EXPECT_NEAR(down.gel, -90.0, 5e-6);
}

TEST(Ellipse, PhaseOnTheAxes) {
  struct Case {
    double b, d, faza;
  } cases[] = {
      {0.0, 2.0, 90.0},    // phase of x exactly 0, D > 0
      {0.0, -2.0, -90.0},  // D < 0
      {-0.0, 2.0, 90.0},   // a negative zero B is still B = 0
      {-1.0, 0.0, 0.0},    // phase of y exactly 0 with B < 0
      {1.0, 0.0, 0.0},
      {1.0, -1.0, 45.0},   // the four quadrants off the axes
      {-1.0, -1.0, 135.0},
      {-1.0, 1.0, 225.0},
      {1.0, 1.0, 315.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "B=" << c.b << " D=" << c.d);
    EXPECT_NEAR(ellipse({1.0, c.b, 0.5, c.d}).faza, c.faza, 1e-12);
  }
}

TEST(Ellipse, StraightLineOrbit) {
  // Both phases zero: the node moves on a segment; the block prints the two
  // amplitudes as axes, -C/A as the focal distance and 0 as the phase.
  const OrbitCoefficients k = orbit_coefficients(1.0e-5, 0.0, 2.0e-5, 0.0);
  EXPECT_EQ(k.b, 0.0);
  EXPECT_EQ(k.d, 0.0);
  const Ellipse e = ellipse(k);
  EXPECT_EQ(e.ael, 1.0e-5);
  EXPECT_EQ(e.bel, 2.0e-5);
  EXPECT_EQ(e.gel, 0.0);
  EXPECT_EQ(e.cel, -2.0);
  EXPECT_EQ(e.xa, 1.0e-5);
  EXPECT_EQ(e.ya, 0.0);
  EXPECT_EQ(e.faza, 0.0);

  // In opposite phase the signs stay.
  const Ellipse opposite = ellipse({-1.0, 0.0, 3.0, 0.0});
  EXPECT_EQ(opposite.ael, -1.0);
  EXPECT_EQ(opposite.bel, 3.0);
  EXPECT_EQ(opposite.cel, 3.0);
  EXPECT_EQ(opposite.xa, -1.0);
}

TEST(Ellipse, CircleTieGoesToTheFirstPhase) {
  // x = sin tau, y = cos tau: p = q = 0, the samples at -45 and +45 degrees
  // have exactly equal radii, and the first one, (-0.707, 0.707), is taken.
  const Ellipse e = ellipse({1.0, 0.0, 0.0, 1.0});
  EXPECT_EQ(e.ael, e.bel);
  EXPECT_NEAR(e.ael, 1.0, 1e-15);
  EXPECT_LT(e.xa, 0.0);
  EXPECT_GT(e.ya, 0.0);
  EXPECT_NEAR(e.gel, -45.0, 1e-5);
  EXPECT_EQ(e.cel, 0.0);
  EXPECT_NEAR(e.faza, 90.0, 1e-12);

  // A circle off the axes: A = D, B = -C. The axis end is one of the two
  // samples, at -45 or +45 degrees of phase: (-1 + 2, 2 + 1)/sqrt 2 or
  // (1 + 2, -2 + 1)/sqrt 2, inclined at 71.57 or -18.43 degrees.
  const Ellipse tilted = ellipse({1.0, 2.0, -2.0, 1.0});
  EXPECT_NEAR(tilted.ael, std::sqrt(5.0), 1e-14);
  EXPECT_NEAR(tilted.bel, std::sqrt(5.0), 1e-14);
  EXPECT_LT(tilted.cel, 1e-7);
  const double sample = std::atan(3.0) * 180.0 / kPi;
  EXPECT_TRUE(std::fabs(tilted.gel - sample) < 1e-5 || std::fabs(tilted.gel - (sample - 90.0)) < 1e-5)
      << tilted.gel;
}

TEST(Ellipse, FixedNodeLooksAtXOnly) {
  EXPECT_TRUE(is_fixed_node(orbit_coefficients(0.0, 1.0, 1.0e-5, 2.0)));
  EXPECT_TRUE(is_fixed_node(orbit_coefficients(0.0, 0.0, 0.0, 0.0)));
  EXPECT_FALSE(is_fixed_node(orbit_coefficients(1.0e-9, 0.0, 0.0, 0.0)));
}

}  // namespace
}  // namespace kormal
