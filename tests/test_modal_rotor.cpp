// Modes of rotor models built from the program's own element matrices and
// assembly, against closed forms of beam and rotor theory.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "modal/critical_speeds.h"
#include "modal/dense_quadratic.h"
#include "modal/mode_tracking.h"
#include "modal/reduced_rotor.h"
#include "modal/shift_invert.h"
#include "modal/speed_scan.h"
#include "modal/stability.h"
#include "modal/ucs_map.h"
#include "modal/undamped_critical.h"
#include "modal/whirl.h"
#include "model/preparation.h"
#include "model/speed_coefficients.h"
#include "tests/support/jeffcott.h"

namespace kormal::modal {
namespace {

constexpr double kPi = std::numbers::pi;

// A straight shaft of `elements` equal elements on nodes 1..elements+1, no
// bearings: the supports are given as fixed degrees of freedom.
struct Shaft {
  int elements = 20;
  double length = 2.0;     // [m]
  double diameter = 0.01;  // [m], solid
  double e = 2.1e11;
  double rho = 7850.0;
  double alfa = 0.0;
  double beta = 0.0;
  int ityp = 0;
  bool massless = false;   // no mass diameters (the rotary inertia stays with rho)
  struct Disk {
    int node;
    double outer, inner, thickness;
  };
  std::vector<Disk> disks;

