// Element matrices of the shaft, the disks and the supports: closed-form
// values of hand-worked elements, the sign patterns, and the structural
// properties (symmetry, uncoupled bending planes, rigid-body balance).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "elements/beam_stiffness.h"
#include "elements/element_matrix.h"
#include "elements/inertia.h"
#include "elements/supports.h"
#include "tests/support/close.h"

namespace kormal {
namespace {

const double kPi = 3.14159265358979323846;

using testing::Close;

template <int N>
void Poison(ElementMatrix<N>& out) {
  out.values.fill(123.0);  // every call must clear what an earlier call left
  out.indices.fill(-7);
}

bool IsXPlane(int i) { return i == 1 || i == 2 || i == 5 || i == 6; }

// One-element model tables: element 2 of three, so that reading row k of a
// column-major nrec x 2 node table is exercised.
struct BeamTables {
  Array2<int> nw{3, 2};
  Array1<double> dzm{3}, dwm{3}, dzb{3}, dwb{3}, l{3};
  static constexpr int k = 2;

  BeamTables(double outer, double inner, double len, int a = 4, int b = 5) {
    for (int e = 1; e <= 3; ++e) {  // neighbours hold values that must not be read
      nw(e, 1) = 90 + e;
      nw(e, 2) = 80 + e;
      dzm(e) = dzb(e) = 9.0;
      dwm(e) = dwb(e) = 1.0;
      l(e) = 7.0;
    }
    nw(k, 1) = a;
    nw(k, 2) = b;
    dzm(k) = dzb(k) = outer;
    dwm(k) = dwb(k) = inner;
    l(k) = len;
  }
  BeamElement element() const {
    return BeamElement{nw(k, 1), nw(k, 2), l(k), dzm(k), dwm(k), dzb(k), dwb(k)};
  }
};

// The bending pattern of the shaft stiffness written as coefficient codes:
// +n / -n stands for +kn / -kn, 0 for an exact zero.
const int kBendingPattern[8][8] = {
    {1, 2, 0, 0, -1, 2, 0, 0},   {2, 3, 0, 0, -2, 4, 0, 0},  {0, 0, 1, 2, 0, 0, -1, 2},
    {0, 0, 2, 3, 0, 0, -2, 4},   {-1, -2, 0, 0, 1, -2, 0, 0}, {2, 4, 0, 0, -2, 3, 0, 0},
    {0, 0, -1, -2, 0, 0, 1, -2}, {0, 0, 2, 4, 0, 0, -2, 3}};

void ExpectBending(const ElementMatrix8& out, const std::array<double, 4>& kv) {
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      const int code = kBendingPattern[i - 1][j - 1];
      SCOPED_TRACE("em(" + std::to_string(i) + "," + std::to_string(j) + ")");
      if (code == 0) {
        EXPECT_EQ(out.em(i, j), 0.0);
      } else {
        const double expected = (code > 0 ? 1.0 : -1.0) * kv[static_cast<std::size_t>(std::abs(code) - 1)];
        EXPECT_TRUE(Close(out.em(i, j), expected));
      }
    }
  }
}

// Timoshenko shear parameter of a solid or hollow element computed the
// textbook way: phi = 12 EI / (kappa G A_s L^2) reduced to the slenderness
// form 24 (1+nu) (D/2L)^2 / kappa, kappa = 6 (1+nu)^2 / (7 + 12 nu + 6 nu^2).
double ShearParameter(double outer, double len, double nu) {
  const double kappa = 6.0 * (1.0 + nu) * (1.0 + nu) / (7.0 + 12.0 * nu + 6.0 * nu * nu);
  const double r = outer / (2.0 * len);
  return 24.0 * (1.0 + nu) * r * r / kappa;
}

// ---------------------------------------------------------------------------
// Beam stiffness

