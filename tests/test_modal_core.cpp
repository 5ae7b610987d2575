// The modal solvers on small hand-built models with closed-form eigenvalues.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include <Eigen/Dense>

#include "modal/band_lu.h"
#include "modal/dense_quadratic.h"
#include "modal/infinite_count.h"
#include "modal/modal_solver.h"
#include "modal/whirl.h"

namespace kormal::modal {
namespace {

using Dense = std::vector<std::vector<double>>;

Dense zeros(int n) { return Dense(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0)); }

RealBand band_of(const Dense& a, int m) {
  const int n = static_cast<int>(a.size());
  RealBand b(n, m);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double v = a[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (v != 0.0) b.ref(r, c) = v;
    }
  }
  return b;
}

QuadraticProblem problem_of(const Dense& m, const Dense& d, const Dense& k, int half_width) {
  return {band_of(m, half_width), band_of(d, half_width), band_of(k, half_width)};
}

ModalResult solved(const QuadraticProblem& p, SolverChoice solver, int count,
                   const std::vector<NodeDofs>& nodes = {}) {
  ModalSettings s;
  s.solver = solver;
  s.count = count;
  ModalResult r;
  EXPECT_EQ(solve_modes(p, nodes, s, r), EigenStatus::kOk);
  return r;
}

// Masses m on springs k in a line: fixed at both ends, or free at both ends.
struct Chain {
  int n = 60;
  double mass = 1.0;
  double k = 1.0e4;
  double alpha = 0.0;
  double beta = 0.0;
  bool grounded = true;
  int massless_every = 0;  // every so many masses set to zero (0: none)

  QuadraticProblem problem() const {
    Dense m = zeros(n), kk = zeros(n), d = zeros(n);
    for (int i = 0; i < n; ++i) {
      const bool massless = massless_every > 0 && i % massless_every == massless_every - 1;
      m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = massless ? 0.0 : mass;
    }
    auto spring = [&](int a, int b) {
      kk[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] += k;
      if (b < 0) return;
      kk[static_cast<std::size_t>(b)][static_cast<std::size_t>(b)] += k;
      kk[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] -= k;
      kk[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] -= k;
    };
    for (int i = 0; i + 1 < n; ++i) spring(i, i + 1);
    if (grounded) {
      spring(0, -1);
      spring(n - 1, -1);
    }
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const auto ur = static_cast<std::size_t>(r);
        const auto uc = static_cast<std::size_t>(c);
        d[ur][uc] = alpha * m[ur][uc] + beta * kk[ur][uc];
      }
    }
    return problem_of(m, d, kk, 1);
  }
};

TEST(ModalCore, ProportionallyDampedChainMatchesClosedFormOnBothSolvers) {
  Chain chain;
  chain.alpha = 0.5;
  chain.beta = 1.0e-5;
  const QuadraticProblem p = chain.problem();
  for (SolverChoice solver : {SolverChoice::kDense, SolverChoice::kArnoldi}) {
    const ModalResult r = solved(p, solver, 5);
    ASSERT_EQ(r.modes.size(), 5u);
    EXPECT_EQ(r.infinite, 0);
    for (int j = 1; j <= 5; ++j) {
      const double w = 2.0 * std::sqrt(chain.k / chain.mass) *
                       std::sin(j * std::numbers::pi / (2.0 * (chain.n + 1)));
      const double zeta = chain.alpha / (2.0 * w) + chain.beta * w / 2.0;
      const Mode& mode = r.modes[static_cast<std::size_t>(j - 1)];
      EXPECT_NEAR(mode.frequency, w * std::sqrt(1.0 - zeta * zeta), 1e-9 * w) << j;
      EXPECT_NEAR(mode.damping_ratio, zeta, 1e-9) << j;
      EXPECT_NEAR(mode.log_dec, 2.0 * std::numbers::pi * zeta / std::sqrt(1.0 - zeta * zeta), 1e-8) << j;
    }
  }
}

