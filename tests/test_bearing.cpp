// Fluid-film journal bearings: the film against the closed form of the
// infinitely short bearing, grid and step independence, symmetry, the signs
// of the cross coupling and the balance of energy.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "bearing/journal_bearing.h"

namespace kormal::bearing {
namespace {

constexpr double kPi = std::numbers::pi;

BearingGeometry plain(double diameter, double length, FilmGrid grid = {}) {
  BearingGeometry g;
  g.kind = BearingKind::kPlain;
  g.diameter = diameter;
  g.length = length;
  g.clearance = 1e-4;
  g.viscosity = 0.02;
  g.grid = grid;
  return g;
}

OperatingPoint solved(const BearingGeometry& g, double load, double rpm, PerturbationSteps steps = {}) {
  JournalBearing b(g);
  const BearingResult r = b.solve(load, rpm, steps);
  EXPECT_EQ(r.status, BearingStatus::kOk) << r.message;
  return r.point;
}

// The infinitely short bearing with the pi film (Ocvirk): with k = mu R L^3/c^2,
// the pressure p = (3 mu / h^3)(z^2 - L^2/4)(omega dh/dtheta + 2 dh/dt)... over
// the converging half gives in the frame of the journal's displacement
// (eccentricity e, its rate de, the line of centres turning at dpsi)
//   F_r = -k [e^2 (omega - 2 dpsi)/(1-e^2)^2 + pi (1+2e^2) de / (2 (1-e^2)^{5/2})]
//   F_t =  k [pi e (omega - 2 dpsi)/(4 (1-e^2)^{3/2}) + 2 e de/(1-e^2)^2]
// (de and dpsi per second, F_t in the turning sense).
struct ShortBearing {
  double mu, radius, length, clearance, omega;
  std::array<double, 2> force(double x, double y, double vx, double vy) const {
    const double k = mu * radius * std::pow(length, 3) / (clearance * clearance);
    const double e = std::hypot(x, y) / clearance, psi = std::atan2(y, x);
    const double rx = std::cos(psi), ry = std::sin(psi);
    const double de = (vx * rx + vy * ry) / clearance;
    const double dpsi = (-vx * ry + vy * rx) / (clearance * e);
    const double s = 1 - e * e;
    const double fr = -k * (e * e * (omega - 2 * dpsi) / (s * s) + kPi * (1 + 2 * e * e) * de / (2 * std::pow(s, 2.5)));
    const double ft = k * (kPi * e * (omega - 2 * dpsi) / (4 * std::pow(s, 1.5)) + 2 * e * de / (s * s));
    return {fr * rx - ft * ry, fr * ry + ft * rx};
  }
  // Load at eccentricity e: k omega e sqrt(16 e^2 + pi^2 (1-e^2)) / (4 (1-e^2)^2).
  double load(double e) const {
    const double k = mu * radius * std::pow(length, 3) / (clearance * clearance);
    return k * omega * e * std::sqrt(16 * e * e + kPi * kPi * (1 - e * e)) / (4 * (1 - e * e) * (1 - e * e));
  }
};

// Relative differences of the short bearing's equilibrium and coefficients
// from the finite bearing's at L/D: eccentricity, then the largest
// coefficient difference over the largest coefficient, stiffness and damping.
std::array<double, 3> short_bearing_differences(double l_over_d) {
  const double diameter = 0.1, length = l_over_d * diameter, rpm = 3000;
  const ShortBearing sb{0.02, 0.05, length, 1e-4, rpm * kPi / 30};
  // The load that puts the short bearing at e = 0.5.
  const double e = 0.5, load = sb.load(e);
  const double phi = std::atan(kPi * std::sqrt(1 - e * e) / (4 * e));
  const double x = e * 1e-4 * std::sin(phi), y = -e * 1e-4 * std::cos(phi);
  std::array<double, 4> k{}, c{};
  const double dx = 1e-9, dv = 1e-6;
  for (int j = 0; j < 2; ++j) {
    const auto fp = sb.force(x + (j == 0 ? dx : 0), y + (j == 1 ? dx : 0), 0, 0);
    const auto fm = sb.force(x - (j == 0 ? dx : 0), y - (j == 1 ? dx : 0), 0, 0);
    const auto vp = sb.force(x, y, j == 0 ? dv : 0, j == 1 ? dv : 0);
    const auto vm = sb.force(x, y, j == 0 ? -dv : 0, j == 1 ? -dv : 0);
    for (int i = 0; i < 2; ++i) {
      k[static_cast<std::size_t>(2 * i + j)] = -(fp[static_cast<std::size_t>(i)] - fm[static_cast<std::size_t>(i)]) / (2 * dx);
      c[static_cast<std::size_t>(2 * i + j)] = -(vp[static_cast<std::size_t>(i)] - vm[static_cast<std::size_t>(i)]) / (2 * dv);
    }
  }
  const OperatingPoint p = solved(plain(diameter, length, {240, 16}), load, rpm);
  const auto worst = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
    double diff = 0, size = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      diff = std::max(diff, std::abs(a[i] - b[i]));
      size = std::max(size, std::abs(b[i]));
    }
    return diff / size;
  };
  return {std::abs(p.eccentricity - e) / e, worst(p.k, k), worst(p.c, c)};
}