  RotorModel model() const {
    RotorModel m;
    m.nelem = elements;
    m.ndisk = static_cast<int>(disks.size());
    m.ityp = ityp;
    m.allocate();
    m.emod = e;
    m.ro = rho;
    m.rod = rho;
    m.pois = 0.3;
    m.alfa = alfa;
    m.beta = beta;
    for (int k = 1; k <= elements; ++k) {
      m.nw(k, 1) = k;
      m.nw(k, 2) = k + 1;
      m.l(k) = length / elements;
      m.dzm(k) = massless ? 0.0 : diameter;
      m.dzb(k) = diameter;
    }
    for (int k = 1; k <= m.ndisk; ++k) {
      const Disk& d = disks[static_cast<std::size_t>(k - 1)];
      m.nwd(k) = d.node;
      m.sdz(k) = d.outer;
      m.sdw(k) = d.inner;
      m.gd(k) = d.thickness;
    }
    return m;
  }
};

// Fixed degrees of freedom (global numbers) in place of supports.
ReducedRotor reduced(const RotorModel& model, std::vector<int> fixed,
                     ElementModel element_model = ElementModel::kLegacy) {
  std::sort(fixed.begin(), fixed.end());
  PreparedTables t;
  t.nfix = static_cast<int>(fixed.size());
  t.nfree = model.ndof - t.nfix;
  t.mband = band_width(model);
  t.nok = Array1<int>(t.nfix);
  for (int i = 1; i <= t.nfix; ++i) t.nok(i) = fixed[static_cast<std::size_t>(i - 1)];
  return reduce_rotor(model, t, element_model);
}

std::vector<int> pinned_ends(int last_node) {
  return {1, 3, 4 * last_node - 3, 4 * last_node - 1};
}

ModalResult modes(const ReducedRotor& rotor, double omega, int count,
                  SolverChoice solver = SolverChoice::kDense) {
  ModalSettings s;
  s.count = count;
  s.solver = solver;
  const SpeedModes m = modes_at(rotor, omega, s);
  EXPECT_EQ(m.status, EigenStatus::kOk);
  return m.result;
}

double area(double d) { return kPi * d * d / 4.0; }
double second_moment(double d) { return kPi * d * d * d * d / 64.0; }

TEST(ModalRotor, SimplySupportedShaftBendingFrequenciesEachTwiceAtRest) {
  Shaft shaft;  // slender (L/D = 200): rotary inertia below 1e-4 of mode 3
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  const ModalResult r = modes(rotor, 0.0, 6);
  ASSERT_EQ(r.modes.size(), 6u);
  const double ei = shaft.e * second_moment(shaft.diameter);
  const double rho_a = shaft.rho * area(shaft.diameter);
  for (int n = 1; n <= 3; ++n) {
    const double w = std::pow(n * kPi / shaft.length, 2) * std::sqrt(ei / rho_a);
    for (int plane = 0; plane < 2; ++plane) {
      EXPECT_NEAR(r.modes[static_cast<std::size_t>(2 * (n - 1) + plane)].frequency, w, 2e-4 * w) << n;
    }
  }
}

TEST(ModalRotor, ProportionalDampingOfTheShaftGivesItsDampingRatio) {
  Shaft shaft;
  shaft.alfa = 2.0;
  shaft.beta = 2.0e-5;
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  const ModalResult r = modes(rotor, 0.0, 6);
  ASSERT_EQ(r.modes.size(), 6u);
  for (const Mode& m : r.modes) {
    const double wn = std::abs(m.lambda);  // undamped natural frequency
    EXPECT_NEAR(m.damping_ratio, shaft.alfa / (2.0 * wn) + shaft.beta * wn / 2.0, 1e-9);
  }
}

// A disk of mass m at mid-span of a massless simply supported shaft:
// w = sqrt(k / m), k = 48 EI / L^3, the flexibility grown by the shear term
// Phi / 4 of the Timoshenko elements (Phi of an element of length L / 2).
struct JeffcottCase {
  const char* name;
  int ityp;
};
class Jeffcott : public ::testing::TestWithParam<JeffcottCase> {};

TEST_P(Jeffcott, FirstFrequencyIsRootOfStiffnessOverMass) {
  Shaft shaft;
  shaft.elements = 2;
  shaft.length = 1.0;
  shaft.diameter = 0.1;  // D / (2 Le) = 0.1: the shear branch of the Timoshenko element
  shaft.rho = 0.0;       // massless shaft; the disk takes its own density
  shaft.ityp = GetParam().ityp;
  shaft.disks = {{2, 0.5, 0.1, 0.05}};
  RotorModel model = shaft.model();
  model.rod = 7800.0;
  const ReducedRotor rotor = reduced(model, pinned_ends(3));
  const ModalResult r = modes(rotor, 0.0, 2);
  ASSERT_EQ(r.modes.size(), 2u);
  const double m = kPi * model.rod * (0.5 * 0.5 - 0.1 * 0.1) * 0.05 / 4.0;
  const double ei = shaft.e * second_moment(shaft.diameter);
  double flex = std::pow(shaft.length, 3) / (48.0 * ei);
  if (shaft.ityp == 1) {
    const double nu1 = 1.0 + model.pois;
    const double kappa = 6.0 * nu1 * nu1 / (1.0 + 6.0 * nu1 * nu1);
    const double phi = 6.0 * nu1 * std::pow(shaft.diameter / (shaft.length / 2.0), 2) / kappa;
    flex *= 1.0 + phi / 4.0;
  }
  const double w = std::sqrt(1.0 / (flex * m));
  EXPECT_NEAR(r.modes[0].frequency, w, 1e-9 * w);
  EXPECT_NEAR(r.modes[1].frequency, w, 1e-9 * w);
  // Every degree of freedom but the disk's four is massless: two infinite
  // eigenvalues for each of the other four free ones.
  EXPECT_EQ(r.infinite, 2 * (rotor.size() - 4));
}

INSTANTIATE_TEST_SUITE_P(Theories, Jeffcott,
                         ::testing::Values(JeffcottCase{"bernoulli", 0}, JeffcottCase{"timoshenko", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk at the free end of a clamped shaft without mass diameters: per whirl
// direction the tip deflection u and slope z obey
//   (k11 - w^2 M11) u + (k12 - w^2 M12) z = 0
//   (k12 - w^2 M12) u + (k22 - w^2 M22 - s g Omega w) z = 0,
// k from the cantilever (12EI/L^3, -6EI/L^2, 4EI/L), M the disk (m, J) plus
// the rotary inertia of the shaft element (rho I / 30L (36, -3L, 4L^2)),
// g Omega the disk's gyroscopic coefficient. In the legacy element model the
// gyroscopic matrix carries the sign that lowers the forward branch: s = +1
// for forward, -1 for backward whirl.
double tip_root(double speed, int s, double lo, double hi) {
  const double length = 0.3, d = 0.02, e = 2.1e11, rho = 7850.0;
  const double outer = 0.4, thickness = 0.05;
  const double ei = e * second_moment(d);
  const double k11 = 12.0 * ei / std::pow(length, 3), k12 = -6.0 * ei / (length * length), k22 = 4.0 * ei / length;
  const double rot = rho * second_moment(d) / (30.0 * length);
  const double m = kPi * rho * outer * outer * thickness / 4.0;
  const double radius2 = outer * outer / 4.0;
  const double m11 = m + 36.0 * rot, m12 = -3.0 * length * rot;
  const double m22 = m * radius2 / 2.0 + 4.0 * length * length * rot;
  const double g = m * (radius2 / 4.0 + thickness * thickness / 12.0);
  const auto f = [&](double w) {
    const double a = k11 - w * w * m11, b = k12 - w * w * m12, c = k22 - w * w * m22 - s * g * speed * w;
    return a * c - b * b;
  };
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    ((f(lo) > 0.0) == (f(mid) > 0.0) ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// The disk of the closed forms on one element without mass diameters, clamped at node 1.
ReducedRotor clamped_tip_disk(ElementModel element_model) {
  Shaft shaft;
  shaft.elements = 1;
  shaft.length = 0.3;
  shaft.diameter = 0.02;
  shaft.massless = true;
  shaft.disks = {{2, 0.4, 0.0, 0.05}};
  return reduced(shaft.model(), {1, 2, 3, 4}, element_model);
}

TEST(ModalRotor, OverhungDiskSplitsIntoForwardAndBackwardWhirlAsTheSpeedGrows) {
  const ReducedRotor rotor = clamped_tip_disk(ElementModel::kLegacy);
  double previous_split = 0.0;
  for (double speed : {0.0, 300.0, 1000.0, 3000.0}) {
    const ModalResult r = modes(rotor, speed, 4);
    ASSERT_EQ(r.modes.size(), 4u);
    // The lowest root of each direction: both below the first translational
    // frequency of the disk without tilt.
    const double forward = tip_root(speed, +1, 1.0, 180.0);
    const double backward = tip_root(speed, -1, 1.0, 180.0);
    // In the legacy element model the forward branch lies below the backward one.
    const Mode& f = r.modes[0];
    const Mode& b = r.modes[1];
    EXPECT_NEAR(f.frequency, forward, 1e-7 * forward) << speed;
    EXPECT_NEAR(b.frequency, backward, 1e-7 * backward) << speed;
    if (speed > 0.0) {
      EXPECT_EQ(f.whirl, Whirl::kForward) << speed;
      EXPECT_EQ(b.whirl, Whirl::kBackward) << speed;
      EXPECT_GT(backward - forward, previous_split);
      previous_split = backward - forward;
    }
  }
}

// The same disk in the textbook element model on a shaft without mass
// diameters, which then carries neither mass nor rotary inertia: per whirl
// frequency w (w > 0 forward, w < 0 backward) the two-degree-of-freedom
// gyroscopic model
//   (k11 - m w^2) (k22 - Id w^2 + Ip Omega w) - k12^2 = 0
// with m = pi rho D^2 h / 4, Id = m (3 D^2 / 4 + h^2) / 12, Ip = m D^2 / 8.
// Returns the root of lowest magnitude in the sense `s` (+1 forward, -1 backward).
double textbook_tip_root(double speed, int s) {
  const double length = 0.3, d = 0.02, e = 2.1e11, rho = 7850.0;
  const double outer = 0.4, thickness = 0.05;
  const double ei = e * second_moment(d);
  const double k11 = 12.0 * ei / std::pow(length, 3), k12 = -6.0 * ei / (length * length), k22 = 4.0 * ei / length;
  const double m = kPi * rho * outer * outer * thickness / 4.0;
  const double id = m * (3.0 * outer * outer / 4.0 + thickness * thickness) / 12.0;
  const double ip = m * outer * outer / 8.0;
  const auto f = [&](double w) {
    const double v = s * w;
    return (k11 - m * v * v) * (k22 - id * v * v + ip * speed * v) - k12 * k12;
  };
  // f(0) > 0 and f falls through zero at the lowest root: scan, then bisect.
  double lo = 0.0, hi = 1.0;
  while (f(hi) > 0.0) {
    lo = hi;
    hi += 1.0;
  }
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(ModalRotor, TextbookOverhungDiskForwardWhirlRisesWithSpeedAsTheTwoDofModel) {
  const ReducedRotor rotor = clamped_tip_disk(ElementModel::kTextbook);
  double previous_forward = 0.0;
  double previous_backward = 1e300;
  for (double speed : {0.0, 300.0, 1000.0, 3000.0}) {
    SCOPED_TRACE(speed);
    const ModalResult r = modes(rotor, speed, 4);
    ASSERT_EQ(r.modes.size(), 4u);
    const double forward = textbook_tip_root(speed, +1);
    const double backward = textbook_tip_root(speed, -1);
    if (speed == 0.0) {
      EXPECT_NEAR(forward, backward, 1e-9 * forward);
      EXPECT_NEAR(r.modes[0].frequency, forward, 1e-7 * forward);
      EXPECT_NEAR(r.modes[1].frequency, forward, 1e-7 * forward);
      continue;
    }
    // The lowest mode of each sense of whirl.
    const Mode* f = nullptr;
    const Mode* b = nullptr;
    for (const Mode& mode : r.modes) {
      if (mode.whirl == Whirl::kForward && f == nullptr) f = &mode;
      if (mode.whirl == Whirl::kBackward && b == nullptr) b = &mode;
    }
    ASSERT_NE(f, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(f->frequency, forward, 1e-7 * forward);
    EXPECT_NEAR(b->frequency, backward, 1e-7 * backward);
    EXPECT_GT(f->frequency, previous_forward);  // the disk's gyroscopic moment stiffens forward whirl
    EXPECT_LT(b->frequency, previous_backward);
    previous_forward = f->frequency;
    previous_backward = b->frequency;
  }
}

// Two equal planes of mass m and stiffness k coupled by D = Omega G,
// G(x, y) = g = -G(y, x) (hand-built, one node): the forward branch
// w = (g Omega + r) / 2m meets the 1x line at Omega = sqrt(k / (m - g)), the
// backward one at sqrt(k / (m + g)).
ReducedRotor gyroscopic_pair(double m, double k, double g, double c = 0.0) {
  ReducedRotor r;
  r.mass = RealBand(2, 1);
  r.damping = RealBand(2, 1);
  r.gyroscopic = RealBand(2, 1);
  r.stiffness = RealBand(2, 1);
  for (int i = 0; i < 2; ++i) {
    r.mass.ref(i, i) = m;
    r.stiffness.ref(i, i) = k;
    r.damping.ref(i, i) = c;
  }
  r.gyroscopic.ref(0, 1) = g;
  r.gyroscopic.ref(1, 0) = -g;
  r.reduced = {-1, 0, -1, 1, -1};  // one node: x, slope x (fixed), y, slope y (fixed)
  r.shaft_nodes = {1};
  r.shaft_dofs = {NodeDofs{0, -1, 1, -1}};
  return r;
}

TEST(ModalRotor, CriticalSpeedsOfGyroscopicPairMatchClosedForm) {
  const double m = 2.0, k = 8.0e5, g = 0.5;
  const ReducedRotor rotor = gyroscopic_pair(m, k, g);
  ModalSettings settings;
  settings.count = 2;
  std::vector<double> rpm;
  for (double v = 0.0; v <= 12000.0; v += 1000.0) rpm.push_back(v);
  const auto omega = [](double v) { return v * kPi / 30.0; };
  const std::vector<SpeedModes> scan = scan_speeds(rotor, rpm, +omega, settings, 2);
  const std::vector<CriticalSpeed> critical = critical_speeds(rotor, scan, settings, 2);
  ASSERT_EQ(critical.size(), 2u);
  const double backward = std::sqrt(k / (m + g)), forward = std::sqrt(k / (m - g));
  EXPECT_NEAR(critical[0].omega, backward, 1e-8 * backward);
  EXPECT_EQ(critical[0].at.whirl, Whirl::kBackward);
  EXPECT_NEAR(critical[1].omega, forward, 1e-8 * forward);
  EXPECT_EQ(critical[1].at.whirl, Whirl::kForward);
  EXPECT_NEAR(critical[1].at.frequency, critical[1].omega, 1e-8 * forward);
}

// m z'' + c z' + (k - iQ) z = 0 for z = x + iy with k_xy = Q, k_yx = -Q: the
// forward mode reaches zero damping at w = sqrt(k / m), Q0 = c sqrt(k / m).
// The undamped pair's critical speeds solved at once: sqrt(k / (m + g))
// backward and sqrt(k / (m - g)) forward, none forward where the gyroscopic
// coefficient outweighs the mass; nothing from a damped pair or one whose
// stiffness is not positive definite.
TEST(UndampedCriticalSpeeds, GyroscopicPairsMatchTheClosedForm) {
  struct Case {
    double m, k, g, c;
    std::optional<std::vector<double>> expected;
  };
  const double k = 8.0e5;
  const Case cases[] = {
      {2.0, k, 0.5, 0.0, std::vector<double>{std::sqrt(k / 2.5), std::sqrt(k / 1.5)}},
      {2.0, k, 0.0, 0.0, std::vector<double>{std::sqrt(k / 2.0), std::sqrt(k / 2.0)}},
      {2.0, k, 3.0, 0.0, std::vector<double>{std::sqrt(k / 5.0)}},
      {2.0, k, 0.5, 10.0, std::nullopt},
      {2.0, -k, 0.5, 0.0, std::nullopt},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(::testing::Message() << "m " << t.m << " k " << t.k << " g " << t.g << " c " << t.c);
    const std::optional<std::vector<double>> found = undamped_critical_speeds(gyroscopic_pair(t.m, t.k, t.g, t.c), 4);
    ASSERT_EQ(found.has_value(), t.expected.has_value());
    if (!t.expected) continue;
    ASSERT_EQ(found->size(), t.expected->size());
    for (std::size_t j = 0; j < found->size(); ++j) EXPECT_NEAR((*found)[j], (*t.expected)[j], 1e-12 * (*t.expected)[j]) << j;
  }
  // The shapes at the two critical speeds whirl backward (the lower) and
  // forward, as the modes of the quadratic problem there.
  const ReducedRotor pair = gyroscopic_pair(2.0, k, 0.5);
  const struct {
    double omega;
    Whirl whirl;
  } crossings[] = {{std::sqrt(k / 2.5), Whirl::kBackward}, {std::sqrt(k / 1.5), Whirl::kForward}};
  for (const auto& c : crossings) {
    const std::vector<cplx> shape = undamped_critical_shape(pair, c.omega);
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(whirl_of(shape, pair.shaft_dofs), c.whirl) << c.omega;
    // A circular orbit: |y| = |x|.
    EXPECT_NEAR(std::abs(shape[1]), std::abs(shape[0]), 1e-9 * std::abs(shape[0])) << c.omega;
  }
  // Fewer asked for than there are: the lowest.
  const std::optional<std::vector<double>> lowest = undamped_critical_speeds(gyroscopic_pair(2.0, k, 0.5), 1);
  ASSERT_TRUE(lowest);
  ASSERT_EQ(lowest->size(), 1u);
  EXPECT_NEAR(lowest->front(), std::sqrt(k / 2.5), 1e-12 * std::sqrt(k / 2.5));
}

// The Jeffcott rotor with its films replaced by springs k (the massless
// housings on their 1e14 N/m foundations in series, k' = 1 / (1/k + 1e-14)):
// the disk's translation whirls without tilt in both directions at
// sqrt(k_eff / M), k_eff = 1 / (1/k_s + 1/(2 k')); its tilt without
// translation, stiffness k_t from 1/k_t = L / (12 EI) + 2 / (L^2 k') (a
// central moment on the shaft and the rigid rotation of its sprung ends),
// meets the rotation where k_t = I Omega^2. Textbook disk: I = I_d + I_p in
// backward whirl (forward, spin-stiffened with I_p > I_d, never meets it).
// Legacy disk: I = M R^2 / 2, its diametral inertia, its gyroscopic term
// being taken with the light shaft's density.
TEST(UndampedCriticalMap, JeffcottRotorOnSpringsMatchesTheClosedForms) {
  using J = kormal::testing::Jeffcott;
  const double mass = J::disk_mass();
  const double ei = J::kE * J::pi() * std::pow(J::kShaftD, 4) / 64.0;
  const double r2 = J::kDiskD * J::kDiskD / 4.0;
  const double id = mass * (r2 / 4.0 + J::kDiskH * J::kDiskH / 12.0), ip = mass * r2 / 2.0;
  const RotorModel model = J::model(3000.0, 0.0);
  const std::vector<double> springs = {1.0e5, 1.0e7, 1.0e9};
  for (ElementModel element_model : {ElementModel::kLegacy, ElementModel::kTextbook}) {
    SCOPED_TRACE(element_model == ElementModel::kLegacy ? "legacy" : "textbook");
    const double tilt_inertia = element_model == ElementModel::kLegacy ? mass * r2 / 2.0 : id + ip;
    const std::vector<UcsPoint> map = ucs_map(model, springs, 3, ModalSettings{}, 2, element_model);
    ASSERT_EQ(map.size(), springs.size());
    for (std::size_t i = 0; i < springs.size(); ++i) {
      SCOPED_TRACE(springs[i]);
      const double kp = 1.0 / (1.0 / springs[i] + 1e-14);
      const double translation = std::sqrt(1.0 / (1.0 / J::stiffness() + 1.0 / (2.0 * kp)) / mass);
      const double kt = 1.0 / (J::kSpan / (12.0 * ei) + 2.0 / (J::kSpan * J::kSpan * kp));
      const double tilt = std::sqrt(kt / tilt_inertia);
      EXPECT_EQ(map[i].stiffness, springs[i]);
      ASSERT_EQ(map[i].critical_omega.size(), 3u);
      EXPECT_NEAR(map[i].critical_omega[0], translation, 1e-6 * translation);
      EXPECT_NEAR(map[i].critical_omega[1], translation, 1e-6 * translation);
      EXPECT_NEAR(map[i].critical_omega[2], tilt, 1e-6 * tilt);
    }
  }
}

// A pinned shaft with two disks, undamped: its critical speeds solved at once
// against the crossings of the 1x line found by following the modes of the
// quadratic problem along a scan of speeds and refining each one.
TEST(UndampedCriticalSpeeds, AgreeWithTheCrossingsFollowedAlongTheSpeed) {
  Shaft shaft;
  shaft.elements = 12;
  shaft.length = 1.2;
  shaft.diameter = 0.04;
  shaft.disks = {{4, 0.35, 0.04, 0.04}, {11, 0.25, 0.04, 0.06}};
  for (ElementModel element_model : {ElementModel::kLegacy, ElementModel::kTextbook}) {
    SCOPED_TRACE(element_model == ElementModel::kLegacy ? "legacy" : "textbook");
    const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1), element_model);
    const std::optional<std::vector<double>> direct = undamped_critical_speeds(rotor, 4);
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->size(), 4u);
    ModalSettings settings;
    settings.count = 12;
    std::vector<double> speeds;
    const double top = 1.2 * direct->back();
    for (int i = 0; i <= 80; ++i) speeds.push_back(top * i / 80.0);
    const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, [](double w) { return w; }, settings, 2);
    const std::vector<CriticalSpeed> followed = critical_speeds(rotor, scan, settings, 2);
    ASSERT_GE(followed.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR((*direct)[j], followed[j].omega, 1e-8 * followed[j].omega) << j;
  }
}

TEST(ModalRotor, CrossCouplingThresholdOfADampedPairIsDampingTimesFrequency) {
  const double m = 2.0, k = 8.0e5, c = 120.0;
  const ReducedRotor rotor = gyroscopic_pair(m, k, 0.0, c);
  ModalSettings settings;
  settings.count = 2;
  const StabilityScan scan = stability_scan(rotor, 1, 0.0, settings, 11, 2);
  ASSERT_TRUE(scan.q0.has_value());
  const double q0 = c * std::sqrt(k / m);
  EXPECT_NEAR(*scan.q0, q0, 1e-8 * q0);
  ASSERT_GE(scan.points.size(), 2u);
  EXPECT_GT(scan.points.front().log_dec, 0.0);
  EXPECT_LT(scan.points.back().log_dec, 0.0);
}

// A 3 m shaft of 80 mm with proportional damping and two disks at the given
// nodes, the second one lighter: damped, gyroscopic and unsymmetric along its length.
Shaft damped_shaft_with_two_disks(int elements, int first_disk, int second_disk) {
  Shaft shaft;
  shaft.elements = elements;
  shaft.length = 3.0;
  shaft.diameter = 0.08;
  shaft.alfa = 1.0;
  shaft.beta = 1.0e-5;
  shaft.disks = {{first_disk, 0.5, 0.08, 0.06}, {second_disk, 0.4, 0.08, 0.05}};
  return shaft;
}

// The two solvers on a longer shaft with disks, damping and gyroscopic terms
// (a few hundred degrees of freedom keep the dense reference within seconds).
TEST(ModalRotor, DenseAndArnoldiSolversAgree) {
  const Shaft shaft = damped_shaft_with_two_disks(70, 21, 50);
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  const ModalResult dense = modes(rotor, 900.0, 8, SolverChoice::kDense);
  const ModalResult arnoldi = modes(rotor, 900.0, 8, SolverChoice::kArnoldi);
  ASSERT_EQ(dense.modes.size(), 8u);
  ASSERT_EQ(arnoldi.modes.size(), 8u);
  EXPECT_FALSE(arnoldi.dense);
  for (std::size_t j = 0; j < 8; ++j) {
    EXPECT_NEAR(arnoldi.modes[j].lambda.real(), dense.modes[j].lambda.real(), 1e-7 * std::abs(dense.modes[j].lambda));
    EXPECT_NEAR(arnoldi.modes[j].lambda.imag(), dense.modes[j].lambda.imag(), 1e-7 * std::abs(dense.modes[j].lambda));
    EXPECT_EQ(arnoldi.modes[j].kind, dense.modes[j].kind) << j;
    EXPECT_EQ(arnoldi.modes[j].whirl, dense.modes[j].whirl) << j;
  }
}

// The iterations by themselves on the damped, gyroscopic shaft with two
// disks: at rest (every eigenvalue twice, the shaft being axisymmetric on
// pinned ends) and at speed, the two-level iteration, ARPACK's, and ARPACK
// taking over where the two-level one's basis is too small to converge.
// Each returns the 8 eigenvalues of smallest modulus of a dense solve, the
// double ones twice.
TEST(ModalRotor, IterationsReturnTheDenseEigenvaluesDoubleOnesTwice) {
  const Shaft shaft = damped_shaft_with_two_disks(30, 9, 21);
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  struct Case {
    double omega;
    IterationMethod method;
    int max_basis;
    EigenStatus status;
  };
  const int wanted = 2 * 8 + 6;
  for (const Case& c : {Case{0.0, IterationMethod::kSecondOrder, 0, EigenStatus::kOk},
                        Case{900.0, IterationMethod::kSecondOrder, 0, EigenStatus::kOk},
                        Case{0.0, IterationMethod::kArpack, 0, EigenStatus::kOk},
                        Case{900.0, IterationMethod::kAutomatic, wanted + 2, EigenStatus::kOk},
                        Case{900.0, IterationMethod::kSecondOrder, wanted + 2, EigenStatus::kNoConvergence}}) {
    SCOPED_TRACE(::testing::Message() << "omega " << c.omega << " method " << static_cast<int>(c.method)
                                      << " basis " << c.max_basis);
    const QuadraticProblem p = problem_at(rotor, c.omega);
    EigenResult dense;
    ASSERT_EQ(solve_dense(p, dense), EigenStatus::kOk);
    ShiftInvertSettings settings;
    settings.count = wanted;
    settings.method = c.method;
    settings.max_basis = c.max_basis;
    EigenResult iterated;
    ASSERT_EQ(solve_shift_invert(p, settings, iterated), c.status);
    if (c.status != EigenStatus::kOk) continue;
    if (c.max_basis > 0) {
      EXPECT_GT(iterated.operations, c.max_basis);  // ARPACK ran after the basis filled
    }
    std::vector<cplx> a, b;
    for (const Eigenpair& e : dense.pairs) a.push_back(e.lambda);
    for (const Eigenpair& e : iterated.pairs) b.push_back(e.lambda);
    const auto by_modulus = [](cplx x, cplx y) { return std::abs(x) < std::abs(y); };
    std::sort(a.begin(), a.end(), by_modulus);
    std::sort(b.begin(), b.end(), by_modulus);
    ASSERT_GE(b.size(), 8u);
    if (c.omega == 0.0) {
      for (std::size_t j = 0; j < 8; j += 2) {
        EXPECT_NEAR(std::abs(a[j] - a[j + 1]), 0.0, 1e-9 * std::abs(a[j])) << j;
      }
    }
    for (std::size_t j = 0; j < 8; ++j) {
      EXPECT_NEAR(std::abs(b[j] - a[j]), 0.0, 1e-7 * std::abs(a[j])) << j;
    }
  }
}

// A scan's speeds after the first of each chain start from the previous
// speed's shift and eigenvectors: every speed still agrees with a dense solve
// of its own.
TEST(ModalRotor, ScanStartedFromNeighbouringSpeedsAgreesWithDenseSolves) {
  const Shaft shaft = damped_shaft_with_two_disks(30, 9, 21);
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  std::vector<double> speeds;
  for (int i = 0; i < 24; ++i) speeds.push_back(150.0 * i);
  ModalSettings settings;
  settings.count = 8;
  settings.solver = SolverChoice::kArnoldi;
  const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, [](double w) { return w; }, settings, 3);
  ASSERT_EQ(scan.size(), speeds.size());
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "omega " << speeds[i]);
    ASSERT_EQ(scan[i].status, EigenStatus::kOk);
    const ModalResult dense = modes(rotor, speeds[i], 8, SolverChoice::kDense);
    ASSERT_EQ(scan[i].result.modes.size(), 8u);
    ASSERT_EQ(dense.modes.size(), 8u);
    for (std::size_t j = 0; j < 8; ++j) {
      EXPECT_NEAR(std::abs(scan[i].result.modes[j].lambda - dense.modes[j].lambda), 0.0,
                  1e-7 * std::abs(dense.modes[j].lambda)) << j;
    }
  }
}

// A Jeffcott rotor on oil films of stiffness k_b from a speed table (the
// fixed coefficients of the model are far stiffer and must not count): at the
// disk k_eff = 1 / (1/k_s + 1/(2 k_b)), undamped and without tilt of the disk,
// so a critical speed is a root of Omega = sqrt(k_eff(k_b(Omega)) / M), found
// here by bisection on the closed form.
TEST(ModalRotor, CriticalSpeedOnFilmsWhoseStiffnessChangesWithSpeed) {
  using J = kormal::testing::Jeffcott;
  const double ks = J::stiffness(), mass = J::disk_mass();
  const auto natural = [&](double kb) { return std::sqrt(1.0 / (1.0 / ks + 1.0 / (2.0 * kb)) / mass); };
  const auto rpm = [](double omega) { return omega * 30.0 / kPi; };
  struct Case {
    double k3000, k4000;  // k_b at 3000 and 4000 rpm, linear in between
  };
  for (const Case& t : {Case{ks, ks}, Case{ks, 2.0 * ks}, Case{2.0 * ks, 0.5 * ks}}) {
    SCOPED_TRACE(t.k4000 / ks);
    const auto kb_at = [&](double omega) { return t.k3000 + (t.k4000 - t.k3000) * (rpm(omega) - 3000.0) / 1000.0; };
    double lo = 3000.0 * kPi / 30.0, hi = 4000.0 * kPi / 30.0;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (mid - natural(kb_at(mid)) < 0.0 ? lo : hi) = mid;
    }
    const double expected = 0.5 * (lo + hi);

    const RotorModel model = J::model(3500.0, 0.0);
    SpeedTables tables;
    tables.films = CoefficientTable{"dan/j.gabv", 2, {3000.0, 4000.0}, {}};
    for (double k : {t.k3000, t.k4000}) {
      for (int bearing = 0; bearing < 2; ++bearing) {
        tables.films->values.insert(tables.films->values.end(), {-k, 0.0, 0.0, -k, 0.0, 0.0, 0.0, 0.0});
      }
    }
    const ReducedRotor rotor = reduce_rotor(model, prepare(model), ElementModel::kLegacy, tables);
    ModalSettings settings;
    settings.count = 2;
    std::vector<double> speeds;
    for (double n = 3000.0; n <= 4000.0; n += 100.0) speeds.push_back(n);
    const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, angular_speed, settings, 2);
    const std::vector<CriticalSpeed> critical = critical_speeds(rotor, scan, settings, 2);
    ASSERT_FALSE(critical.empty());
    for (const CriticalSpeed& c : critical) EXPECT_NEAR(c.omega, expected, 1e-6 * expected);
  }
}

// The modes of a scan joined into branches: the mode of `row` at speed `s`
// followed to every other speed (nullptr where its branch is absent).
std::vector<const Mode*> branch_of(const std::vector<SpeedModes>& scan, std::size_t s, std::size_t row) {
  const std::vector<std::vector<int>> branch = track_modes(scan);
  std::vector<const Mode*> out(scan.size(), nullptr);
  for (std::size_t t = 0; t < scan.size(); ++t) {
    for (std::size_t j = 0; j < branch[t].size(); ++j) {
      if (branch[t][j] == branch[s][row]) out[t] = &scan[t].result.modes[j];
    }
  }
  return out;
}

// Two separate gyroscopic pairs like the one above on nodes 1 and 2, k1 < k2:
// the forward branch of node 1, w = (g Omega + r1) / 2m, rises through the
// backward branch of node 2, w = (-g Omega + r2) / 2m (r_i = sqrt(g^2 Omega^2
// + 4 m k_i)), near Omega = 1200 rad/s, where they exchange rows. Followed by
// shape, every branch keeps its node and its whirl, and its frequencies and
// its crossing of the 1x line, sqrt(k_i / (m -+ g)), are the closed form's.
TEST(ModeTracking, BranchesKeepTheirShapesWhereFrequenciesCross) {
  const double m = 2.0, g = 1.0, k[2] = {8.0e5, 3.2e6};
  ReducedRotor r;
  r.mass = r.damping = r.gyroscopic = r.stiffness = RealBand(4, 1);
  for (int node = 0; node < 2; ++node) {
    const int x = 2 * node, y = 2 * node + 1;
    r.mass.ref(x, x) = r.mass.ref(y, y) = m;
    r.stiffness.ref(x, x) = r.stiffness.ref(y, y) = k[node];
    r.gyroscopic.ref(x, y) = g;
    r.gyroscopic.ref(y, x) = -g;
    r.shaft_dofs.push_back(NodeDofs{x, -1, y, -1});
  }
  r.reduced = {-1, 0, -1, 1, -1, 2, -1, 3, -1};
  r.shaft_nodes = {1, 2};
  ModalSettings settings;
  settings.count = 4;
  settings.solver = SolverChoice::kDense;
  std::vector<double> speeds;  // [rad/s]
  for (double w = 0.0; w <= 2000.0; w += 250.0) speeds.push_back(w);
  const std::vector<SpeedModes> scan = scan_speeds(r, speeds, +[](double w) { return w; }, settings, 2);
  // The rows exchange modes between 1000 and 1500 rad/s: row 2 is node 1's forward whirl, then node 2's backward.
  ASSERT_EQ(scan[4].result.modes.size(), 4u);
  ASSERT_EQ(scan[6].result.modes.size(), 4u);
  EXPECT_GT(std::abs(scan[4].result.modes[1].shape[0]), 0.5);
  EXPECT_GT(std::abs(scan[6].result.modes[1].shape[2]), 0.5);

  const auto node_of = [](const Mode& mode) {
    return std::norm(mode.shape[0]) + std::norm(mode.shape[1]) > std::norm(mode.shape[2]) + std::norm(mode.shape[3]) ? 0 : 1;
  };
  const std::vector<SpeedModes>::size_type last = scan.size() - 1;
  for (std::size_t row = 0; row < 4; ++row) {
    const std::vector<const Mode*> branch = branch_of(scan, last, row);
    const int node = node_of(*branch[last]);
    const ModeKind kind = branch[last]->kind;
    const Whirl whirl = branch[last]->whirl;
    const double sense = whirl == Whirl::kForward ? 1.0 : -1.0;
    for (std::size_t t = 0; t < scan.size(); ++t) {
      SCOPED_TRACE(::testing::Message() << "row " << row << " at " << speeds[t] << " rad/s");
      ASSERT_NE(branch[t], nullptr);
      EXPECT_EQ(node_of(*branch[t]), node);
      if (t > 0) {
        EXPECT_EQ(branch[t]->kind, kind);
        EXPECT_EQ(branch[t]->whirl, whirl);
      }
      const double w = speeds[t];
      const double expected = (sense * g * w + std::sqrt(g * g * w * w + 4.0 * m * k[node])) / (2.0 * m);
      EXPECT_NEAR(branch[t]->frequency, expected, 1e-9 * expected);
    }
  }

  const std::vector<CriticalSpeed> critical = critical_speeds(r, scan, settings, 2);
  ASSERT_EQ(critical.size(), 4u);
  const struct {
    double omega;
    Whirl whirl;
  } expected[] = {{std::sqrt(k[0] / (m + g)), Whirl::kBackward},
                  {std::sqrt(k[0] / (m - g)), Whirl::kForward},
                  {std::sqrt(k[1] / (m + g)), Whirl::kBackward},
                  {std::sqrt(k[1] / (m - g)), Whirl::kForward}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(critical[i].omega, expected[i].omega, 1e-8 * expected[i].omega) << i;
    EXPECT_EQ(critical[i].at.whirl, expected[i].whirl) << i;
  }
}

// The overhung disk of the textbook element model: from the double frequency
// at rest the forward branch rises and the backward one falls, each followed
// through the scan as the two-degree-of-freedom model's root of its sense.
TEST(ModeTracking, OverhungDiskForwardAndBackwardBranchesSeparate) {
  const ReducedRotor rotor = clamped_tip_disk(ElementModel::kTextbook);
  ModalSettings settings;
  settings.count = 4;
  settings.solver = SolverChoice::kDense;
  const std::vector<double> speeds = {0.0, 100.0, 300.0, 600.0, 1000.0, 2000.0, 3000.0};
  const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, +[](double w) { return w; }, settings, 2);
  const std::size_t last = speeds.size() - 1;
  for (const Whirl whirl : {Whirl::kForward, Whirl::kBackward}) {
    const auto& top = scan[last].result.modes;
    const auto lowest = std::find_if(top.begin(), top.end(), [&](const Mode& m) { return m.whirl == whirl; });
    ASSERT_NE(lowest, top.end());
    const std::vector<const Mode*> branch = branch_of(scan, last, static_cast<std::size_t>(lowest - top.begin()));
    for (std::size_t t = 0; t < speeds.size(); ++t) {
      SCOPED_TRACE(::testing::Message() << whirl_name(whirl) << " at " << speeds[t] << " rad/s");
      ASSERT_NE(branch[t], nullptr);
      if (t > 0) {
        EXPECT_EQ(branch[t]->whirl, whirl);
      }
      const double expected = textbook_tip_root(speeds[t], whirl == Whirl::kForward ? 1 : -1);
      EXPECT_NEAR(branch[t]->frequency, expected, 1e-7 * expected);
    }
  }
}