// The automatic choice takes the iteration wherever it can take the model
// (2n at least the 2 count + 6 eigenvalues it keeps, plus two) and the dense
// solver below that, with the chain's closed-form frequencies either way.
TEST(ModalCore, AutomaticChoiceIteratesWhereverTheModelAllowsIt) {
  struct Case {
    int n, count;
    bool dense;
  };
  for (const Case& t : {Case{7, 3, false}, Case{6, 3, true}, Case{14, 10, false}, Case{13, 10, true}, Case{60, 10, false}}) {
    SCOPED_TRACE(::testing::Message() << "n " << t.n << " count " << t.count);
    Chain chain;
    chain.n = t.n;
    const ModalResult r = solved(chain.problem(), SolverChoice::kAutomatic, t.count);
    EXPECT_EQ(r.dense, t.dense);
    ASSERT_EQ(r.modes.size(), static_cast<std::size_t>(t.count));
    for (int j = 1; j <= t.count; ++j) {
      const double w = 2.0 * std::sqrt(chain.k / chain.mass) * std::sin(j * std::numbers::pi / (2.0 * (chain.n + 1)));
      EXPECT_NEAR(r.modes[static_cast<std::size_t>(j - 1)].frequency, w, 1e-9 * w) << j;
    }
  }
}

TEST(ModalCore, FreeChainReportsOneRigidBodyModeThenItsElasticModes) {
  Chain chain;
  chain.grounded = false;
  const QuadraticProblem p = chain.problem();
  for (SolverChoice solver : {SolverChoice::kDense, SolverChoice::kArnoldi}) {
    const ModalResult r = solved(p, solver, 4);
    ASSERT_EQ(r.modes.size(), 4u);
    EXPECT_EQ(r.modes[0].kind, ModeKind::kRigidBody);
    for (int j = 1; j <= 3; ++j) {
      const double w = 2.0 * std::sqrt(chain.k / chain.mass) *
                       std::sin(j * std::numbers::pi / (2.0 * chain.n));
      EXPECT_NEAR(r.modes[static_cast<std::size_t>(j)].frequency, w, 1e-8 * w) << j;
      EXPECT_NE(r.modes[static_cast<std::size_t>(j)].kind, ModeKind::kRigidBody);
    }
  }
}

// Static condensation of the massless masses gives the undamped frequencies
// of the others independently: K* = Kaa - Kab Kbb^-1 Kba against Maa.
std::vector<double> condensed_frequencies(const Chain& chain) {
  const QuadraticProblem p = chain.problem();
  std::vector<int> a, b;
  for (int i = 0; i < chain.n; ++i) (p.mass.at(i, i) == 0.0 ? b : a).push_back(i);
  auto block = [&](const RealBand& x, const std::vector<int>& rows, const std::vector<int>& cols) {
    Eigen::MatrixXd out(rows.size(), cols.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < cols.size(); ++c) out(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c)) = x.at(rows[r], cols[c]);
    return out;
  };
  const Eigen::MatrixXd kaa = block(p.stiffness, a, a), kab = block(p.stiffness, a, b),
                        kbb = block(p.stiffness, b, b), maa = block(p.mass, a, a);
  const Eigen::MatrixXd kc = kaa - kab * kbb.lu().solve(kab.transpose());
  Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> es(kc, maa);
  std::vector<double> w;
  for (Eigen::Index i = 0; i < es.eigenvalues().size(); ++i) w.push_back(std::sqrt(es.eigenvalues()[i]));
  return w;
}