TEST(Bearing, ApproachesTheShortBearingAsTheLengthShrinks) {
  // L/D, then the largest relative difference allowed for the eccentricity,
  // the stiffness and the damping.
  const struct {
    double l_over_d, eccentricity, stiffness, damping;
  } cases[] = {{0.1, 0.008, 0.012, 0.012}, {0.05, 0.003, 0.005, 0.005}};
  std::array<double, 3> before{1, 1, 1};
  for (const auto& c : cases) {
    const std::array<double, 3> d = short_bearing_differences(c.l_over_d);
    EXPECT_LT(d[0], c.eccentricity) << "L/D " << c.l_over_d;
    EXPECT_LT(d[1], c.stiffness) << "L/D " << c.l_over_d;
    EXPECT_LT(d[2], c.damping) << "L/D " << c.l_over_d;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(d[i], before[i]) << "L/D " << c.l_over_d << ", quantity " << i;
    before = d;
  }
}


// Largest difference of two sets of four coefficients over the largest of the first.
double relative_difference(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  double diff = 0, size = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    diff = std::max(diff, std::abs(a[i] - b[i]));
    size = std::max(size, std::abs(a[i]));
  }
  return diff / size;
}

TEST(Bearing, CoefficientsDoNotDependOnThePerturbationStep) {
  // Central differences of two steps ten times apart against the linearized
  // film (the limit of a vanishing step), and the damping of a film solved
  // with a symmetric matrix is symmetric (cxy = cyx).
  const struct {
    BearingKind kind;
    double load;
  } cases[] = {{BearingKind::kPlain, 5000}, {BearingKind::kPlain, 800}, {BearingKind::kGrooved, 5000},
               {BearingKind::kTiltingPad, 5000}};
  for (const auto& c : cases) {
    BearingGeometry g = plain(0.1, 0.05);
    g.kind = c.kind;
    const OperatingPoint limit = solved(g, c.load, 3000);
    for (const double step : {1e-4, 1e-3}) {
      const OperatingPoint central = solved(g, c.load, 3000, {step, step});
      EXPECT_LT(relative_difference(limit.k, central.k), 1e-4) << static_cast<int>(c.kind) << " step " << step;
      EXPECT_LT(relative_difference(limit.c, central.c), 1e-4) << static_cast<int>(c.kind) << " step " << step;
    }
    if (c.kind != BearingKind::kTiltingPad) {
      EXPECT_NEAR(limit.c[1], limit.c[2], 1e-9 * limit.c[3]) << static_cast<int>(c.kind);
    }
  }
}

