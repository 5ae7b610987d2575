// The forced response against physics that does not depend on the code: a
// Jeffcott rotor in closed form, invariance under renumbering, zero speed, and
// an unbalance on a fixed node.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/model.h"
#include "model/preparation.h"
#include "response/forced_response_pipeline.h"
#include "tests/support/jeffcott.h"

namespace kormal {
namespace {

// Solves in memory: the forced response writes no file.
class ForcedResponse : public ::testing::Test {
 protected:
  SolutionVectors solve(const RotorModel& model) {
    SolutionVectors solution(model);
    const BandSolveStatus status = solve_forced_response(model, prepare(model), angular_speed(model.rpm), solution);
    EXPECT_TRUE(status.solved()) << static_cast<int>(status.kind) << " at step " << status.step;
    return solution;
  }
};

using testing::Jeffcott;
constexpr double kBeta = 1.0e-4;  // stiffness-proportional damping [s]

RotorModel jeffcott(const Jeffcott::Numbering& n, double rpm) { return Jeffcott::model(rpm, kBeta, n); }
constexpr Jeffcott::Numbering kAlongShaft = Jeffcott::kAlongShaft;
constexpr Jeffcott::Numbering kFromRight = Jeffcott::kFromRight;

// Disk amplitude of the Jeffcott rotor: m e w^2 / |k - M w^2 + i w c|, with
// k = 48 EI / L^3 the midspan stiffness of a simply supported beam and, since
// the damping is beta K, c = beta k. The cubic beam elements reproduce the
// static midspan stiffness exactly; the supports (1e14 N/m against k = 3.1e6)
// and the shaft mass (1e-3 kg/m^3) shift it by about 1e-7, the single-precision
// rounding of the solution by 6e-8: a relative tolerance of 1e-5 is safe.
double jeffcott_amplitude(double rpm) {
  const double omega = rpm * 3.1415927410125732 / 30.0;
  const double k = Jeffcott::stiffness();
  const double disk_mass = Jeffcott::disk_mass();
  const double force = Jeffcott::kUnbalance * Jeffcott::kRadius * omega * omega;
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

// The prepared tables hold at every speed and the speed is the solve's own
// argument: one prepared set and one storage serve a table of speeds, each
// solve matching the closed form and giving the bits of a model prepared and
// solved at that speed alone.
TEST_F(ForcedResponse, OnePreparedSetServesEverySpeed) {
  const RotorModel model = jeffcott(kAlongShaft, 1000.0);
  const PreparedTables tables = prepare(model);
  ForcedResponseStorage storage;
  const int disk = kAlongShaft.middle();
  for (double rpm : {6000.0, 4100.0, 0.0, 3000.0}) {
    SolutionVectors shared(model);
    ASSERT_TRUE(solve_forced_response(model, tables, angular_speed(rpm), shared, storage).solved()) << rpm;
    const double expected = jeffcott_amplitude(rpm);
    EXPECT_NEAR(shared.amp(4 * disk - 3), expected, 1e-5 * expected) << rpm << " rpm";
    const SolutionVectors alone = solve(jeffcott(kAlongShaft, rpm));
    for (int j = 1; j <= model.ndof; ++j) {
      ASSERT_EQ(shared.amp(j), alone.amp(j)) << rpm << " rpm, entry " << j;
      ASSERT_EQ(shared.x1(j), alone.x1(j)) << rpm << " rpm, entry " << j;
    }
  }
}

TEST_F(ForcedResponse, NumberingDoesNotChangeTheAmplitudes) {
  const SolutionVectors a = solve(jeffcott(kAlongShaft, 3000.0));
  const SolutionVectors b = solve(jeffcott(kFromRight, 3000.0));
  std::vector<std::pair<int, int>> same;  // (node in a, node in b)
  for (int i = 0; i <= Jeffcott::kElements; ++i) same.emplace_back(kAlongShaft.shaft[i], kFromRight.shaft[i]);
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
