// The rotor at rest under its own weight against the closed forms of beam
// theory: a uniform shaft on two supports, the continuous shaft of two equal
// spans, an overhung disk, supports as springs in series, and the models the
// statics refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/read_case.h"
#include "statics/static_analysis.h"
#include "tests/support/beam_on_supports.h"

namespace kormal::statics {
namespace {

using kormal::testing::BeamOnSupports;

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;

struct Section {
  double w;   // weight per length [N/m]
  double ei;  // bending stiffness [N m^2]
};

Section section(const BeamOnSupports& b) {
  const double d = b.mass_diameter < 0.0 ? b.diameter : b.mass_diameter;
  return {b.ro * kG * kPi * d * d / 4.0, b.emod * kPi * std::pow(b.diameter, 4) / 64.0};
}

const StaticStation& station(const StaticResult& r, int node) {
  for (const StaticStation& s : r.stations) {
    if (s.node == node) return s;
  }
  ADD_FAILURE() << "no station at node " << node;
  return r.stations.front();
}

StaticResult solve(const BeamOnSupports& b, StaticOptions options) {
  StaticResult r;
  const StaticStatus status = static_analysis(b.model(), options, r);
  EXPECT_EQ(status, StaticStatus::kOk) << r.problem;
  return r;
}

// Relative closeness to an expected value of magnitude `scale`.
void expect_near(double actual, double expected, double scale, double rel, const std::string& what) {
  EXPECT_NEAR(actual, expected, rel * std::abs(scale)) << what;
}

// A uniform shaft of span L on rigid supports at its ends: reactions wL/2,
// mid-span deflection 5wL^4/384EI plus the shear deflection wL^2/(8 kGA),
// moment wL^2/8 there, end slopes -+wL^3/24EI, end shears +-wL/2. Elements
// with a uniform load give the nodal values of the continuous beam exactly,
// so the tolerance is that of rounding. Shear: the textbook Timoshenko
// element uses Cowper's kappa = 6(1+nu)/(7+6nu) of a solid section; the
// legacy one has the shear parameter Phi = 24(1+nu)(D/2L)^2/kappa' with
// kappa' = 6(1+nu)^2/(7+12nu+6nu^2) on elements with D/2L >= 0.05, none on
// slender ones, so its shear flexibility 1/kGA = Phi L^2/12EI.
TEST(Statics, UniformShaftOnTwoRigidSupports) {
  struct Case {
    const char* label;
    ElementModel model;
    int ityp;
    int nelem;
    double length, diameter;
    bool backwards;
  };
  const Case cases[] = {
      {"legacy Bernoulli-Euler", ElementModel::kLegacy, 0, 10, 1.0, 0.05, false},
      {"legacy Timoshenko, slender elements (no shear)", ElementModel::kLegacy, 1, 2, 1.2, 0.01, false},
      {"legacy Timoshenko, thick elements", ElementModel::kLegacy, 1, 10, 1.0, 0.05, false},
      {"textbook Rayleigh", ElementModel::kTextbook, 0, 10, 1.0, 0.05, false},
      {"textbook Timoshenko", ElementModel::kTextbook, 1, 10, 1.0, 0.05, false},
      {"legacy, elements given backwards", ElementModel::kLegacy, 0, 10, 1.0, 0.05, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BeamOnSupports b;
    b.nelem = c.nelem;
    b.length = c.length;
    b.diameter = c.diameter;
    b.ityp = c.ityp;
    b.backwards = c.backwards;
    b.journals = {1, c.nelem + 1};
    const auto [w, ei] = section(b);
    const double span = c.length, weight = w * span, nu = b.pois;
    double shear_flexibility = 0.0;  // 1 / kGA
    const double area = kPi * c.diameter * c.diameter / 4.0, gmod = b.emod / (2.0 * (1.0 + nu));
    if (c.ityp == 1 && c.model == ElementModel::kTextbook) {
      shear_flexibility = 1.0 / (6.0 * (1.0 + nu) / (7.0 + 6.0 * nu) * gmod * area);
    } else if (c.ityp == 1 && c.diameter / (2.0 * span / c.nelem) >= 0.05) {
      const double kappa = 6.0 * (1.0 + nu) * (1.0 + nu) / (7.0 + 12.0 * nu + 6.0 * nu * nu);
      const double le = span / c.nelem, r = c.diameter / (2.0 * le);
      shear_flexibility = 24.0 * (1.0 + nu) * r * r / kappa * le * le / (12.0 * ei);
    }
    if (c.ityp == 1 && c.nelem == 10) {
      EXPECT_GT(shear_flexibility, 0.0);
    }

    StaticOptions options;
    options.element_model = c.model;
    options.rigid_supports = true;
    const StaticResult r = solve(b, options);
    ASSERT_EQ(r.loads.size(), 2u);
    ASSERT_EQ(r.stations.size(), static_cast<std::size_t>(c.nelem + 1));
    constexpr double kRel = 1e-9;
    expect_near(r.total_weight, weight, weight, 1e-12, "weight");
    expect_near(r.loads[0].load, weight / 2.0, weight, kRel, "load 1");
    expect_near(r.loads[1].load, weight / 2.0, weight, kRel, "load 2");
    expect_near(r.load_sum, r.total_weight, weight, 1e-12, "sum of the loads");

    const double mid = -(5.0 * w * std::pow(span, 4) / (384.0 * ei) + w * span * span / 8.0 * shear_flexibility);
    const StaticStation& centre = station(r, c.nelem / 2 + 1);
    expect_near(centre.axial_position, span / 2.0, span, 1e-14, "position of the centre");
    expect_near(centre.deflection, mid, mid, kRel, "mid-span deflection");
    expect_near(centre.moment, w * span * span / 8.0, w * span * span, kRel, "mid-span moment");
    const double end_slope = w * std::pow(span, 3) / (24.0 * ei);
    const StaticStation& first = r.stations.front();
    const StaticStation& last = r.stations.back();
    EXPECT_EQ(first.node, c.backwards ? c.nelem + 1 : 1);
    expect_near(first.axial_position, 0.0, span, 1e-14, "first position");
    expect_near(first.slope, -end_slope, end_slope, kRel, "first slope");
    expect_near(last.slope, end_slope, end_slope, kRel, "last slope");
    expect_near(first.shear, weight / 2.0, weight, kRel, "shear after the first support");
    expect_near(last.shear, -weight / 2.0, weight, kRel, "shear before the last support");
    expect_near(first.moment, 0.0, w * span * span, kRel, "moment at the first support");
    expect_near(last.moment, 0.0, w * span * span, kRel, "moment at the last support");
    expect_near(first.deflection, 0.0, mid, 1e-14, "deflection at a rigid support");
  }
}

// Two equal spans L on three rigid supports (statically indeterminate): the
// continuous beam's reactions 3wL/8, 10wL/8, 3wL/8, the hogging moment -wL^2/8
// over the middle support and the deflection wL^4/192EI at mid-span
// (5/384 - 1/128 of wL^4/EI: the simple span less the rotation the middle
// moment imposes).
TEST(Statics, ContinuousShaftOfTwoEqualSpans) {
  for (const ElementModel model : {ElementModel::kLegacy, ElementModel::kTextbook}) {
    SCOPED_TRACE(std::string(element_model_name(model)));
    BeamOnSupports b;
    b.nelem = 20;
    b.length = 2.0;
    b.journals = {1, 11, 21};
    const auto [w, ei] = section(b);
    const double span = 1.0;
    StaticOptions options;
    options.element_model = model;
    options.rigid_supports = true;
    const StaticResult r = solve(b, options);
    ASSERT_EQ(r.loads.size(), 3u);
    constexpr double kRel = 1e-9;
    const double wl = w * span;
    expect_near(r.loads[0].load, 3.0 * wl / 8.0, wl, kRel, "end load");
    expect_near(r.loads[1].load, 10.0 * wl / 8.0, wl, kRel, "middle load");
    expect_near(r.loads[2].load, 3.0 * wl / 8.0, wl, kRel, "end load");
    expect_near(station(r, 11).moment, -wl * span / 8.0, wl * span, kRel, "moment over the middle support");
    const double mid = -w * std::pow(span, 4) / (192.0 * ei);
    expect_near(station(r, 6).deflection, mid, mid, kRel, "deflection at the middle of span 1");
    expect_near(station(r, 16).deflection, mid, mid, kRel, "deflection at the middle of span 2");
    expect_near(station(r, 11).slope, 0.0, w * std::pow(span, 3) / ei, kRel, "slope over the middle support");
  }
}

// A disk of weight W on a massless shaft at c = 0.3 m beyond the second of two
// rigid supports a = 0.6 m apart. Moments about the second support give the
// first a load of -W c/a (the shaft pulls it down), the second W (a+c)/a; the
// moment over the second support is -W c, the shear between the supports
// -W c/a, and the disk sinks by W c^2 (a+c)/3EI.
TEST(Statics, OverhungDiskPullsTheFarBearingDown) {
  BeamOnSupports b;
  b.nelem = 9;
  b.length = 0.9;
  b.mass_diameter = 0.0;
  b.rod = 7800.0;
  b.journals = {1, 7};
  b.disks = {{10, 0.5, 0.0, 0.05}};
  const double ei = b.emod * kPi * std::pow(b.diameter, 4) / 64.0;
  const double weight = kPi * 7800.0 * 0.25 * 0.05 / 4.0 * kG, a = 0.6, c = 0.3;
  StaticOptions options;
  options.rigid_supports = true;
  const StaticResult r = solve(b, options);
  constexpr double kRel = 1e-9;
  expect_near(r.shaft_weight, 0.0, weight, 1e-15, "massless shaft");
  expect_near(r.disk_weight, weight, weight, 1e-12, "disk weight");
  expect_near(r.loads[0].load, -weight * c / a, weight, kRel, "far bearing");
  expect_near(r.loads[1].load, weight * (a + c) / a, weight, kRel, "near bearing");
  EXPECT_LT(r.loads[0].load, 0.0);
  expect_near(station(r, 7).moment, -weight * c, weight * c, kRel, "moment over the near bearing");
  expect_near(station(r, 4).shear, -weight * c / a, weight, kRel, "shear between the bearings");
  expect_near(station(r, 10).shear, weight, weight, kRel, "shear before the disk");
  const double tip = -weight * c * c * (a + c) / (3.0 * ei);
  expect_near(station(r, 10).deflection, tip, tip, kRel, "deflection of the disk");
}

// Flexible supports: the oil film k_f and the foundation k_F in series carry
// the journal load P = W/2; the housing's own weight m_p g goes down the
// foundation only. So the housing sinks by (P + m_p g)/k_F, the journal by
// P/k_f more, and the mid-span by 5wL^4/384EI more again (a rigid-body
// translation of the span adds nothing to its bending). With m_p = 0 the
// journal's deflection is P/k with the series stiffness k = k_f k_F/(k_f + k_F).
TEST(Statics, SupportsAsSpringsInSeries) {
  struct Case {
    double film, foundation, support_mass;
  };
  const Case cases[] = {{2.0e7, 5.0e7, 0.0}, {2.0e7, 5.0e7, 30.0}, {1.0e9, 1.0e8, 120.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("film " + std::to_string(c.film) + ", foundation " + std::to_string(c.foundation));
    BeamOnSupports b;
    b.journals = {1, 11};
    b.film = c.film;
    b.foundation = c.foundation;
    b.support_mass = c.support_mass;
    const auto [w, ei] = section(b);
    const double weight = w * b.length, load = weight / 2.0, housing_weight = c.support_mass * kG;
    const StaticResult r = solve(b, StaticOptions{});
    constexpr double kRel = 1e-9;
    const double series = c.film * c.foundation / (c.film + c.foundation);
    const double journal = -load / series - housing_weight / c.foundation;
    for (const JournalLoad& l : r.loads) {
      expect_near(l.load, load, load, kRel, "load");
      expect_near(l.housing_deflection, -(load + housing_weight) / c.foundation, journal, kRel, "housing");
      expect_near(l.journal_deflection, journal, journal, kRel, "journal");
    }
    expect_near(r.housing_weight, 2.0 * housing_weight, weight, 1e-12, "housings");
    const double mid = journal - 5.0 * w * std::pow(b.length, 4) / (384.0 * ei);
    expect_near(station(r, 6).deflection, mid, mid, kRel, "mid-span");
    expect_near(station(r, 1).deflection, journal, journal, kRel, "journal station");
  }
}

// What the statics refuses, and why: each case is one change to a shaft on
// two bearings.
TEST(Statics, ModelsItCannotSolve) {
  struct Case {
    const char* label;
    bool rigid;
    void (*change)(RotorModel&);
    StaticStatus status;
    const char* names;  // a text the problem must contain
  };
  const Case cases[] = {
      {"two rigid supports on one journal cannot share its load", true,
       [](RotorModel& m) { m.nl(2, 1) = m.nl(1, 1); }, StaticStatus::kBadModel, "journal node 1"},
      {"a film of negative stiffness", false, [](RotorModel& m) { m.kyy(2) = 1.0e7; }, StaticStatus::kBadModel,
       "bearing 2: the oil film's kyy = 1e+07"},
      {"a foundation of negative stiffness", false, [](RotorModel& m) { m.fkyy(1) = 2.0e8; },
       StaticStatus::kBadModel, "bearing 1: the foundation's fkyy"},
      {"a housing without foundation hangs on its journal", false, [](RotorModel& m) { m.fkyy(1) = 0.0; },
       StaticStatus::kBadModel, "hang"},
      {"a disk on a housing node", false, [](RotorModel& m) { m.nwd(1) = 12; }, StaticStatus::kBadModel,
       "disk 1 sits on node 12"},
      {"a housing given as two different nodes", false, [](RotorModel& m) { m.nf(2, 1) = 15; },
       StaticStatus::kBadModel, "bearing 2: its film ends at node 14 but its foundation starts at node 15"},
      {"a journal that is not a shaft node", true, [](RotorModel& m) { m.nl(1, 1) = 13; },
       StaticStatus::kBadModel, "journal node 13"},
      {"no film anywhere: the shaft floats", false,
       [](RotorModel& m) { m.kyy(1) = m.kyy(2) = 0.0; }, StaticStatus::kNotHeld, "not held"},
      {"an element without stiffness: a hinge", true,
       [](RotorModel& m) { m.dzb(5) = 0.0; }, StaticStatus::kNotHeld, "not held"},
      {"no shaft", true, [](RotorModel& m) { m.nelem = 0; }, StaticStatus::kBadModel, "no shaft elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BeamOnSupports b;
    b.journals = {1, 11};
    b.film = 1.0e8;
    b.foundation = 1.0e9;
    b.disks = {{6, 0.3, 0.05, 0.04}};
    RotorModel m = b.model();
    c.change(m);
    StaticOptions options;
    options.rigid_supports = c.rigid;
    StaticResult r;
    EXPECT_EQ(static_analysis(m, options, r), c.status) << r.problem;
    EXPECT_NE(r.problem.find(c.names), std::string::npos) << r.problem;
  }
}

// A finely divided shaft keeps the closed form: the deflection 5wL^4/384EI,
// the loads wL/2 and the moment wL^2/8 of a span of thousands of elements,
// on rigid supports and on springs (k in series with k: each support sinks by
// wL/k more). The stiffness of so many short elements spans many orders of
// magnitude, so the solution is refined until it is as exact as the data;
// what remains is the rounding of the forces of each element from the
// rotations of its ends, in long double, which grows as n^2 (the shear of an
// element is the difference of its end moments over its length): 2e-9 of the
// load at 20 000 elements on this machine, hence the second tolerance.
TEST(Statics, FinelyDividedShaftKeepsTheClosedForm) {
  struct Case {
    int nelem;
    double rel;
  };
  for (const Case c : {Case{2000, 1e-9}, Case{20000, 1e-7}}) {
    const int nelem = c.nelem;
    const double kRel = c.rel;
    for (const bool rigid : {true, false}) {
      SCOPED_TRACE(std::to_string(nelem) + (rigid ? " elements, rigid" : " elements, springs"));
      BeamOnSupports b;
      b.nelem = nelem;
      b.journals = {1, nelem + 1};
      b.film = b.foundation = 1.0e8;
      const auto [w, ei] = section(b);
      StaticOptions options;
      options.rigid_supports = rigid;
      const StaticResult r = solve(b, options);
      ASSERT_EQ(r.loads.size(), 2u);
      const double weight = w * b.length, support = rigid ? 0.0 : -weight / 2.0 / 0.5e8;
      const double mid = support - 5.0 * w * std::pow(b.length, 4) / (384.0 * ei);
      expect_near(r.loads[0].load, weight / 2.0, weight, kRel, "load 1");
      expect_near(r.loads[1].load, weight / 2.0, weight, kRel, "load 2");
      const StaticStation& centre = station(r, nelem / 2 + 1);
      expect_near(centre.deflection, mid, mid, kRel, "mid-span deflection");
      expect_near(centre.moment, w * b.length * b.length / 8.0, w * b.length * b.length, kRel, "mid-span moment");
      expect_near(r.stations.front().shear, weight / 2.0, weight, kRel, "shear at the first support");
    }
  }
}

// A shaft on one rigid support tilts about it freely: the factorization
// meets a pivot of nothing and names a node that moves.
TEST(Statics, SingleSupportIsNotHeld) {
  BeamOnSupports b;
  b.journals = {1};
  StaticOptions options;
  options.rigid_supports = true;
  StaticResult r;
  EXPECT_EQ(static_analysis(b.model(), options, r), StaticStatus::kNotHeld);
  EXPECT_NE(r.problem.find("can move"), std::string::npos) << r.problem;
}

// The example rotor: its weight is the shaft's elements (mass diameters,
// density ro) and the disks (density rod), and its journals carry all of it,
// with flexible supports and with rigid ones.
TEST(Statics, ExampleRotorJournalsCarryItsWeight) {
  const std::string dir = std::string(KORMAL_EXAMPLES) + "/rotor";
  const RotorModel m = read_case(read_job_name(dir), dir);
  double weight = 0.0;
  for (int k = 1; k <= m.nelem; ++k) {
    weight += m.ro * kG * kPi * (m.dzm(k) * m.dzm(k) - m.dwm(k) * m.dwm(k)) / 4.0 * m.l(k);
  }
  for (int k = 1; k <= m.ndisk; ++k) {
    weight += m.rod * kG * kPi * (m.sdz(k) * m.sdz(k) - m.sdw(k) * m.sdw(k)) * m.gd(k) / 4.0;
  }
  for (const bool rigid : {false, true}) {
    for (const ElementModel model : {ElementModel::kLegacy, ElementModel::kTextbook}) {
      SCOPED_TRACE(std::string(rigid ? "rigid " : "flexible ") + std::string(element_model_name(model)));
      StaticOptions options;
      options.rigid_supports = rigid;
      options.element_model = model;
      StaticResult r;
      ASSERT_EQ(static_analysis(m, options, r), StaticStatus::kOk) << r.problem;
      EXPECT_NEAR(r.total_weight, weight, 1e-12 * weight);
      double sum = 0.0;
      for (const JournalLoad& l : r.loads) sum += l.load;
      EXPECT_NEAR(sum, weight, 1e-8 * weight);
      EXPECT_EQ(r.loads.size(), static_cast<std::size_t>(m.nbear));
      for (std::size_t i = 1; i < r.stations.size(); ++i) {
        EXPECT_GT(r.stations[i].axial_position, r.stations[i - 1].axial_position);
      }
    }
  }
}

}  // namespace
}  // namespace kormal::statics