TEST(ModalCore, MasslessDegreesOfFreedomGiveInfiniteEigenvaluesLeftOutAndCounted) {
  Chain chain;
  chain.massless_every = 3;
  chain.alpha = 0.2;  // damping on the massive ones only: two infinite eigenvalues each
  const int massless = chain.n / 3;
  const std::vector<double> w = condensed_frequencies(chain);
  const QuadraticProblem p = chain.problem();
  EXPECT_EQ(infinite_eigenvalue_count(p), 2 * massless);
  for (SolverChoice solver : {SolverChoice::kDense, SolverChoice::kArnoldi}) {
    const ModalResult r = solved(p, solver, 4);
    EXPECT_EQ(r.infinite, 2 * massless);
    ASSERT_EQ(r.modes.size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
      const double zeta = chain.alpha / (2.0 * w[j]);
      EXPECT_NEAR(r.modes[j].frequency, w[j] * std::sqrt(1.0 - zeta * zeta), 1e-8 * w[j]) << j;
    }
  }
}

TEST(ModalCore, DampersOnMasslessDegreesOfFreedomLeaveOneInfiniteEigenvalueEach) {
  Chain chain;
  chain.massless_every = 3;
  chain.beta = 1.0e-4;
  const int massless = chain.n / 3;
  const QuadraticProblem p = chain.problem();
  EigenResult dense;
  ASSERT_EQ(solve_dense(p, dense), EigenStatus::kOk);
  EXPECT_EQ(dense.infinite, massless);
  EXPECT_EQ(infinite_eigenvalue_count(p), massless);
}

TEST(ModalCore, OverdampedOscillatorGivesTwoRealEigenvaluesReportedAsSuch) {
  // m = 1, c = 3, k = 1: lambda = (-3 +- sqrt 5) / 2.
  const QuadraticProblem p = problem_of({{1.0}}, {{3.0}}, {{1.0}}, 0);
  const ModalResult r = solved(p, SolverChoice::kDense, 10);
  ASSERT_EQ(r.modes.size(), 2u);
  EXPECT_NEAR(std::abs(r.modes[0].lambda), (3.0 - std::sqrt(5.0)) / 2.0, 1e-12);
  EXPECT_NEAR(std::abs(r.modes[1].lambda), (3.0 + std::sqrt(5.0)) / 2.0, 1e-12);
  for (const Mode& m : r.modes) {
    EXPECT_EQ(m.kind, ModeKind::kOverdamped);
    EXPECT_EQ(m.frequency, 0.0);
    EXPECT_NEAR(m.damping_ratio, 1.0, 1e-12);
  }
}

// Two equal planes coupled by a skew-symmetric velocity term D = Omega G,
// G(x, y) = g = -G(y, x): (k - m w^2)^2 = (w g Omega)^2 gives the backward
// whirl w_b = (-g Omega + r) / 2m and the forward whirl w_f = (g Omega + r) / 2m,
// r = sqrt(g^2 Omega^2 + 4 m k). The same holds for the tilting of a disk
// (m -> diametral inertia, whirl read from the slopes).
struct GyroscopicCase {
  const char* name;
  bool tilting;
  double speed;
};

class GyroscopicSplitting : public ::testing::TestWithParam<GyroscopicCase> {};