TEST(BeamStiffness, BernoulliWorkedExample) {
  // D = 0.2, solid, L = 1, E = 2e11: I = pi/40000, EI = 5 pi 1e6.
  BeamTables t(0.2, 0.0, 1.0);
  ElementMatrix8 out;
  Poison(out);
  beam_stiffness(t.element(), 2.0e11, out);
  EXPECT_TRUE(Close(section_moment(0.2, 0.0), kPi / 40000.0));
  ExpectBending(out, {6.0 * kPi * 1e7, 3.0 * kPi * 1e7, 2.0 * kPi * 1e7, kPi * 1e7});
  const std::array<int, 8> idx{13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(out.indices, idx);
}

TEST(BeamStiffness, BernoulliScalesWithLengthAndBore) {
  // Hollow element D = 0.12, d = 0.08, L = 0.3, E = 2.1e11:
  // I = pi (0.12^4 - 0.08^4) / 64 = pi * 1.664e-4 / 64 = pi * 2.6e-6.
  BeamTables t(0.12, 0.08, 0.3);
  ElementMatrix8 out;
  Poison(out);
  beam_stiffness(t.element(), 2.1e11, out);
  const double ei = 2.1e11 * kPi * 2.6e-6;
  ExpectBending(out, {12.0 * ei / 0.027, 6.0 * ei / 0.09, 4.0 * ei / 0.3, 2.0 * ei / 0.3});
}

TEST(BeamStiffness, TimoshenkoWorkedExample) {
  // Same element, nu = 0.3: r = 0.1, kappa = 10.14 / 11.14, phi = 0.312 / kappa.
  BeamTables t(0.2, 0.0, 1.0);
  ElementMatrix8 bern;
  ElementMatrix8 timo;
  beam_stiffness(t.element(), 2.0e11, bern);
  Poison(timo);
  timoshenko_beam_stiffness(t.element(), 2.0e11, 0.3, timo);

  const double kappa = 10.14 / 11.14;
  EXPECT_NEAR(kappa, 0.910233, 5e-7);
  const double phi = 0.312 / kappa;
  EXPECT_NEAR(phi, 0.342769, 5e-7);
  // The element's own shear parameter, recovered from k1 = 12 EI / (L^3 (1+phi)).
  EXPECT_NEAR(bern.em(1, 1) / timo.em(1, 1) - 1.0, 0.342769, 5e-7);

  const double ei = 5.0 * kPi * 1e6;
  ExpectBending(timo, {6.0 * kPi * 1e7 / (1.0 + phi), 3.0 * kPi * 1e7 / (1.0 + phi),
                       (4.0 + phi) * ei / (1.0 + phi), (2.0 - phi) * ei / (1.0 + phi)});
  EXPECT_EQ(timo.indices, bern.indices);
}

struct ThresholdCase {
  const char* name;
  double outer;
  double len;
  bool shear;  // expected to take the shear branch
};

class TimoshenkoThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(TimoshenkoThreshold, ShearOnlyFromFivePercent) {
  const ThresholdCase& c = GetParam();
  BeamTables t(c.outer, 0.3 * c.outer, c.len);
  ElementMatrix8 bern;
  ElementMatrix8 timo;
  beam_stiffness(t.element(), 2.0e11, bern);
  Poison(timo);
  timoshenko_beam_stiffness(t.element(), 2.0e11, 0.3, timo);
  if (!c.shear) {
    // Below the threshold the Timoshenko element is the Bernoulli one, bit for bit.
    EXPECT_EQ(timo.values, bern.values);
  } else {
    const double phi = ShearParameter(c.outer, c.len, 0.3);
    ASSERT_GT(phi, 0.0);
    const double ei = bern.em(2, 6) * c.len / 2.0;
    ExpectBending(timo, {bern.em(1, 1) / (1.0 + phi), bern.em(1, 2) / (1.0 + phi),
                         (4.0 + phi) * ei / (c.len * (1.0 + phi)),
                         (2.0 - phi) * ei / (c.len * (1.0 + phi))});
  }
  EXPECT_EQ(timo.indices, bern.indices);
}

INSTANTIATE_TEST_SUITE_P(
    Slenderness, TimoshenkoThreshold,
    ::testing::Values(
        // 0.1 / (2 * 1.0) is exactly the double 0.05: the shear branch.
        ThresholdCase{"exactly_005", 0.1, 1.0, true},
        // One ulp thinner: r just below 0.05, no shear.
        ThresholdCase{"just_below", std::nextafter(0.1, 0.0), 1.0, false},
        ThresholdCase{"slender", 0.05, 1.0, false},
        ThresholdCase{"thick", 0.2, 0.5, true}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

TEST(BeamStiffness, ShortThickElementHasNegativeCrossSlopeTerm) {
  // D = 1, L = 1, nu = 0.3: r = 0.5, phi = 7.8 / kappa = 8.5692... > 2.
  BeamTables t(1.0, 0.0, 1.0);
  ElementMatrix8 timo;
  timoshenko_beam_stiffness(t.element(), 2.0e11, 0.3, timo);
  const double kappa = 10.14 / 11.14;
  const double phi = 7.8 / kappa;
  ASSERT_GT(phi, 2.0);
  const double ei = 2.0e11 * kPi / 64.0;
  const double k4 = (2.0 - phi) * ei / (1.0 + phi);
  EXPECT_LT(k4, 0.0);
  ExpectBending(timo, {12.0 * ei / (1.0 + phi), 6.0 * ei / (1.0 + phi),
                       (4.0 + phi) * ei / (1.0 + phi), k4});
  EXPECT_LT(timo.em(2, 6), 0.0);
  EXPECT_LT(timo.em(8, 4), 0.0);
}

// ---------------------------------------------------------------------------
// Beam structure common to the stiffness and the mass

enum class BeamKind { kBernoulli, kTimoshenko, kMass };

struct BeamCase {
  const char* name;
  BeamKind kind;
  double outer, inner, len;
};

class BeamStructure : public ::testing::TestWithParam<BeamCase> {
 protected:
  ElementMatrix8 Build(int a, int b) const {
    const BeamCase& c = GetParam();
    BeamTables t(c.outer, c.inner, c.len, a, b);
    ElementMatrix8 out;
    Poison(out);
    switch (c.kind) {
      case BeamKind::kBernoulli:
        beam_stiffness(t.element(), 2.1e11, out);
        break;
      case BeamKind::kTimoshenko:
        timoshenko_beam_stiffness(t.element(), 2.1e11, 0.28, out);
        break;
      case BeamKind::kMass:
        beam_mass(t.element(), 7850.0, out);
        break;
    }
    return out;
  }
};

TEST_P(BeamStructure, SymmetricPlanesIdenticalAndUncoupled) {
  const ElementMatrix8 out = Build(3, 4);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      EXPECT_EQ(out.em(i, j), out.em(j, i)) << i << "," << j;
      if (IsXPlane(i) != IsXPlane(j)) {
        EXPECT_EQ(out.em(i, j), 0.0) << i << "," << j;
      }
    }
  }
  // x plane (1, 2, 5, 6) and y plane (3, 4, 7, 8) carry the same entries.
  const int xp[4] = {1, 2, 5, 6};
  const int yp[4] = {3, 4, 7, 8};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(out.em(xp[i], xp[j]), out.em(yp[i], yp[j]));
  }
}