Eigen::MatrixXd dense_of(const RealBand& b) {
  Eigen::MatrixXd out = Eigen::MatrixXd::Zero(b.n, b.n);
  for (int r = 0; r < b.n; ++r) {
    for (int c = std::max(0, r - b.m); c <= std::min(b.n - 1, r + b.m); ++c) out(r, c) = b.at(r, c);
  }
  return out;
}

// The Arnoldi path on 2000 degrees of freedom against an independent dense
// solve: a pinned shaft with shaft damping C = alpha M + beta K keeps the
// undamped shapes, so with the eigenvalues w^2 of the symmetric definite
// K x = w^2 M x (Cholesky and tridiagonal QR) its eigenvalues are
// lambda = -zeta w + i w sqrt(1 - zeta^2), zeta = alpha / (2 w) + beta w / 2.
// Both agree to a few 1e-8 relative, the dense solve's accuracy at the low end
// of the mesh's wide spectrum. A dense solve of this size takes
// seconds optimised and minutes without optimisation: the sanitizer build
// skips it.
TEST(ModalRotor, ArnoldiOnTwoThousandDegreesOfFreedomAgainstADenseSymmetricSolve) {
#ifndef NDEBUG
  GTEST_SKIP() << "the dense solve of 2000 degrees of freedom runs in the optimised build only";
#endif
  Shaft shaft;
  shaft.elements = 500;
  shaft.length = 5.0;
  shaft.diameter = 0.1;
  shaft.ityp = 1;
  shaft.alfa = 2.0;
  shaft.beta = 2.0e-5;
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  ASSERT_EQ(rotor.size(), 2000);
  const ModalResult arnoldi = modes(rotor, 0.0, 10, SolverChoice::kArnoldi);
  ASSERT_EQ(arnoldi.modes.size(), 10u);
  EXPECT_FALSE(arnoldi.dense);

  const Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> dense(
      dense_of(rotor.stiffness), dense_of(rotor.mass), Eigen::EigenvaluesOnly | Eigen::Ax_lBx);
  ASSERT_EQ(dense.info(), Eigen::Success);
  for (std::size_t j = 0; j < 10; ++j) {
    const double w = std::sqrt(dense.eigenvalues()[static_cast<Eigen::Index>(j)]);  // ascending, each twice
    const double zeta = shaft.alfa / (2.0 * w) + shaft.beta * w / 2.0;
    const cplx expected(-zeta * w, w * std::sqrt(1.0 - zeta * zeta));
    EXPECT_NEAR(std::abs(arnoldi.modes[j].lambda - expected), 0.0, 1e-7 * w) << j;
  }
}