TEST_P(GyroscopicSplitting, MatchesTheClosedFormWithBackwardBelowForward) {
  const GyroscopicCase c = GetParam();
  const double m = 2.0, k = 8.0e4, g = 1.5;
  Dense mm = zeros(4), dd = zeros(4), kk = zeros(4);
  // x, slope x, y, slope y; the other pair of coordinates is far stiffer.
  const int a = c.tilting ? 1 : 0;
  const int b = c.tilting ? 3 : 2;
  for (int i = 0; i < 4; ++i) {
    mm[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = m;
    kk[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = (i == a || i == b) ? k : 1.0e4 * k;
  }
  dd[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = g * c.speed;
  dd[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = -g * c.speed;
  const QuadraticProblem p = problem_of(mm, dd, kk, 3);
  const ModalResult r = solved(p, SolverChoice::kDense, 2, {NodeDofs{0, 1, 2, 3}});
  ASSERT_EQ(r.modes.size(), 2u);
  const double root = std::sqrt(g * g * c.speed * c.speed + 4.0 * m * k);
  EXPECT_NEAR(r.modes[0].frequency, (root - g * c.speed) / (2.0 * m), 1e-10 * root);
  EXPECT_NEAR(r.modes[1].frequency, (root + g * c.speed) / (2.0 * m), 1e-10 * root);
  EXPECT_EQ(r.modes[0].whirl, Whirl::kBackward);
  EXPECT_EQ(r.modes[1].whirl, Whirl::kForward);
  EXPECT_NEAR(r.modes[0].damping_ratio, 0.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, GyroscopicSplitting,
                         ::testing::Values(GyroscopicCase{"translation_slow", false, 50.0},
                                           GyroscopicCase{"translation_fast", false, 4000.0},
                                           GyroscopicCase{"tilting", true, 800.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModalCore, WhirlOfOrbits) {
  const cplx i(0.0, 1.0);
  const std::vector<NodeDofs> two{{0, -1, 1, -1}, {2, -1, 3, -1}};
  struct Row {
    std::vector<cplx> shape;
    Whirl whirl;
  };
  const std::vector<Row> rows{
      {{1.0, -i, 0.5, -0.2 * i}, Whirl::kForward},  // x = cos, y = sin at both nodes
      {{1.0, i, 0.5, 0.5 * i}, Whirl::kBackward},
      {{1.0, -i, 0.5, 0.5 * i}, Whirl::kNone},      // the nodes disagree
      {{1.0, 2.0, 0.5, 1.0}, Whirl::kNone},         // straight lines
      {{1.0, -i, 1e-5, 1e-5 * i}, Whirl::kForward},  // a node at rest does not vote
  };
  for (const Row& r : rows) EXPECT_EQ(whirl_of(r.shape, two), r.whirl);
}

// The words of the mode tables: the whirl of a mode of one whirl, the kind
// otherwise; an oscillating mode without one whirl is mixed.
TEST(ModalCore, ModeKindWords) {
  const struct {
    ModeKind kind;
    Whirl whirl;
    const char* text;
  } rows[] = {{oscillation_kind(Whirl::kForward), Whirl::kForward, "forward"},
              {oscillation_kind(Whirl::kBackward), Whirl::kBackward, "backward"},
              {oscillation_kind(Whirl::kNone), Whirl::kNone, "mixed"},
              {ModeKind::kRigidBody, Whirl::kNone, "rigid-body"},
              {ModeKind::kOverdamped, Whirl::kNone, "overdamped"}};
  for (const auto& r : rows) EXPECT_STREQ(kind_text(r.kind, r.whirl), r.text);
  EXPECT_EQ(oscillation_kind(Whirl::kForward), ModeKind::kWhirl);
  EXPECT_EQ(oscillation_kind(Whirl::kNone), ModeKind::kMixed);
}

TEST(ModalCore, BandFactorsPivotWhereTheDiagonalVanishes) {
  // P(sigma) = K at sigma = 0 with a zero first diagonal entry: elimination
  // without row exchanges breaks down at the first step.
  const Dense k{{0.0, 2.0, 0.0}, {1.0, 1.0, 3.0}, {0.0, 4.0, 5.0}};
  const QuadraticProblem p = problem_of(zeros(3), zeros(3), k, 1);
  ShiftedBandLU lu;
  ASSERT_TRUE(lu.factor(p, 0.0));
  double x[3] = {2.0, 5.0, 9.0};  // K (1, 1, 1)
  lu.solve(x);
  for (double v : x) EXPECT_NEAR(v, 1.0, 1e-14);
  const Dense singular{{1.0, 1.0, 0.0}, {1.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  EXPECT_FALSE(lu.factor(problem_of(zeros(3), zeros(3), singular, 1), 0.0));
}

}  // namespace
}  // namespace kormal::modal