TEST_P(BeamStructure, FirstNodeFirstEvenWhenNumberedHigher) {
  const ElementMatrix8 fwd = Build(2, 5);
  const ElementMatrix8 rev = Build(5, 2);
  const std::array<int, 8> fwd_idx{5, 6, 7, 8, 17, 18, 19, 20};
  const std::array<int, 8> rev_idx{17, 18, 19, 20, 5, 6, 7, 8};
  EXPECT_EQ(fwd.indices, fwd_idx);
  EXPECT_EQ(rev.indices, rev_idx);
  // The matrix itself does not depend on the node numbers.
  EXPECT_EQ(fwd.values, rev.values);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, BeamStructure,
    ::testing::Values(BeamCase{"bernoulli_solid", BeamKind::kBernoulli, 0.1, 0.0, 0.25},
                      BeamCase{"bernoulli_hollow", BeamKind::kBernoulli, 0.1, 0.06, 0.07},
                      BeamCase{"timoshenko_slender", BeamKind::kTimoshenko, 0.05, 0.0, 0.9},
                      BeamCase{"timoshenko_thick", BeamKind::kTimoshenko, 0.3, 0.1, 0.1},
                      BeamCase{"mass_slender", BeamKind::kMass, 0.08, 0.0, 0.4},
                      BeamCase{"mass_thick", BeamKind::kMass, 0.3, 0.1, 0.05}),
    [](const ::testing::TestParamInfo<BeamCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Beam mass

struct MassCase {
  const char* name;
  double dzm, dwm, dzb, dwb, len, rho;
};

class BeamMass : public ::testing::TestWithParam<MassCase> {};

// The classical consistent mass with rotary inertia, assembled from the
// integer tables rho A L / 420 (156, 22L, 54, -13L; ...) and
// rho I / (30 L) (36, 3L, -36, 3L; ...), in plane order (w1, s1, w2, s2).
TEST_P(BeamMass, MatchesClassicalConsistentMass) {
  const MassCase& c = GetParam();
  Array1<double> dzm(1, c.dzm), dwm(1, c.dwm), dzb(1, c.dzb), dwb(1, c.dwb), l(1, c.len);
  ElementMatrix8 out;
  Poison(out);
  beam_mass(BeamElement{1, 2, l(1), dzm(1), dwm(1), dzb(1), dwb(1)}, c.rho, out);

  const double L = c.len;
  const double area = kPi * (c.dzm * c.dzm - c.dwm * c.dwm) / 4.0;
  const double moment = kPi * (std::pow(c.dzb, 4) - std::pow(c.dwb, 4)) / 64.0;
  const double trans[4][4] = {{156, 22 * L, 54, -13 * L},
                              {22 * L, 4 * L * L, 13 * L, -3 * L * L},
                              {54, 13 * L, 156, -22 * L},
                              {-13 * L, -3 * L * L, -22 * L, 4 * L * L}};
  const double rot[4][4] = {{36, 3 * L, -36, 3 * L},
                            {3 * L, 4 * L * L, -3 * L, -L * L},
                            {-36, -3 * L, 36, -3 * L},
                            {3 * L, -L * L, -3 * L, 4 * L * L}};
  const double ft = c.rho * area * L / 420.0;
  const double fr = c.rho * moment / (30.0 * L);
  double largest = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) largest = std::max(largest, std::fabs(ft * trans[i][j]) + std::fabs(fr * rot[i][j]));

  const int planes[2][4] = {{1, 2, 5, 6}, {3, 4, 7, 8}};
  for (const auto& p : planes) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        const double expected = ft * trans[i][j] + fr * rot[i][j];
        EXPECT_NEAR(out.em(p[i], p[j]), expected, 1e-14 * largest) << p[i] << "," << p[j];
      }
    }
  }

  // Rigid translation of one plane: the four deflection entries add up to the
  // element mass rho A L (the rotary-inertia parts cancel).
  // Tolerance: a few ulps of the entries summed, which in a short, thick
  // element are dominated by the (cancelling) rotary parts.
  const double mass = c.rho * area * L;
  for (int d : {1, 3}) {
    const double sum = out.em(d, d) + out.em(d, d + 4) + out.em(d + 4, d) + out.em(d + 4, d + 4);
    const double size = std::fabs(out.em(d, d)) + std::fabs(out.em(d, d + 4)) +
                        std::fabs(out.em(d + 4, d)) + std::fabs(out.em(d + 4, d + 4));
    EXPECT_NEAR(sum, mass, 1e-15 * size) << "plane of local dof " << d;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, BeamMass,
    ::testing::Values(MassCase{"solid_equal", 0.1, 0.0, 0.1, 0.0, 0.5, 7850.0},
                      MassCase{"hollow_equal", 0.2, 0.12, 0.2, 0.12, 0.35, 7800.0},
                      // Mass diameter larger than stiffness diameter (a shrunk-on sleeve).
                      MassCase{"sleeve", 0.25, 0.0, 0.15, 0.0, 0.3, 7850.0},
                      // Short, thick: I/(10L) exceeds 13AL/420 and m4 changes sign.
                      MassCase{"short_thick", 0.4, 0.0, 0.4, 0.0, 0.04, 7850.0}),
    [](const ::testing::TestParamInfo<MassCase>& info) { return std::string(info.param.name); });