TEST(Bearing, NewtonsEquilibriumIsPowellsEquilibrium) {
  // The same equilibrium from Powell's hybrid method with a difference
  // Jacobian, started afresh at every speed.
  BearingGeometry grooved = plain(0.1, 0.05);
  grooved.kind = BearingKind::kGrooved;
  BearingGeometry pads = plain(0.1, 0.05);
  pads.kind = BearingKind::kTiltingPad;
  pads.tilting.preload = 0.3;
  pads.tilting.pivot_offset = 0.6;
  for (const BearingGeometry& g : {plain(0.1, 0.05), grooved, pads}) {
    JournalBearing newton(g);
    for (const double rpm : {1500.0, 4000.0, 9000.0}) {
      const BearingResult a = newton.solve(6000, rpm);
      JournalBearing fresh(g);
      PerturbationSteps powell;
      powell.powell = true;
      const BearingResult b = fresh.solve(6000, rpm, powell);
      ASSERT_EQ(a.status, BearingStatus::kOk) << a.message;
      ASSERT_EQ(b.status, BearingStatus::kOk) << b.message;
      EXPECT_NEAR(a.point.x, b.point.x, 1e-7 * g.clearance) << static_cast<int>(g.kind) << " " << rpm;
      EXPECT_NEAR(a.point.y, b.point.y, 1e-7 * g.clearance) << static_cast<int>(g.kind) << " " << rpm;
      EXPECT_LT(relative_difference(a.point.k, b.point.k), 1e-6) << static_cast<int>(g.kind) << " " << rpm;
    }
  }
}

TEST(Bearing, CoefficientsConvergeWithTheGrid) {
  // Plain bearing L/D = 0.5, the default grid against one twice as fine both
  // ways: eccentricity and the largest difference over the largest
  // coefficient of its kind within 0.2 %.
  for (const double sommerfeld : {0.05, 0.25, 1.0}) {
    const double rpm = 3000, length = 0.05;
    const double load = 0.02 * (rpm / 60) * length * 0.1 * 500 * 500 / sommerfeld;
    const OperatingPoint coarse = solved(plain(0.1, length), load, rpm);
    const OperatingPoint fine = solved(plain(0.1, length, {720, 48}), load, rpm);
    EXPECT_NEAR(coarse.eccentricity, fine.eccentricity, 2e-3 * fine.eccentricity) << sommerfeld;
    EXPECT_LT(relative_difference(fine.k, coarse.k), 2e-3) << sommerfeld;
    EXPECT_LT(relative_difference(fine.c, coarse.c), 2e-3) << sommerfeld;
  }
}

TEST(Bearing, EquilibriumMatchesThePublishedFiniteBearingTables) {
  // Full 360 degree bearings with the Reynolds condition, eccentricity and
  // attitude angle against the Sommerfeld number (Raimondi and Boyd's design
  // tables). The attitude angle is compared where the start of the film
  // decides it least (eccentricity 0.6 and above).
  const struct {
    double l_over_d, sommerfeld, eccentricity, attitude_deg;
  } rows[] = {{1, 0.264, 0.4, 63.10},    {1, 0.121, 0.6, 50.58},   {1, 0.0446, 0.8, 36.24},
              {1, 0.0188, 0.9, 26.45},   {0.5, 0.779, 0.4, 61.45}, {0.5, 0.319, 0.6, 48.14},
              {0.5, 0.0923, 0.8, 33.31}, {0.5, 0.0313, 0.9, 23.66}};
  for (const auto& r : rows) {
    const double rpm = 3000, length = r.l_over_d * 0.1;
    const double load = 0.02 * (rpm / 60) * length * 0.1 * 500 * 500 / r.sommerfeld;
    const OperatingPoint p = solved(plain(0.1, length, {360, r.l_over_d > 0.75 ? 48 : 24}), load, rpm);
    EXPECT_NEAR(p.eccentricity, r.eccentricity, 0.01 * r.eccentricity) << r.l_over_d << " " << r.sommerfeld;
    if (r.eccentricity >= 0.6) {
      EXPECT_NEAR(p.attitude_deg, r.attitude_deg, 1.5) << r.l_over_d << " " << r.sommerfeld;
    }
  }
}