// A gyroscopic shaft whose heavy disk near one end takes its forward and
// backward whirl far apart as the speed rises: backward branches rise through
// forward ones falling (rows exchange kinds) and, at the high speeds, further
// forward branches come down into the lowest modes. A scan that follows its
// modes from speed to speed still agrees at every speed with a dense solve of
// that speed, and follows every speed after a chain's first.
TEST(ModeFollowing, ScanThroughCrossingBranchesAgreesWithDenseSolves) {
  Shaft shaft = damped_shaft_with_two_disks(30, 6, 25);
  shaft.disks = {{6, 0.7, 0.08, 0.08}, {25, 0.4, 0.08, 0.05}};
  const ReducedRotor rotor = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  std::vector<double> speeds;
  for (int i = 0; i < 32; ++i) speeds.push_back(500.0 * i);
  ModalSettings settings;
  settings.count = 4;
  settings.solver = SolverChoice::kArnoldi;
  const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, [](double w) { return w; }, settings, 3);
  ASSERT_EQ(scan.size(), speeds.size());
  std::vector<std::vector<Mode>> dense(speeds.size());
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "omega " << speeds[i]);
    ASSERT_EQ(scan[i].status, EigenStatus::kOk);
    EXPECT_EQ(scan[i].result.followed, i % kScanChain != 0);
    dense[i] = modes(rotor, speeds[i], 4, SolverChoice::kDense).modes;
    ASSERT_EQ(scan[i].result.modes.size(), 4u);
    ASSERT_EQ(dense[i].size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_NEAR(std::abs(scan[i].result.modes[j].lambda - dense[i][j].lambda), 0.0, 1e-7 * std::abs(dense[i][j].lambda))
          << j;
    }
  }
  // The reference has the crossing and the newcomer: row 2 goes from the
  // backward branch of the first pair to a forward one, row 4 from the
  // backward branch of the second pair to a forward one coming down.
  const std::size_t last = speeds.size() - 1;
  EXPECT_EQ(dense[1][1].whirl, Whirl::kBackward);
  EXPECT_EQ(dense[last][1].whirl, Whirl::kForward);
  EXPECT_EQ(dense[1][3].whirl, Whirl::kBackward);
  EXPECT_EQ(dense[last][3].whirl, Whirl::kForward);
}