TEST(BeamMass, ShortThickElementFlipsTheCrossTerm) {
  // D = 0.4, L = 0.04: 13 A L / 420 = 13 pi 0.04 0.04 / 420 < I / (10 L) = pi 0.0256/64 / 0.4,
  // so m4 < 0 and em(1,6) = -m4 is positive, em(2,5) = m4 negative.
  Array1<double> d(1, 0.4), zero(1, 0.0), l(1, 0.04);
  ElementMatrix8 out;
  beam_mass(BeamElement{1, 2, l(1), d(1), zero(1), d(1), zero(1)}, 7850.0, out);
  EXPECT_GT(out.em(1, 6), 0.0);
  EXPECT_LT(out.em(2, 5), 0.0);
  EXPECT_LT(out.em(6, 1) * out.em(5, 2), 0.0);
}

TEST(BeamMass, OnlyTranslationalTermsFollowTheMassDiameter) {
  // Growing dzm changes every A term by the ratio of areas and leaves the I
  // terms alone: em = ft(A) * T + fr * R, so em(big) - em(small) = d(ft) * T.
  Array1<double> small(1, 0.1), big(1, 0.2), zero(1, 0.0), l(1, 0.5);
  ElementMatrix8 a;
  ElementMatrix8 b;
  beam_mass(BeamElement{1, 2, l(1), small(1), zero(1), small(1), zero(1)}, 7850.0, a);
  beam_mass(BeamElement{1, 2, l(1), big(1), zero(1), small(1), zero(1)}, 7850.0, b);
  const double dft = 7850.0 * kPi * (0.04 - 0.01) / 4.0 * 0.5 / 420.0;
  EXPECT_TRUE(Close(b.em(1, 1) - a.em(1, 1), 156.0 * dft, 1e-12));
  EXPECT_TRUE(Close(b.em(1, 5) - a.em(1, 5), 54.0 * dft, 1e-12));
  EXPECT_TRUE(Close(b.em(2, 2) - a.em(2, 2), 4.0 * 0.25 * dft, 1e-12));
  EXPECT_TRUE(Close(b.em(2, 6) - a.em(2, 6), -3.0 * 0.25 * dft, 1e-12));
}