TEST(Bearing, PlainBearingAtLightLoadDrivesForwardWhirl) {
  // f = -K u: kxy > 0 and kyx < 0 push a journal on a forward orbit (from
  // +x toward +y) along its path.
  for (const double load : {200.0, 1000.0}) {
    const OperatingPoint p = solved(plain(0.1, 0.05), load, 6000);
    EXPECT_LT(p.eccentricity, 0.3) << load;
    EXPECT_GT(p.k[1], 0) << load;
    EXPECT_LT(p.k[2], 0) << load;
    EXPECT_GT(p.k[1] - p.k[2], p.k[0]) << load;
    EXPECT_GT(p.c[0], 0) << load;
    EXPECT_GT(p.c[3], 0) << load;
    EXPECT_GT(p.attitude_deg, 45) << load;
  }
}

TEST(Bearing, PowerLostEqualsFrictionTorqueTimesSpeed) {
  BearingGeometry grooved = plain(0.1, 0.05);
  grooved.kind = BearingKind::kGrooved;
  BearingGeometry pads = plain(0.1, 0.05);
  pads.kind = BearingKind::kTiltingPad;
  pads.tilting.preload = 0.3;
  for (const BearingGeometry& g : {plain(0.1, 0.05), plain(0.1, 0.1), grooved, pads}) {
    const double rpm = 4000, omega = rpm * kPi / 30;
    const OperatingPoint p = solved(g, 8000, rpm);
    EXPECT_NEAR(p.power_loss, p.friction_torque * omega, 1e-9 * p.power_loss);
    // More than the concentric film's Petroff loss mu omega^2 R^3 L 2 pi / c.
    const double petroff = g.viscosity * omega * omega * std::pow(0.05, 3) * g.length * 2 * kPi / g.clearance;
    if (g.kind == BearingKind::kPlain) {
      EXPECT_GT(p.power_loss, petroff);
    }
  }
}


TEST(Bearing, CentrallyPivotedPadSetsHaveNoCrossCoupling) {
  // Centrally pivoted pads symmetric about the load line: every pad's film
  // force passes through its pivot, so each pad is a radial spring and
  // damper, the journal moves straight down and the mirror-image pads cancel
  // each other's cross terms: kxy = kyx = cxy = cyx = 0. Four pads at right
  // angles (load between pads) also give kxx = kyy. Without preload the
  // upper pads carry nothing.
  const struct {
    int pads;
    double arc_deg, preload;
    bool on_pad;
    double pivot_stiffness;
  } cases[] = {{4, 70, 0.5, false, 0}, {4, 70, 0, false, 0},  {5, 60, 0, true, 0},
               {5, 60, 0, false, 0},   {5, 60, 0.3, true, 0}, {4, 70, 0, false, 2e8}};
  for (const auto& c : cases) {
    BearingGeometry g = plain(0.1, 0.05);
    g.kind = BearingKind::kTiltingPad;
    g.tilting = TiltingPads{c.pads, c.arc_deg, 0.5, c.preload, c.on_pad, c.pivot_stiffness};
    JournalBearing b(g);
    for (const double rpm : {3000.0, 6000.0}) {
      const BearingResult r = b.solve(5000, rpm);
      ASSERT_EQ(r.status, BearingStatus::kOk) << r.message;
      const OperatingPoint& p = r.point;
      const std::string name = std::to_string(c.pads) + " pads, preload " + std::to_string(c.preload) +
                               (c.on_pad ? ", on pad" : ", between") + ", pivot stiffness " +
                               std::to_string(c.pivot_stiffness) + ", rpm " + std::to_string(rpm);
      EXPECT_NEAR(p.k[1], 0, 1e-9 * p.k[0]) << name;
      EXPECT_NEAR(p.k[2], 0, 1e-9 * p.k[0]) << name;
      EXPECT_NEAR(p.c[1], 0, 1e-9 * p.c[0]) << name;
      EXPECT_NEAR(p.c[2], 0, 1e-9 * p.c[0]) << name;
      EXPECT_NEAR(p.attitude_deg, 0, 1e-6) << name;
      if (c.pads == 4 && !c.on_pad) {
        EXPECT_NEAR(p.k[0], p.k[3], 1e-9 * p.k[0]) << name;
        EXPECT_NEAR(p.c[0], p.c[3], 1e-9 * p.c[0]) << name;
      }
    }
  }
}

}  // namespace
}  // namespace kormal::bearing
