// The forced response against physics that does not depend on the code: a
// Jeffcott rotor in closed form, invariance under renumbering, zero speed, and
// an unbalance on a fixed node.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/model.h"
#include "model/preparation.h"
#include "response/forced_response.h"

namespace kormal {
namespace {

// Solves in memory: the forced response writes no file.
class ForcedResponse : public ::testing::Test {
 protected:
  SolutionVectors solve(const RotorModel& model) {
    SolutionVectors solution(model);
    const BandSolveStatus status = solve_forced_response(model, prepare(model), solution);
    EXPECT_TRUE(status.solved()) << status.kind << " at step " << status.step;
    return solution;
  }
};

// A light shaft of ten equal elements on two very stiff, isotropic bearings,
// with a thin disk at midspan. The node numbers are given by the caller, so
// the same rotor can be numbered two ways. (The reduced system must be larger
// than its band, hence more than the two elements the rotor needs.)
constexpr int kElements = 10;
struct JeffcottNumbering {
  int shaft[kElements + 1];  // from the left bearing to the right one
  int housing1, ground1, housing2, ground2;
  int middle() const { return shaft[kElements / 2]; }
};

constexpr double kSpan = 1.0;        // bearing distance [m]
constexpr double kShaftD = 0.05;     // shaft diameter [m]
constexpr double kE = 2.1e11;        // [Pa]
constexpr double kDiskD = 0.3;       // [m]
constexpr double kDiskH = 0.03;      // [m]
constexpr double kDiskRho = 7800.0;  // [kg/m^3]
constexpr double kBeta = 1.0e-4;     // stiffness-proportional damping [s]
constexpr double kSupport = -1.0e14; // a positive spring of 1e14 N/m (sign convention)
constexpr double kUnbalance = 1.0e-3;  // [kg]
constexpr double kRadius = 0.1;        // [m]

RotorModel jeffcott(const JeffcottNumbering& n, double rpm) {
  RotorModel m;
  m.nelem = kElements; m.nbear = 2; m.ndisk = 1; m.nunb = 1; m.nseal = 0; m.ityp = 0;
  m.allocate();
  m.emod = kE;
  m.ro = 1.0e-3;  // a light shaft: its mass and its disk's gyroscopic term vanish
  m.rod = kDiskRho;
  m.pois = 0.3;
  m.alfa = 0.0;
  m.beta = kBeta;
  m.rpm = rpm;
  for (int k = 1; k <= kElements; ++k) {
    m.nw(k, 1) = n.shaft[k - 1];
    m.nw(k, 2) = n.shaft[k];
    m.l(k) = kSpan / kElements;
    m.dzm(k) = m.dzb(k) = kShaftD;
    m.dwm(k) = m.dwb(k) = 0.0;
  }
  m.nwd(1) = n.middle(); m.sdz(1) = kDiskD; m.sdw(1) = 0.0; m.gd(1) = kDiskH;
  const int journal[2] = {n.shaft[0], n.shaft[kElements]};
  const int housing[2] = {n.housing1, n.housing2};
  const int ground[2] = {n.ground1, n.ground2};
  for (int k = 1; k <= 2; ++k) {
    m.mp(k) = 0.0;
    m.nl(k, 1) = journal[k - 1]; m.nl(k, 2) = housing[k - 1];
    m.nf(k, 1) = housing[k - 1]; m.nf(k, 2) = ground[k - 1];
    m.kxx(k) = m.kyy(k) = m.fkxx(k) = m.fkyy(k) = kSupport;
    m.kxy(k) = m.kyx(k) = m.fkxy(k) = m.fkyx(k) = 0.0;
    m.cxx(k) = m.cxy(k) = m.cyx(k) = m.cyy(k) = 0.0;
    m.fcxx(k) = m.fcxy(k) = m.fcyx(k) = m.fcyy(k) = 0.0;
  }
  m.now(1) = n.middle(); m.mnw(1) = kUnbalance; m.rnw(1) = kRadius; m.fi(1) = 30.0;
  return m;
}

// Housing and ground numbered right after their journal.
const JeffcottNumbering kAlongShaft{{1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 2, 3, 14, 15};
// Numbered from the right end, each ground before its housing and journal.
const JeffcottNumbering kFromRight{{13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, 14, 15, 2, 1};

// Disk amplitude of the Jeffcott rotor: m e w^2 / |k - M w^2 + i w c|, with
// k = 48 EI / L^3 the midspan stiffness of a simply supported beam and, since
// the damping is beta K, c = beta k. The cubic beam elements reproduce the
// static midspan stiffness exactly; the supports (1e14 N/m against k = 3.1e6)
// and the shaft mass (1e-3 kg/m^3) shift it by about 1e-7, the single-precision
// rounding of the solution by 6e-8: a relative tolerance of 1e-5 is safe.
double jeffcott_amplitude(double rpm) {
  const double pi = 4.0 * std::atan(1.0);
  const double omega = rpm * 3.1415927410125732 / 30.0;
  const double ei = kE * pi * std::pow(kShaftD, 4) / 64.0;
  const double k = 48.0 * ei / std::pow(kSpan, 3);
  const double disk_mass = pi * kDiskRho * kDiskD * kDiskD * kDiskH / 4.0;
  const double force = kUnbalance * kRadius * omega * omega;
  const double re = k - disk_mass * omega * omega;
  const double im = omega * kBeta * k;
  return force / std::sqrt(re * re + im * im);
}

TEST_F(ForcedResponse, JeffcottRotorMatchesClosedForm) {
  for (double rpm : {1000.0, 3000.0, 4100.0, 6000.0}) {  // below, near and above 4130 rpm
    const SolutionVectors s = solve(jeffcott(kAlongShaft, rpm));
    const int disk = kAlongShaft.middle();
    const double expected = jeffcott_amplitude(rpm);
    EXPECT_NEAR(s.amp(4 * disk - 3), expected, 1e-5 * expected) << rpm << " rpm, x";
    EXPECT_NEAR(s.amp(4 * disk - 1), expected, 1e-5 * expected) << rpm << " rpm, y";
  }
}

TEST_F(ForcedResponse, NumberingDoesNotChangeTheAmplitudes) {
  const SolutionVectors a = solve(jeffcott(kAlongShaft, 3000.0));
  const SolutionVectors b = solve(jeffcott(kFromRight, 3000.0));
  std::vector<std::pair<int, int>> same;  // (node in a, node in b)
  for (int i = 0; i <= kElements; ++i) same.emplace_back(kAlongShaft.shaft[i], kFromRight.shaft[i]);
  same.emplace_back(kAlongShaft.housing1, kFromRight.housing1);
  same.emplace_back(kAlongShaft.ground1, kFromRight.ground1);
  same.emplace_back(kAlongShaft.housing2, kFromRight.housing2);
  same.emplace_back(kAlongShaft.ground2, kFromRight.ground2);
  for (const auto& [na, nb] : same) {
    for (int d = 3; d >= 0; --d) {
      const double va = a.amp(4 * na - d);
      const double vb = b.amp(4 * nb - d);
      EXPECT_NEAR(va, vb, 1e-6 * std::fabs(va)) << "node " << na << " entry " << 4 - d;
    }
  }
  // The disk moves, the grounds do not.
  EXPECT_GT(a.amp(4 * kAlongShaft.middle() - 3), 0.0);
  EXPECT_EQ(a.amp(4 * kAlongShaft.ground1 - 3), 0.0);
}

TEST_F(ForcedResponse, ZeroSpeedGivesNoMotion) {
  const SolutionVectors s = solve(jeffcott(kAlongShaft, 0.0));
  for (int j = 1; j <= s.amp.size(); ++j) EXPECT_EQ(s.amp(j), 0.0) << j;
}

TEST_F(ForcedResponse, UnbalanceOnAFixedNodeHasNoEffect) {
  RotorModel plain = jeffcott(kAlongShaft, 3000.0);
  RotorModel extra = plain;
  extra.nunb = 2;
  extra.now = Array1<int>(2); extra.mnw = Array1<double>(2); extra.rnw = Array1<double>(2);
  extra.fi = Array1<double>(2);
  extra.now(1) = plain.now(1); extra.mnw(1) = plain.mnw(1); extra.rnw(1) = plain.rnw(1);
  extra.fi(1) = plain.fi(1);
  extra.now(2) = kAlongShaft.ground2; extra.mnw(2) = 1.0; extra.rnw(2) = 1.0; extra.fi(2) = 45.0;
  const SolutionVectors a = solve(plain);
  const SolutionVectors b = solve(extra);
  for (int j = 1; j <= a.amp.size(); ++j) EXPECT_EQ(a.amp(j), b.amp(j)) << j;
}

}  // namespace
}  // namespace kormal