// Earlier runs are compared digit by digit, so the arithmetic of the stored
// factors matters to the last bit. With rho = L = 1 every coefficient reduces
// to one stored factor times A or I; the chosen inputs are ones where the
// stored factor and the plain quotient give different doubles.
TEST(BeamMass, StoredFactorsToTheLastBit) {
  const double pi = 4.0 * std::atan(1.0);
  Array1<double> zero(1, 0.0), one(1, 1.0), d(1, 0.1);
  ElementMatrix8 out;

  // Fourth powers by repeated squaring: (0.1*0.1)*(0.1*0.1) != 0.1*0.1*0.1*0.1.
  const double moment = (pi * ((0.1 * 0.1) * (0.1 * 0.1))) * 0.015625;
  ASSERT_NE(moment, (pi * (0.1 * 0.1 * 0.1 * 0.1)) * 0.015625);
  EXPECT_EQ(section_moment(0.1, 0.0), moment);

  // Rotary inertia only (no mass diameter): 6*0.2 = 1.2000000000000002, not 1.2.
  beam_mass(BeamElement{1, 2, one(1), zero(1), zero(1), d(1), zero(1)}, 1.0, out);
  ASSERT_NE((6.0 * 0.2) * moment, 1.2 * moment);
  EXPECT_EQ(out.em(1, 1), (6.0 * 0.2) * moment);
  EXPECT_EQ(out.em(1, 5), -((6.0 * 0.2) * moment));
  EXPECT_EQ(out.em(1, 2), 0.1 * moment);
  EXPECT_EQ(out.em(2, 2), (2.0 * (1.0 / 15.0)) * moment);

  // Translational mass only (no stiffness diameter): 11*(1/210) differs from 11/210.
  beam_mass(BeamElement{1, 2, one(1), d(1), zero(1), zero(1), zero(1)}, 1.0, out);
  const double area = (pi * (0.1 * 0.1)) * 0.25;
  ASSERT_NE((11.0 * (1.0 / 210.0)) * area, (11.0 / 210.0) * area);
  EXPECT_EQ(out.em(1, 2), (11.0 * (1.0 / 210.0)) * area);
  EXPECT_EQ(out.em(1, 1), (13.0 * (1.0 / 35.0)) * area);
  EXPECT_EQ(out.em(1, 5), (9.0 * (1.0 / 70.0)) * area);
}

