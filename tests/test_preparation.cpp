// Derived tables: angular speed, fixed degrees of freedom, band width.

#include <gtest/gtest.h>

#include <vector>

#include "model/model.h"
#include "model/preparation.h"

namespace kormal {
namespace {

RotorModel model_with(int nelem, int nbear, int nseal) {
  RotorModel m;
  m.nelem = nelem;
  m.nbear = nbear;
  m.nseal = nseal;
  m.allocate();
  for (int k = 1; k <= nelem; ++k) {
    m.nw(k, 1) = k;
    m.nw(k, 2) = k + 1;
  }
  return m;
}

std::vector<int> as_vector(const Array1<int>& a) { return {a.data(), a.data() + a.size()}; }

TEST(Preparation, AngularSpeedUsesSinglePrecisionPi) {
  // 3000 rev/min is 100 pi rad/s with pi = 3.1415927410125732 (single precision);
  // the full-precision pi would be 8.7e-6 rad/s lower.
  EXPECT_NEAR(angular_speed(3000.0), 314.15927410125732, 1e-12);
  EXPECT_EQ(angular_speed(0.0), 0.0);
}

TEST(Preparation, FixedDegreesOfTwoBearings) {
  // Ground nodes 9 and 10, housing nodes 7 and 8: all four of each ground node,
  // the two rotations of each housing.
  RotorModel m = model_with(5, 2, 0);
  m.nl(1, 1) = 1; m.nl(1, 2) = 7; m.nf(1, 1) = 7; m.nf(1, 2) = 9;
  m.nl(2, 1) = 6; m.nl(2, 2) = 8; m.nf(2, 1) = 8; m.nf(2, 2) = 10;
  EXPECT_EQ(as_vector(fixed_degrees_of_freedom(m)),
            (std::vector<int>{26, 28, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40}));
}

TEST(Preparation, SharedGroundAndHousingAreFixedOnce) {
  // Two bearings on one housing and one ground node, and a seal on that ground.
  RotorModel m = model_with(3, 2, 1);
  m.nl(1, 1) = 1; m.nl(1, 2) = 5; m.nf(1, 1) = 5; m.nf(1, 2) = 6;
  m.nl(2, 1) = 4; m.nl(2, 2) = 5; m.nf(2, 1) = 5; m.nf(2, 2) = 6;
  m.nu(1, 1) = 2; m.nu(1, 2) = 6;
  const PreparedTables t = prepare(m);
  EXPECT_EQ(as_vector(t.nok), (std::vector<int>{18, 20, 21, 22, 23, 24}));
  EXPECT_EQ(t.nfix, 6);
  EXPECT_EQ(t.nfree, m.ndof - 6);
}

// Seal ground nodes in ascending order, out of order, and one shared with the
// bearing's ground: the bearing's entries merged in, each fixed once.
TEST(Preparation, SealGroundsInAnyOrderGiveTheAscendingList) {
  // Housing 8 (rotations 30, 32), ground 9 (33..36); seal grounds 10, 11, 12.
  std::vector<int> all{30, 32};
  for (int dof = 33; dof <= 48; ++dof) all.push_back(dof);
  std::vector<int> without_11{30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 47, 48};
  struct Grounds {
    int a, b, c;
    std::vector<int> want;
  } cases[] = {{10, 11, 12, all}, {12, 10, 11, all}, {11, 12, 10, all}, {9, 10, 12, without_11}};
  for (const Grounds& g : cases) {
    SCOPED_TRACE(::testing::Message() << "seal grounds " << g.a << ", " << g.b << ", " << g.c);
    RotorModel m = model_with(6, 1, 3);
    m.nl(1, 1) = 1; m.nl(1, 2) = 8; m.nf(1, 1) = 8; m.nf(1, 2) = 9;
    m.nu(1, 1) = 2; m.nu(1, 2) = g.a;
    m.nu(2, 1) = 3; m.nu(2, 2) = g.b;
    m.nu(3, 1) = 4; m.nu(3, 2) = g.c;
    EXPECT_EQ(as_vector(fixed_degrees_of_freedom(m)), g.want);
  }
}

TEST(Preparation, BandWidthFollowsTheLargestNodeDistance) {
  RotorModel chain = model_with(4, 0, 0);
  EXPECT_EQ(band_width(chain), 15);  // D = 1

  RotorModel empty = model_with(0, 0, 0);
  EXPECT_EQ(band_width(empty), 15);

  RotorModel reversed = model_with(4, 0, 0);
  reversed.nw(2, 1) = 5;
  reversed.nw(2, 2) = 2;  // (5, 2) counts as (2, 5)
  EXPECT_EQ(band_width(reversed), 8 * (3 + 1) - 1);

  RotorModel far_housing = model_with(21, 1, 0);
  far_housing.nl(1, 1) = 3; far_housing.nl(1, 2) = 23;  // housing 20 above its journal
  far_housing.nf(1, 1) = 23; far_housing.nf(1, 2) = 24;
  EXPECT_EQ(band_width(far_housing), 167);

  RotorModel seal = model_with(4, 0, 1);
  seal.nu(1, 1) = 1; seal.nu(1, 2) = 6;
  EXPECT_EQ(band_width(seal), 8 * (5 + 1) - 1);
}

}  // namespace
}  // namespace kormal
