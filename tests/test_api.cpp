// The lateral review: its machine data reader, the figures of the rules
// against hand derivations, the placement of the unbalances on shapes of
// known form, and kormalw-api run as a user runs it on rotors whose critical
// speeds and loads have closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/lateral_rules.h"
#include "api/machine_data.h"
#include "api/placement.h"
#include "base/errors.h"
#include "tests/support/jeffcott.h"
#include "tests/support/json_value.h"
#include "tests/support/scratch_case.h"
#include "model/case_writer.h"
#include "textio/csv.h"

namespace kormal::api {
namespace {

using kormal::testing::JsonValue;
using kormal::testing::parse_json;
using kormal::testing::ScratchCase;

constexpr double kG = 9.80665;

// ---------------------------------------------------------------- reader

TEST(MachineData, ReadsEveryKeyWithCommentsAndDefaults) {
  const MachineData d = read_machine_data(
      "# machine data\n"
      "mcs 9000   # Nmc\n"
      "\n"
      "min_speed 7000\n"
      "probe 3\nprobe 18\n"
      "clearance 10 0.0004\n"
      "stage 12 centrifugal 1500 0.38 0.02 1.3\n"
      "stage 14 axial 800 0.5 0.04\n"
      "bearings_min min.gab min.gabv\n"
      "bearings_max max.gab\n"
      "journal_load 3 1145.5\n",
      "dan/x.api");
  EXPECT_EQ(d.mcs, 9000);
  EXPECT_EQ(d.min_speed, 7000);
  EXPECT_EQ(d.trip, 9000);  // trip defaults to mcs
  EXPECT_EQ(d.range_factor, 1.25);
  EXPECT_DOUBLE_EQ(d.top_rpm(), 11250);
  ASSERT_EQ(d.probes.size(), 2u);
  EXPECT_EQ(d.probes[1].node, 18);
  EXPECT_EQ(d.probes[1].line, 6);
  ASSERT_EQ(d.clearances.size(), 1u);
  EXPECT_EQ(d.clearances[0].diametral_m, 0.0004);
  ASSERT_EQ(d.stages.size(), 2u);
  EXPECT_EQ(d.stages[0].density_ratio, 1.3);
  EXPECT_EQ(d.stages[1].kind, StageKind::kAxial);
  EXPECT_EQ(d.stages[1].density_ratio, 1.0);
  ASSERT_EQ(d.bearing_sets.size(), 2u);
  EXPECT_EQ(d.bearing_sets[0].name, "min");
  EXPECT_EQ(d.bearing_sets[0].files, (std::vector<std::string>{"min.gab", "min.gabv"}));
  ASSERT_EQ(d.journal_loads.size(), 1u);
  EXPECT_EQ(d.journal_loads[0].newtons, 1145.5);
}

TEST(MachineData, BadLinesNameFileLineAndKey) {
  struct Case {
    const char* text;
    const char* message;  // the start of what() after the file name
  };
  const Case cases[] = {
      {"mcs 9000\nmin_speed 7000\nspeed 3\n", "dan/x.api:3: speed: unknown key"},
      {"mcs 9000x\n", "dan/x.api:1: mcs: '9000x' is not a number"},
      {"mcs nan\n", "dan/x.api:1: mcs: 'nan' is not a number"},
      {"mcs inf\n", "dan/x.api:1: mcs: 'inf' is not a number"},
      {"mcs -5\n", "dan/x.api:1: mcs: the maximum continuous speed must be positive"},
      {"mcs 9000 9100\n", "dan/x.api:1: mcs: expected one speed"},
      {"mcs\n", "dan/x.api:1: mcs: expected one speed"},
      {"mcs 9000\nmcs 9100\n", "dan/x.api:2: mcs: given twice"},
      {"min_speed 7000\n", "dan/x.api:1: mcs: missing"},
      {"mcs 9000\n", "dan/x.api:1: min_speed: missing"},
      {"mcs 9000\nmin_speed 9500\n", "dan/x.api:2: min_speed: above mcs"},
      {"mcs 9000\nmin_speed 7000\ntrip 8000\n", "dan/x.api:3: trip: below mcs"},
      {"mcs 9000\nmin_speed 7000\nrange_factor 0.9\n", "dan/x.api:3: range_factor: the factor must lie between"},
      {"mcs 9000\nmin_speed 7000\nprobe 0\n", "dan/x.api:3: probe: '0' is not a node number"},
      {"mcs 9000\nmin_speed 7000\nprobe 2.5\n", "dan/x.api:3: probe: '2.5' is not a node number"},
      {"mcs 9000\nmin_speed 7000\nclearance 10\n", "dan/x.api:3: clearance: expected NODE"},
      {"mcs 9000\nmin_speed 7000\nclearance 10 -1e-4\n", "dan/x.api:3: clearance: the diametral clearance must be positive"},
      {"stage 4 radial 100 0.3 0.02\n", "dan/x.api:1: stage: kind 'radial'"},
      {"stage 4 axial 100 0.3 0.02 1.2\n", "dan/x.api:1: stage: an axial stage takes no density ratio"},
      {"stage 4 centrifugal 100 0.3 0\n", "dan/x.api:1: stage: the width Hc must be positive"},
      {"bearings_min a.txt\n", "dan/x.api:1: bearings_min: 'a.txt' is neither"},
      {"bearings_max ../a.gab\n", "dan/x.api:1: bearings_max: '../a.gab' must be a file below dan/"},
      {"bearings_max a.gabv\n", "dan/x.api:1: bearings_max: expected one .gab file"},
      {"bearings_max\n", "dan/x.api:1: bearings_max: expected the oil-film files"},
      {"journal_load 3\n", "dan/x.api:1: journal_load: expected NODE LOAD_N"},
  };
  for (const Case& c : cases) {
    try {
      read_machine_data(c.text, "dan/x.api");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(MachineData, NodesBeyondTheModelAreRefusedWithTheirLine) {
  const MachineData d = read_machine_data("mcs 9000\nmin_speed 7000\nprobe 3\nclearance 31 1e-4\n", "dan/x.api");
  EXPECT_NO_THROW(check_nodes(d, 31));
  try {
    check_nodes(d, 30);
    ADD_FAILURE() << "node 31 accepted in a model of 30 nodes";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("dan/x.api:4: clearance: node 31", 0), 0u) << e.what();
  }
}

// ---------------------------------------------------------------- rules

TEST(LateralRules, UnbalanceAndVibrationLimit) {
  // Ur = 6350 W / N: 100 kg at 10 000 rpm gives 63.5 g mm.
  EXPECT_DOUBLE_EQ(unbalance_g_mm(100.0, 10000.0), 63.5);
  // Avl = 25.4 sqrt(12000 / N), capped at 25.4 um below 12 000 rpm.
  struct Case {
    double mcs, avl;
  };
  for (const Case& c : {Case{6000, 25.4}, Case{12000, 25.4}, Case{48000, 12.7}, Case{27000, 25.4 * 2.0 / 3.0}}) {
    EXPECT_NEAR(vibration_limit_um(c.mcs), c.avl, 1e-12) << c.mcs;
  }
}

TEST(LateralRules, ScaleFactorCappedAndUncapped) {
  struct Case {
    double avl, a1;
    bool capped;
    double scc;
  };
  const Case cases[] = {
      {25.4, 2.0, true, 6.0},    // 12.7 capped at 6
      {25.4, 2.0, false, 12.7},  // the cap removed
      {25.4, 12.7, true, 2.0},   // below the cap either way
      {25.4, 12.7, false, 2.0},
      {25.4, 0.0, true, 6.0},    // no response at the probes: the cap
  };
  for (const Case& c : cases) EXPECT_NEAR(scale_factor(c.avl, c.a1, c.capped), c.scc, 1e-12) << c.a1 << " " << c.capped;
}

TEST(LateralRules, ClearanceCheckFailsByOnePercent) {
  // 0.75 x 400 um = 300 um; Scc 2 times 150 um pk-pk reaches it exactly.
  EXPECT_TRUE(clearance_verdict(2.0, 150e-6, 400e-6).pass);
  EXPECT_FALSE(clearance_verdict(2.0, 151.5e-6, 400e-6).pass);  // 303 um, one percent over
  EXPECT_TRUE(clearance_verdict(2.0, 148.5e-6, 400e-6).pass);   // one percent under
  EXPECT_NEAR(clearance_verdict(2.0, 151.5e-6, 400e-6).scaled, 303e-6, 1e-15);
  EXPECT_NEAR(clearance_verdict(2.0, 151.5e-6, 400e-6).limit, 300e-6, 1e-15);
}

TEST(LateralRules, AnticipatedCouplingOfTwoStagesByHand) {
  // Centrifugal: 1500 kW, Dc 380 mm, Hc 20 mm, density ratio 1.3, at 9000 rpm:
  //   1500 x 3 x 9.55 / (380 x 20 x 9000) x 1.3 = 42975 / 68 400 000 x 1.3
  //   = 8.16776e-4, in units of 1000 kN/mm (9.55 P / N is the torque in kN m,
  //   over mm^2): 0.816776 kN/mm.
  // Axial: 800 kW, Dc 500 mm, Hc 40 mm (B 1.5, no density ratio):
  //   800 x 1.5 x 9.55 / (500 x 40 x 9000) = 11460 / 180 000 000 = 6.36667e-5,
  //   0.0636667 kN/mm.
  Stage centrifugal{12, 0, StageKind::kCentrifugal, 1500, 0.38, 0.02, 1.3};
  Stage axial{14, 0, StageKind::kAxial, 800, 0.5, 0.04, 1.7};  // its ratio ignored
  const double qc = 42975.0 / 68400000.0 * 1.3 * 1000.0;
  const double qx = 11460.0 / 180000000.0 * 1000.0;
  EXPECT_NEAR(stage_coupling_kn_per_mm(centrifugal, 9000), qc, 1e-12);
  EXPECT_NEAR(stage_coupling_kn_per_mm(axial, 9000), qx, 1e-12);
  EXPECT_NEAR(anticipated_coupling_n_per_m({centrifugal, axial}, 9000), (qc + qx) * 1e6, 1e-6);
  EXPECT_NEAR((qc + qx) * 1e6, 880443.0, 1.0);

  // The same stiffness from the stage torque in SI, B T / (Dc Hc) (rho_d / rho_s)
  // with T = P / omega, and from the statement in US units, 63 P B / (Dc Hc N)
  // klbf/in with P in hp, Dc and Hc in inches; both agree within the rounding of
  // 9.55 (60 / 2 pi = 9.5493) and 63 (63025).
  const double omega = 9000.0 * 2.0 * 3.14159265358979323846 / 60.0;
  const double torque_si = 3.0 * (1.5e6 / omega) / (0.38 * 0.02) * 1.3 + 1.5 * (0.8e6 / omega) / (0.5 * 0.04);
  const double hp = 1000.0 / 745.69987, inch = 25.4;  // hp per kW, mm per inch
  const double klbf_per_in = 4448.2216 / 0.0254;       // N/m
  const double us = (63.0 * 1500 * hp * 3.0 / (380 / inch * 20 / inch * 9000) * 1.3 +
                     63.0 * 800 * hp * 1.5 / (500 / inch * 40 / inch * 9000)) * klbf_per_in;
  const double qa = anticipated_coupling_n_per_m({centrifugal, axial}, 9000);
  EXPECT_NEAR(qa, torque_si, 1e-4 * torque_si);
  EXPECT_NEAR(qa, us, 1e-3 * us);
}

TEST(LateralRules, ModalAmplificationFromTheLogDecrement) {
  // 1 / (2 zeta) with log dec = 2 pi zeta / sqrt(1 - zeta^2).
  struct Case {
    double zeta;
    bool damped;
  };
  for (const Case& c : {Case{0.01, false}, Case{0.1, false}, Case{0.199, false}, Case{0.201, true}, Case{0.854, true}}) {
    const double log_dec = 2.0 * 3.14159265358979323846 * c.zeta / std::sqrt(1.0 - c.zeta * c.zeta);
    EXPECT_NEAR(modal_amplification(log_dec), 0.5 / c.zeta, 1e-12 / c.zeta) << c.zeta;
    EXPECT_EQ(critically_damped(log_dec), c.damped) << c.zeta;
  }
  // Lightly damped: pi / log dec.
  EXPECT_NEAR(modal_amplification(0.01), 3.14159265358979323846 / 0.01, 1e-3);
}

TEST(LateralRules, LevelOneAtItsEdges) {
  struct Case {
    double ratio, log_dec;
    bool pass;
  };
  const double qa = 1.0e5;
  for (const Case& c : {Case{1.99, 0.5, false}, Case{2.0, 0.5, true}, Case{3.0, 0.099, false}, Case{3.0, 0.1, true},
                        Case{2.0, 0.1, true}, Case{1.99, 0.099, false}}) {
    EXPECT_EQ(level_one_passes(c.ratio * qa, qa, c.log_dec), c.pass) << c.ratio << " " << c.log_dec;
  }
}

// ---------------------------------------------------------------- placement

std::vector<ShapeStation> stations_of(const std::vector<double>& z, double (*shape)(double)) {
  std::vector<ShapeStation> s;
  for (std::size_t i = 0; i < z.size(); ++i) s.push_back({static_cast<int>(i) + 1, z[i], shape(z[i])});
  return s;
}

std::vector<double> even_z(int n, double length) {
  std::vector<double> z;
  for (int i = 0; i < n; ++i) z.push_back(length * i / (n - 1));
  return z;
}

TEST(Placement, FirstBendingGetsOneUnbalanceAtMidspanWithTheRotorWeight) {
  // sin(pi z / L) on 11 stations of a 1 m span: largest at station 6.
  const auto s = stations_of(even_z(11, 1.0), [](double z) { return std::sin(3.141592653589793 * z); });
  const std::vector<JournalStation> journals{{1, 0.0, 600.0}, {11, 1.0, 400.0}};
  const double outboard[2] = {0, 0};
  const CasePlacement p = place_unbalance(s, journals, outboard, 10000.0);
  EXPECT_EQ(p.rule, PlacementRule::kOneAntinode);
  ASSERT_EQ(p.unbalances.size(), 1u);
  EXPECT_EQ(p.unbalances[0].node, 6);
  EXPECT_DOUBLE_EQ(p.unbalances[0].w_kg, 1000.0 / kG);
  EXPECT_DOUBLE_EQ(p.unbalances[0].amount_g_mm, 2.0 * 6350.0 * (1000.0 / kG) / 10000.0);
}

TEST(Placement, ConicalShapeGetsTwoOppositeUnbalancesWithTheirJournalsLoads) {
  // z - L/2 with the journals at 0.1 and 0.9 m: antinodes at the ends,
  // nearest journal left 600 N, right 400 N.
  const auto s = stations_of(even_z(11, 1.0), [](double z) { return 0.5 - z; });
  const std::vector<JournalStation> journals{{2, 0.1, 600.0}, {10, 0.9, 400.0}};
  const double outboard[2] = {3.0, 3.0};
  const CasePlacement p = place_unbalance(s, journals, outboard, 10000.0);
  EXPECT_EQ(p.rule, PlacementRule::kTwoAntinodes);
  ASSERT_EQ(p.unbalances.size(), 2u);
  EXPECT_EQ(p.unbalances[0].node, 1);  // positive side at 0 degrees
  EXPECT_EQ(p.unbalances[0].phase_deg, 0.0);
  EXPECT_DOUBLE_EQ(p.unbalances[0].amount_g_mm, 2.0 * 6350.0 * (600.0 / kG) / 10000.0);
  EXPECT_EQ(p.unbalances[1].node, 11);
  EXPECT_EQ(p.unbalances[1].phase_deg, 180.0);
  EXPECT_DOUBLE_EQ(p.unbalances[1].amount_g_mm, 2.0 * 6350.0 * (400.0 / kG) / 10000.0);
}

TEST(Placement, OverhungModeTakesTheOutboardMass) {
  // Journals at 0 and 0.6 m, the shape largest at the free end 1 m.
  const auto s = stations_of(even_z(11, 1.0), [](double z) { return z * z; });
  const std::vector<JournalStation> journals{{1, 0.0, 600.0}, {7, 0.6, 900.0}};
  const double outboard[2] = {0.0, 42.0};
  const CasePlacement p = place_unbalance(s, journals, outboard, 6000.0);
  EXPECT_EQ(p.rule, PlacementRule::kOverhung);
  ASSERT_EQ(p.unbalances.size(), 1u);
  EXPECT_EQ(p.unbalances[0].node, 11);
  EXPECT_DOUBLE_EQ(p.unbalances[0].amount_g_mm, 2.0 * 6350.0 * 42.0 / 6000.0);
}

TEST(Placement, SmallLobesAreNoAntinodes) {
  // A lobe of the other sign at 20 % of the largest does not count; one at 40 % does.
  std::vector<ShapeStation> s{{1, 0.0, -0.2}, {2, 0.25, 0.5}, {3, 0.5, 1.0}, {4, 0.75, 0.5}, {5, 1.0, 0.0}};
  EXPECT_EQ(antinodes(s), (std::vector<std::size_t>{2}));
  s[0].deflection = -0.4;
  EXPECT_EQ(antinodes(s), (std::vector<std::size_t>{2, 0}));
}

TEST(Placement, SignedDeflectionsOfAForwardCircularShape) {
  // x = a e^{i phi}, y = -i x: the real deflection keeps the signs of a.
  const std::complex<double> turn = std::polar(1.0, 0.7);
  std::vector<std::complex<double>> x, y;
  for (double a : {0.5, -1.0, 0.25}) {
    x.push_back(a * turn);
    y.push_back(std::complex<double>(0, -1) * a * turn);
  }
  const std::vector<double> d = signed_deflections(x, y);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NEAR(d[0], -0.5, 1e-12);
  EXPECT_NEAR(d[1], 1.0, 1e-12);
  EXPECT_NEAR(d[2], -0.25, 1e-12);
}

// ---------------------------------------------------------------- program

#ifdef KORMAL_API_EXE

// A uniform stiff shaft on two soft, damped, isotropic bearings at its ends:
// the bounce mode at sqrt(2 kb / m), the forward pitch mode at
// sqrt(2 kb (L/2)^2 / (Id - Ip)), Id = m (L^2/12 + d^2/16), Ip = m d^2 / 8.
struct RigidRotor {
  static constexpr int kElements = 10;
  static constexpr double kLength = 1.0, kDiameter = 0.1, kRho = 7850.0;
  static constexpr double kBearing = 1.0e5, kDamping = 100.0;  // damping ratios 0.03 and 0.05
  static double mass() { return kRho * 3.141592653589793 / 4.0 * kDiameter * kDiameter * kLength; }
  static double bounce_rpm() { return std::sqrt(2.0 * kBearing / mass()) * 30.0 / 3.141592653589793; }
  static double pitch_rpm() {
    const double id = mass() * (kLength * kLength / 12.0 + kDiameter * kDiameter / 16.0);
    const double ip = mass() * kDiameter * kDiameter / 8.0;
    return std::sqrt(2.0 * kBearing * 0.25 * kLength * kLength / (id - ip)) * 30.0 / 3.141592653589793;
  }
  // Shaft nodes 1, 4..13 (journals 1 and 13), housing and ground right after
  // each journal: 2, 3 and 14, 15.
  static constexpr int kShaft[kElements + 1] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  static RotorModel model(double cross_coupling = 0.0, double damping = kDamping) {
    RotorModel m;
    m.nelem = kElements; m.nbear = 2; m.ndisk = 0; m.nunb = 1; m.nseal = 0; m.ityp = 1;
    m.ntra = 1;
    m.allocate();
    m.emod = 2.1e11; m.ro = kRho; m.rod = kRho; m.pois = 0.3; m.alfa = 0; m.beta = 0; m.rpm = 900;
    for (int k = 1; k <= kElements; ++k) {
      m.nw(k, 1) = kShaft[k - 1]; m.nw(k, 2) = kShaft[k]; m.l(k) = kLength / kElements;
      m.dzm(k) = m.dzb(k) = kDiameter; m.dwm(k) = m.dwb(k) = 0;
    }
    const int journal[2] = {1, 13}, housing[2] = {2, 14}, ground[2] = {3, 15};
    for (int k = 1; k <= 2; ++k) {
      m.mp(k) = 1e-3;
      m.nl(k, 1) = journal[k - 1]; m.nl(k, 2) = housing[k - 1];
      m.nf(k, 1) = housing[k - 1]; m.nf(k, 2) = ground[k - 1];
      m.kxx(k) = m.kyy(k) = -kBearing;
      m.cxx(k) = m.cyy(k) = -damping;
      // Q > 0 feeds forward whirl: force +Q y in x, -Q x in y.
      m.kxy(k) = cross_coupling; m.kyx(k) = -cross_coupling;
      m.cxy(k) = m.cyx(k) = 0;
      m.fkxx(k) = m.fkyy(k) = -1e12;
      m.fkxy(k) = m.fkyx(k) = m.fcxx(k) = m.fcxy(k) = m.fcyx(k) = m.fcyy(k) = 0;
    }
    m.now(1) = 8; m.mnw(1) = 1e-3; m.rnw(1) = 0.1; m.fi(1) = 0;
    m.nwtra(1) = 8;
    return m;
  }
};

JsonValue run_review(ScratchCase& c, const std::string& name, const RotorModel& m, const std::string& api, int status,
                     const std::string& arguments = "--jobs 4") {
  kormal::write_case(c.root().string(), name, m, "test rotor");
  c.write_input(name + ".api", api);
  EXPECT_EQ(c.run(KORMAL_API_EXE, arguments), status) << c.errors() << c.console();
  return parse_json(kormal::testing::read_file(c.root() / "wyn" / (name + ".api.json")));
}

const JsonValue* case_of_mode(const JsonValue& set, int mode) {
  for (const JsonValue& u : set["unbalance_cases"].items) {
    if (u["mode"].number == mode) return &u;
  }
  return nullptr;
}

TEST(ApiProgram, JeffcottRotorGetsOneUnbalanceAtTheDiskWithTheRotorWeight) {
  using kormal::testing::Jeffcott;
  ScratchCase c("api-jeffcott");
  RotorModel m = Jeffcott::model(3000.0);
  // The journals share the rotor (disk and the light shaft) equally.
  const double shaft = m.ro * Jeffcott::pi() / 4.0 * Jeffcott::kShaftD * Jeffcott::kShaftD * Jeffcott::kSpan;
  const double rotor = Jeffcott::disk_mass() + shaft;
  const double half = rotor * kG / 2.0;
  const std::string api = "mcs 3000\nmin_speed 2500\nrange_factor 1.5\njournal_load 1 " + kormal::number_shortest(half) +
                          "\njournal_load 13 " + kormal::number_shortest(half) + "\n";
  const JsonValue j = run_review(c, "jeffcott", m, api, 0);
  EXPECT_EQ(j["verdict"].text, "pass");
  EXPECT_EQ(j["model"].text, "legacy");
  const JsonValue& set = j["bearing_sets"][0];
  ASSERT_EQ(set["unbalance_cases"].size(), 1u);
  const JsonValue& u = set["unbalance_cases"][0];
  // sqrt(k / M) of the disk on the simply supported shaft.
  const double critical = std::sqrt(Jeffcott::stiffness() / Jeffcott::disk_mass()) * 30.0 / Jeffcott::pi();
  EXPECT_NEAR(u["critical_rpm"].number, critical, 0.005 * critical);
  ASSERT_EQ(u["placements"].size(), 1u);
  EXPECT_EQ(u["placements"][0]["node"].number, Jeffcott::kAlongShaft.middle());
  EXPECT_NEAR(u["placements"][0]["amount_g_mm"].number, 2.0 * 6350.0 * (2.0 * half / kG) / 3000.0, 1e-12);
  EXPECT_EQ(u["placements"][0]["phase_deg"].number, 0.0);
  // Above the range by (critical / 3000 - 1) = 37.6 %, more than the 26 % any AF asks.
  const JsonValue& sm = u["checks"][0];
  EXPECT_EQ(sm["name"].text, "separation margin, mode 1");
  EXPECT_NEAR(sm["value"].number, 100.0 * (critical / 3000.0 - 1.0), 1.0);
  EXPECT_EQ(sm["verdict"].text, "pass");
  // No stage: Qa = 0.
  EXPECT_EQ(set["stability"]["qa_n_per_m"].number, 0.0);
  EXPECT_EQ(set["stability"]["unstable_modes"].size(), 0u);
}

TEST(ApiProgram, JournalLoadsComeFromTheStaticsUnlessGiven) {
  using kormal::testing::Jeffcott;
  const RotorModel m = Jeffcott::model(3000.0);
  const double shaft = m.ro * Jeffcott::pi() / 4.0 * Jeffcott::kShaftD * Jeffcott::kShaftD * Jeffcott::kSpan;
  const double rotor = Jeffcott::disk_mass() + shaft;  // [kg]
  struct Case {
    const char* lines;
    double left, right;  // expected loads [N]
  };
  const double half = rotor * kG / 2.0;  // symmetric: each journal carries half
  for (const Case& k : {Case{"", half, half}, Case{"journal_load 13 100\n", half, 100.0}}) {
    ScratchCase c("api-statics");
    const JsonValue j = run_review(c, "jeffcott", m, std::string("mcs 3000\nmin_speed 2500\nrange_factor 1.5\n") + k.lines,
                                   0);
    const JsonValue& loads = j["bearing_sets"][0]["journal_loads"];
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_NEAR(loads[0]["load_n"].number, k.left, 1e-9 * half) << k.lines;
    EXPECT_NEAR(loads[1]["load_n"].number, k.right, 1e-9 * half) << k.lines;
    // One antinode: W = the sum of the journal loads.
    const JsonValue& u = j["bearing_sets"][0]["unbalance_cases"][0]["placements"][0];
    EXPECT_NEAR(u["amount_g_mm"].number, 2.0 * 6350.0 * ((k.left + k.right) / kG) / 3000.0, 1e-9) << k.lines;
  }
}

TEST(ApiProgram, ConicalSecondModeGetsTwoUnbalancesHalfARevolutionApart) {
  ScratchCase c("api-conical");
  const double load = RigidRotor::mass() * kG / 2.0;
  const std::string api = "mcs 900\nmin_speed 800\ntrip 950\njournal_load 1 " + kormal::number_shortest(load) +
                          "\njournal_load 13 " + kormal::number_shortest(load) + "\n";
  const JsonValue j = run_review(c, "conical1", RigidRotor::model(), api, 1);  // the margins fail
  const JsonValue& set = j["bearing_sets"][0];
  ASSERT_EQ(set["unbalance_cases"].size(), 2u);
  const JsonValue* bounce = case_of_mode(set, 1);
  const JsonValue* pitch = case_of_mode(set, 2);
  ASSERT_TRUE(bounce && pitch);
  EXPECT_NEAR((*bounce)["critical_rpm"].number, RigidRotor::bounce_rpm(), 0.02 * RigidRotor::bounce_rpm());
  EXPECT_NEAR((*pitch)["critical_rpm"].number, RigidRotor::pitch_rpm(), 0.02 * RigidRotor::pitch_rpm());
  // Bounce: one unbalance, the whole rotor's weight, midspan.
  ASSERT_EQ((*bounce)["placements"].size(), 1u);
  EXPECT_EQ((*bounce)["placements"][0]["node"].number, 8);  // midspan
  EXPECT_NEAR((*bounce)["placements"][0]["amount_g_mm"].number, 2.0 * 6350.0 * (2.0 * load / kG) / 900.0, 1e-12);
  // Pitch: the two shaft ends, each with its own journal's load, 180 degrees apart.
  EXPECT_EQ((*pitch)["rule"].text, "two antinodes");
  ASSERT_EQ((*pitch)["placements"].size(), 2u);
  const JsonValue& a = (*pitch)["placements"][0];
  const JsonValue& b = (*pitch)["placements"][1];
  EXPECT_EQ(std::min(a["node"].number, b["node"].number), 1.0);
  EXPECT_EQ(std::max(a["node"].number, b["node"].number), 13.0);
  EXPECT_EQ(std::fabs(a["phase_deg"].number - b["phase_deg"].number), 180.0);
  for (const JsonValue* p : {&a, &b}) {
    EXPECT_NEAR((*p)["amount_g_mm"].number, 2.0 * 6350.0 * (load / kG) / 900.0, 1e-12);
  }
}

TEST(ApiProgram, CriticallyDampedModeNeedsNoPeakAndNoMargin) {
  // 3000 N s/m per bearing: the bounce mode's damping ratio is
  // 2 c / (2 sqrt(2 kb m)) = 6000 / 7022 = 0.854, its critical speed
  // sqrt(2 kb / m) sqrt(1 - zeta^2) = 284 rpm, its AF 1 / (2 zeta) = 0.59: no
  // response peak, no margin required, and the cross-check expects none.
  ScratchCase c("api-damped");
  const double load = RigidRotor::mass() * kG / 2.0;
  const std::string api = "mcs 900\nmin_speed 800\njournal_load 1 " + kormal::number_shortest(load) +
                          "\njournal_load 13 " + kormal::number_shortest(load) + "\n";
  const JsonValue j = run_review(c, "damped01", RigidRotor::model(0.0, 3000.0), api, 0);
  EXPECT_EQ(j["verdict"].text, "pass");
  const JsonValue& set = j["bearing_sets"][0];
  const double zeta = 6000.0 / (2.0 * std::sqrt(2.0 * RigidRotor::kBearing * RigidRotor::mass()));
  const double critical = RigidRotor::bounce_rpm() * std::sqrt(1.0 - zeta * zeta);
  const JsonValue* bounce = case_of_mode(set, 1);
  ASSERT_TRUE(bounce);
  EXPECT_NEAR((*bounce)["critical_rpm"].number, critical, 0.02 * critical);
  EXPECT_EQ((*bounce)["peaks"].size(), 0u);
  const JsonValue& margin = (*bounce)["checks"][0];
  EXPECT_EQ(margin["name"].text, "separation margin, mode 1");
  EXPECT_EQ(margin["verdict"].text, "pass");
  EXPECT_NE(margin["reason"].text.find("critically damped"), std::string::npos) << margin["reason"].text;
  bool cross_checked = false;
  for (const JsonValue& k : set["checks"].items) {
    if (k["name"].text.rfind("cross-check, mode 1 ", 0) != 0) continue;
    cross_checked = true;
    EXPECT_EQ(k["verdict"].text, "pass");
    EXPECT_NE(k["reason"].text.find("critically damped"), std::string::npos) << k["reason"].text;
  }
  EXPECT_TRUE(cross_checked);
}

TEST(ApiProgram, UnstableAtMcsFailsWithTheReasonFirst) {
  ScratchCase c("api-unstable");
  const double load = RigidRotor::mass() * kG / 2.0;
  const std::string api = "mcs 900\nmin_speed 800\njournal_load 1 " + kormal::number_shortest(load) +
                          "\njournal_load 13 " + kormal::number_shortest(load) + "\n";
  // 2 Q = 2e5 N/m against the bounce mode's 2 c w = 2 x 100 x 57 = 1.1e4 N/m.
  const JsonValue j = run_review(c, "unstabl1", RigidRotor::model(1.0e5), api, 1);
  EXPECT_EQ(j["verdict"].text, "fail");
  const JsonValue& st = j["bearing_sets"][0]["stability"];
  EXPECT_EQ(st["verdict"].text, "fail");
  ASSERT_GE(st["unstable_modes"].size(), 1u);
  EXPECT_LT(st["unstable_modes"][0]["log_dec"].number, 0.0);
  const JsonValue& first = j["bearing_sets"][0]["checks"][0];
  EXPECT_EQ(first["verdict"].text, "fail");
  EXPECT_NE(first["reason"].text.find("steady-state unbalance response does not exist"), std::string::npos);
  // The page's verdict table starts with it too.
  const std::string html = kormal::testing::read_file(c.root() / "wyn" / "unstabl1.api.html");
  const std::size_t table = html.find("<table id=\"checks\">");
  ASSERT_NE(table, std::string::npos);
  const std::size_t row = html.find("<tr><td>", table);
  EXPECT_NE(html.substr(row, html.find("</tr>", row) - row).find("stability at MCS"), std::string::npos);
}

TEST(ApiProgram, InputErrorsEndWithStatusTwo) {
  struct Case {
    const char* api;  // nullptr: no file
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "dan/jeffcott.api: the machine data file cannot be opened"},
      {"mcs 3000\nmin_speed 2500\nspeed 1\n", "dan/jeffcott.api:3: speed: unknown key"},
      {"mcs 3000\nmin_speed 2500\nprobe 99\n", "dan/jeffcott.api:3: probe: node 99 is not a node of the model"},
      {"mcs 3000\nmin_speed 2500\njournal_load 5 80\n", "dan/jeffcott.api:3: journal_load: node 5 is not the journal"},
      {"mcs 3000\nmin_speed 2500\njournal_load 1 80\njournal_load 13 80\nbearings_min none.gab\n", "none.gab"},
  };
  for (const Case& k : cases) {
    ScratchCase c("api-bad");
    kormal::write_case(c.root().string(), "jeffcott", kormal::testing::Jeffcott::model(3000.0), "test rotor");
    if (k.api != nullptr) c.write_input("jeffcott.api", k.api);
    EXPECT_EQ(c.run(KORMAL_API_EXE), 2) << k.message;
    EXPECT_NE(c.errors().find(k.message), std::string::npos) << c.errors();
    EXPECT_FALSE(std::filesystem::exists(c.root() / "wyn" / "jeffcott.api.json"));
  }
  ScratchCase c("api-bad-option");
  EXPECT_EQ(c.run(KORMAL_API_EXE, "--model beam"), 2);
  EXPECT_EQ(c.run(KORMAL_API_EXE, "--jobs 0"), 2);
}


// ---------------------------------------------------------------- the page in a browser

// Collects the page's script errors from its start.
constexpr const char* kErrorCatcher =
    "<script>window.__kormalErrors=[];window.addEventListener('error',function(e){"
    "window.__kormalErrors.push(String(e.message));});</script>";

// After loading: every figure (SVG) has a size and something drawn, and no
// two text boxes of one figure overlap by more than a pixel each way; the
// findings go into <pre id="kormal-check"> as JSON.
constexpr const char* kPageCheck = R"JS((function () {
  var out = {errors: window.__kormalErrors || [], figures: 0, empty: [], overlaps: []};
  var svgs = document.querySelectorAll('svg');
  out.figures = svgs.length;
  svgs.forEach(function (svg, i) {
    var r = svg.getBoundingClientRect();
    var drawn = svg.querySelectorAll('path,line,circle,rect,polyline,text').length;
    if (!(r.width > 10 && r.height > 10) || drawn < 3) out.empty.push(i);
    var boxes = [];
    svg.querySelectorAll('text').forEach(function (t) {
      if (!t.textContent.trim()) return;
      var b = t.getBoundingClientRect();
      if (b.width > 0 && b.height > 0) boxes.push({t: t.textContent.trim(), b: b});
    });
    for (var a = 0; a < boxes.length; ++a) {
      for (var c = a + 1; c < boxes.length; ++c) {
        var p = boxes[a].b, q = boxes[c].b;
        var w = Math.min(p.right, q.right) - Math.max(p.left, q.left);
        var h = Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top);
        if (w > 1 && h > 1) out.overlaps.push(i + ': "' + boxes[a].t + '" / "' + boxes[c].t + '"');
      }
    }
  });
  var pre = document.createElement('pre');
  pre.id = 'kormal-check';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
)JS";

struct BrowserFindings {
  bool ran = false;
  JsonValue result;
};

// Opens `html` (a page written to `dir`) in headless Chromium with the
// checks added; keeps a screenshot at `screenshot` when not empty.
BrowserFindings open_in_chromium(const std::string& html, const std::filesystem::path& dir, const std::string& screenshot) {
  std::string page = html;
  page.insert(page.find("<head>") + 6, kErrorCatcher);
  page.insert(page.rfind("</body>"), std::string("<script>") + kPageCheck + "</script>\n");
  kormal::testing::write_file(dir / "checked.html", page);
  const std::string flags =
      "--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking "
      "--disable-component-update --disable-sync --window-size=1200,3000 --user-data-dir='" +
      (dir / "profile").string() + "'";
  const std::string url = "'file://" + (dir / "checked.html").string() + "'";
  BrowserFindings f;
  const std::string dump = (dir / "dom.html").string();
  const std::string command = "timeout 120 /usr/bin/chromium " + flags + " --dump-dom " + url + " > '" + dump +
                              "' 2> /dev/null";
  if (std::system(command.c_str()) != 0) return f;
  const std::string dom = kormal::testing::read_file(dump);
  const std::size_t at = dom.find("<pre id=\"kormal-check\">");
  if (at == std::string::npos) return f;
  const std::size_t start = at + std::string("<pre id=\"kormal-check\">").size();
  std::string text = dom.substr(start, dom.find("</pre>", start) - start);
  for (std::size_t q; (q = text.find("&quot;")) != std::string::npos;) text.replace(q, 6, "\"");
  for (std::size_t q; (q = text.find("&amp;")) != std::string::npos;) text.replace(q, 5, "&");
  f.result = parse_json(text);
  f.ran = true;
  if (!screenshot.empty()) {
    const std::string shot = "timeout 120 /usr/bin/chromium " + flags + "2 --screenshot='" + screenshot + "' " + url +
                             " > /dev/null 2>&1";
    EXPECT_EQ(std::system(shot.c_str()), 0);
  }
  return f;
}

TEST(ApiReport, OpensInChromiumWithEveryFigureDrawnAndNoTextOverlapping) {
  if (!std::filesystem::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed";
  // The checks themselves catch what they look for: a page with two labels
  // on one spot, one with an empty figure and one with a script error.
  struct Probe {
    const char* body;
    std::size_t overlaps, empty, errors;
  };
  const Probe probes[] = {
      {"<svg width=\"200\" height=\"100\"><text x=\"10\" y=\"50\">first label</text>"
       "<text x=\"14\" y=\"52\">second label</text><line x1=\"0\" y1=\"0\" x2=\"9\" y2=\"9\" stroke=\"black\"/></svg>", 1, 0, 0},
      {"<svg width=\"200\" height=\"100\"></svg>", 0, 1, 0},
      {"<script>undefined_function();</script><p>text</p>", 0, 0, 1},
  };
  ScratchCase probe_dir("api-browser-probe");
  for (const Probe& p : probes) {
    const BrowserFindings f = open_in_chromium(std::string("<!DOCTYPE html><html><head></head><body>") + p.body +
                                                   "</body></html>",
                                               probe_dir.root(), "");
    ASSERT_TRUE(f.ran) << p.body;
    EXPECT_EQ(f.result["overlaps"].size(), p.overlaps) << p.body;
    EXPECT_EQ(f.result["empty"].size(), p.empty) << p.body;
    EXPECT_EQ(f.result["errors"].size(), p.errors) << p.body;
  }

  // The report of a rotor with a close clearance and a stage: every section drawn.
  ScratchCase c("api-browser");
  const double load = RigidRotor::mass() * kG / 2.0;
  const std::string api = "mcs 900\nmin_speed 800\ntrip 950\nclearance 5 0.0004\nstage 8 centrifugal 20 0.3 0.02 1.2\n"
                          "journal_load 1 " + kormal::number_shortest(load) + "\njournal_load 13 " +
                          kormal::number_shortest(load) + "\n";
  run_review(c, "browser1", RigidRotor::model(), api, 1);
  const std::string html = kormal::testing::read_file(c.root() / "wyn" / "browser1.api.html");
  ASSERT_FALSE(html.empty());
  EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg"));  // nothing fetched: only the SVG namespace
  EXPECT_EQ(html.find("https://"), std::string::npos);
  EXPECT_NE(html.find("@media print"), std::string::npos);
  EXPECT_NE(html.find("legacy element model"), std::string::npos);
  std::filesystem::create_directories(KORMAL_TEST_ARTIFACTS);
  const BrowserFindings f = open_in_chromium(html, c.root(), std::string(KORMAL_TEST_ARTIFACTS) + "/api-report.png");
  ASSERT_TRUE(f.ran);
  EXPECT_EQ(f.result["errors"].size(), 0u);
  // Model, critical speed map, Campbell, shapes, two cases' Bode and polar
  // plots at two probes, stability.
  EXPECT_GE(f.result["figures"].number, 13.0);
  EXPECT_EQ(f.result["empty"].size(), 0u);
  for (const JsonValue& o : f.result["overlaps"].items) ADD_FAILURE() << "overlapping text: " << o.text;
}

#endif  // KORMAL_API_EXE

}  // namespace
}  // namespace kormal::api