// ---------------------------------------------------------------------------
// Disks

struct DiskTables {
  Array1<int> nwd{2};
  Array1<double> sdz{2}, sdw{2}, gd{2};
  static constexpr int k = 2;
  DiskTables(double outer, double inner, double h, int node) {
    nwd(1) = 99;
    sdz(1) = 5.0;
    sdw(1) = 0.0;
    gd(1) = 5.0;
    nwd(k) = node;
    sdz(k) = outer;
    sdw(k) = inner;
    gd(k) = h;
  }
  DiskElement element() const { return DiskElement{nwd(k), sdz(k), sdw(k), gd(k)}; }
};

struct DiskCase {
  const char* name;
  double outer, inner, h;
  double mass_per_rho_pi;  // (Ds^2 - ds^2) h / 4
  double j_over_m;         // (R^2 - r^2) / 2
};

class DiskMass : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskMass, DiagonalMassAndDiametralInertia) {
  const DiskCase& c = GetParam();
  DiskTables t(c.outer, c.inner, c.h, 6);
  ElementMatrix4 out;
  Poison(out);
  disk_mass_matrix(t.element(), 7.8e3, out);
  const double m = kPi * 7.8e3 * c.mass_per_rho_pi;
  const double j = m * c.j_over_m;
  for (int i = 1; i <= 4; ++i) {
    for (int jj = 1; jj <= 4; ++jj) {
      if (i != jj) {
        EXPECT_EQ(out.em(i, jj), 0.0) << i << "," << jj;
      }
    }
  }
  EXPECT_TRUE(Close(out.em(1, 1), m));
  EXPECT_TRUE(Close(out.em(3, 3), m));
  EXPECT_TRUE(Close(out.em(2, 2), j));
  EXPECT_TRUE(Close(out.em(4, 4), j));
  const std::array<int, 4> idx{21, 22, 23, 24};
  EXPECT_EQ(out.indices, idx);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskMass,
    ::testing::Values(
        // Ds = 0.4, ds = 0.1, h = 0.03: m = 8.775 pi (rho 7800), J = 0.01875 m.
        DiskCase{"hollow", 0.4, 0.1, 0.03, 0.15 * 0.03 / 4.0, 0.01875},
        // Solid: J = m R^2 / 2.
        DiskCase{"solid", 0.5, 0.0, 0.05, 0.25 * 0.05 / 4.0, 0.0625 / 2.0},
        // Bore as large as the disk: nothing left.
        DiskCase{"all_bore", 0.3, 0.3, 0.02, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

TEST(DiskMass, WorkedExampleNumbers) {
  DiskTables t(0.4, 0.1, 0.03, 1);
  ElementMatrix4 out;
  disk_mass_matrix(t.element(), 7.8e3, out);
  EXPECT_NEAR(out.em(1, 1), 27.5675, 5e-5);
  EXPECT_NEAR(out.em(2, 2), 0.51689, 5e-6);
  EXPECT_TRUE(Close(out.em(1, 1), 8.775 * kPi));
  const std::array<int, 4> idx{1, 2, 3, 4};
  EXPECT_EQ(out.indices, idx);
}

TEST(Gyroscopic, OnlyTheSlopeCouplingSkewPair) {
  // Ds = 0.4, ds = 0.1, h = 0.03, shaft density 7850 (the disk density 7800
  // is not used): m' = 7850 pi 0.15 0.03 / 4 = 8.83125 pi,
  // (R^2 - r^2)/4 + h^2/12 = 0.0375/4 + 0.0009/12 = 0.00945.
  DiskTables t(0.4, 0.1, 0.03, 3);
  ElementMatrix4 out;
  Poison(out);
  const double omega = 314.0;
  disk_gyroscopic(t.element(), omega, 7850.0, out);
  const double x = omega * 8.83125 * kPi * 0.00945;
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j) {
      if ((i == 2 && j == 4) || (i == 4 && j == 2)) continue;
      EXPECT_EQ(out.em(i, j), 0.0) << i << "," << j;
    }
  }
  EXPECT_TRUE(Close(out.em(2, 4), -x));
  EXPECT_TRUE(Close(out.em(4, 2), x));
  EXPECT_EQ(out.em(2, 4), -out.em(4, 2));
  const std::array<int, 4> idx{9, 10, 11, 12};
  EXPECT_EQ(out.indices, idx);
}

TEST(Gyroscopic, SolidDiskAndDensityDifferentFromDiskMass) {
  // Solid disk Ds = 0.6, h = 0.1: X = omega m' (R^2/4 + h^2/12), m' with ro.
  DiskTables t(0.6, 0.0, 0.1, 2);
  ElementMatrix4 g;
  ElementMatrix4 m;
  disk_gyroscopic(t.element(), 100.0, 2700.0, g);
  disk_mass_matrix(t.element(), 7800.0, m);
  const double shaft_mass = 2700.0 * kPi * 0.36 * 0.1 / 4.0;
  const double x = 100.0 * shaft_mass * (0.09 / 4.0 + 0.01 / 12.0);
  EXPECT_TRUE(Close(g.em(4, 2), x));
  EXPECT_TRUE(Close(m.em(1, 1), 7800.0 * kPi * 0.36 * 0.1 / 4.0));
}

TEST(Gyroscopic, StandingRotorHasNone) {
  DiskTables t(0.4, 0.1, 0.03, 3);
  ElementMatrix4 out;
  Poison(out);
  disk_gyroscopic(t.element(), 0.0, 7850.0, out);
  for (double v : out.values) EXPECT_EQ(v, 0.0);
}

// ---------------------------------------------------------------------------
// Supports

struct SupportTables {
  Array2<int> pairs{2, 2};
  Array1<double> xx{2}, xy{2}, yx{2}, yy{2}, mp{2};
  static constexpr int k = 2;
  SupportTables(double cxx, double cxy, double cyx, double cyy, int a = 7, int b = 11) {
    pairs(1, 1) = 50;
    pairs(1, 2) = 51;
    xx(1) = xy(1) = yx(1) = yy(1) = mp(1) = 1e9;
    pairs(k, 1) = a;
    pairs(k, 2) = b;
    xx(k) = cxx;
    xy(k) = cxy;
    yx(k) = cyx;
    yy(k) = cyy;
    mp(k) = 42.5;
  }
  SupportElement element() const { return SupportElement{pairs(k, 1), pairs(k, 2), xx(k), xy(k), yx(k), yy(k)}; }
  SupportMass mass() const { return SupportMass{pairs(k, 1), pairs(k, 2), mp(k)}; }
};

using SupportRoutine = void (*)(const SupportElement&, ElementMatrix8&);

struct SupportCase {
  const char* name;
  SupportRoutine routine;
};

class Coupling : public ::testing::TestWithParam<SupportCase> {};

TEST_P(Coupling, NegatedSpringPatternOnDeflections) {
  SupportTables t(1.5e8, -2.25e7, 3.75e7, 2.5e8);
  ElementMatrix8 out;
  Poison(out);
  GetParam().routine(t.element(), out);
  // Row: force x (1, 5) or y (3, 7); column: displacement x or y.
  // Node a's block carries -C, the cross-node blocks +C, node b's block -C.
  const double c[2][2] = {{1.5e8, -2.25e7}, {3.75e7, 2.5e8}};
  const int defl[4] = {1, 3, 5, 7};
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      double expected = 0.0;
      if (i % 2 == 1 && j % 2 == 1) {
        const int di = (i - 1) / 2;  // 0..3 over 1, 3, 5, 7
        const int dj = (j - 1) / 2;
        const double sign = ((di < 2) == (dj < 2)) ? -1.0 : 1.0;
        expected = sign * c[di % 2][dj % 2];
      }
      EXPECT_EQ(out.em(i, j), expected) << i << "," << j;
    }
  }
  // Moving both nodes alike gives no force: each row balances within the x
  // columns and within the y columns.
  for (int i : defl) {
    EXPECT_EQ(out.em(i, 1) + out.em(i, 5), 0.0);
    EXPECT_EQ(out.em(i, 3) + out.em(i, 7), 0.0);
    double row = 0.0;
    for (int j = 1; j <= 8; ++j) row += out.em(i, j);
    EXPECT_NEAR(row, 0.0, 1e-7);
  }
  const std::array<int, 8> idx{25, 26, 27, 28, 41, 42, 43, 44};
  EXPECT_EQ(out.indices, idx);
}