// The rotor above with a mass on a spring of its own, coupled to nothing,
// whose stiffness drops with the speed (a table's support) from far above the
// modes wanted to below the shaft's first: its double frequency sqrt(k / m)
// lands among the lowest modes at a speed where nothing of the previous
// speed's modes leads to it. That speed is solved afresh, from a start of its
// own; the speeds before and after it are followed.
TEST(ModeFollowing, ValueFromOutsideTheFollowedSetFallsBackToAFreshSolve) {
  const Shaft shaft = damped_shaft_with_two_disks(30, 9, 21);
  const ReducedRotor base = reduced(shaft.model(), pinned_ends(shaft.elements + 1));
  const int n = base.size();
  ReducedRotor rotor = base;
  const double mass = 20.0, stiff = 2.0e11, soft = 20.0 * 30.0 * 30.0;  // 1e5 and 30 rad/s
  RealBand* const bands[] = {&rotor.mass, &rotor.damping, &rotor.gyroscopic, &rotor.stiffness};
  const RealBand* const from[] = {&base.mass, &base.damping, &base.gyroscopic, &base.stiffness};
  for (int b = 0; b < 4; ++b) {
    *bands[b] = RealBand(n + 2, base.stiffness.m);
    for (int r = 0; r < n; ++r) {
      for (int c = std::max(0, r - base.stiffness.m); c <= std::min(n - 1, r + base.stiffness.m); ++c) {
        bands[b]->ref(r, c) = from[b]->at(r, c);
      }
    }
  }
  for (int d : {n, n + 1}) {
    rotor.mass.ref(d, d) = mass;
    rotor.stiffness.ref(d, d) = stiff;
  }
  rotor.support_change = [n, stiff, soft](double omega, RealBand&, RealBand& stiffness) {
    if (omega < 250.0) return;
    for (int d : {n, n + 1}) stiffness.ref(d, d) += soft - stiff;
  };
  const std::vector<double> speeds = {100.0, 150.0, 200.0, 300.0, 350.0, 400.0};
  ModalSettings settings;
  settings.count = 4;
  settings.solver = SolverChoice::kArnoldi;
  const std::vector<SpeedModes> scan = scan_speeds(rotor, speeds, [](double w) { return w; }, settings, 1);
  const bool followed[] = {false, true, true, false, true, true};
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "omega " << speeds[i]);
    ASSERT_EQ(scan[i].status, EigenStatus::kOk);
    EXPECT_EQ(scan[i].result.followed, followed[i]);
    const std::vector<Mode> dense = modes(rotor, speeds[i], 4, SolverChoice::kDense).modes;
    ASSERT_EQ(scan[i].result.modes.size(), 4u);
    ASSERT_EQ(dense.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
      EXPECT_NEAR(std::abs(scan[i].result.modes[j].lambda - dense[j].lambda), 0.0, 1e-7 * std::abs(dense[j].lambda)) << j;
    }
    if (speeds[i] > 250.0) {
      // The spring's mode, twice: the two lowest rows.
      for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_NEAR(scan[i].result.modes[j].frequency, 30.0, 1e-9 * 30.0) << j;
        EXPECT_NEAR(scan[i].result.modes[j].lambda.real(), 0.0, 1e-9 * 30.0) << j;
      }
    }
  }
}

}  // namespace
}  // namespace kormal::modal