TEST_P(Coupling, CrossStiffnessAloneGivesFourEntries) {
  SupportTables t(0.0, 4.0e6, 0.0, 0.0);
  ElementMatrix8 out;
  Poison(out);
  GetParam().routine(t.element(), out);
  int nonzero = 0;
  for (double v : out.values) nonzero += (v != 0.0);
  EXPECT_EQ(nonzero, 4);
  EXPECT_EQ(out.em(1, 3), -4.0e6);
  EXPECT_EQ(out.em(1, 7), 4.0e6);
  EXPECT_EQ(out.em(5, 3), 4.0e6);
  EXPECT_EQ(out.em(5, 7), -4.0e6);
}

TEST_P(Coupling, NegativeDirectCoefficientsActAsOrdinarySpring) {
  // kxx = kyy = -k, no cross terms: between the nodes an ordinary spring k
  // [[k, -k], [-k, k]] in x and in y.
  const double k = 3.0e7;
  SupportTables t(-k, 0.0, 0.0, -k);
  ElementMatrix8 out;
  GetParam().routine(t.element(), out);
  for (int d : {1, 3}) {
    EXPECT_EQ(out.em(d, d), k);
    EXPECT_EQ(out.em(d, d + 4), -k);
    EXPECT_EQ(out.em(d + 4, d), -k);
    EXPECT_EQ(out.em(d + 4, d + 4), k);
  }
}

TEST_P(Coupling, SecondNodeNumberedLower) {
  SupportTables t(1.0, 2.0, 3.0, 4.0, 9, 2);
  ElementMatrix8 out;
  GetParam().routine(t.element(), out);
  const std::array<int, 8> idx{33, 34, 35, 36, 5, 6, 7, 8};
  EXPECT_EQ(out.indices, idx);
  EXPECT_EQ(out.em(1, 1), -1.0);  // still node a's block first
  EXPECT_EQ(out.em(1, 7), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Routines, Coupling,
                         ::testing::Values(SupportCase{"Stiffness", &support_stiffness}, SupportCase{"Damping", &support_damping}),
                         [](const ::testing::TestParamInfo<SupportCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Supports, StiffnessAndDampingBuildTheSameMatrix) {
  SupportTables t(-1.1e8, 2.3e7, -4.7e6, -9.9e7, 12, 3);
  ElementMatrix8 s;
  ElementMatrix8 d;
  Poison(d);
  support_stiffness(t.element(), s);
  support_damping(t.element(), d);
  EXPECT_EQ(s.values, d.values);
  EXPECT_EQ(s.indices, d.indices);
}

TEST(Supports, SlopeRowsAndColumnsStayEmpty) {
  SupportTables t(1.0e8, 2.0e7, 3.0e7, 4.0e8);
  ElementMatrix8 s;
  ElementMatrix8 d;
  ElementMatrix8 f;
  Poison(s);
  Poison(d);
  Poison(f);
  support_stiffness(t.element(), s);
  support_damping(t.element(), d);
  support_mass(t.mass(), f);
  for (const ElementMatrix8* m : {&s, &d, &f}) {
    for (int slope : {2, 4, 6, 8}) {
      for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(m->em(slope, j), 0.0);
        EXPECT_EQ(m->em(j, slope), 0.0);
      }
    }
  }
}

TEST(Supports, SupportMassOnBothNodesDeflections) {
  SupportTables t(0.0, 0.0, 0.0, 0.0, 14, 15);
  ElementMatrix8 out;
  Poison(out);
  support_mass(t.mass(), out);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      const bool mass = (i == j) && (i % 2 == 1);
      EXPECT_EQ(out.em(i, j), mass ? 42.5 : 0.0) << i << "," << j;
    }
  }
  const std::array<int, 8> idx{53, 54, 55, 56, 57, 58, 59, 60};
  EXPECT_EQ(out.indices, idx);

  t.mp(SupportTables::k) = 0.0;
  support_mass(t.mass(), out);
  for (double v : out.values) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace kormal
