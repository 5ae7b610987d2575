// Complex band solver: solutions against a dense Gaussian elimination with
// partial pivoting, the exact-zero pivot handling, and the two fatal messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"
#include "solver/band_solve.h"
#include "tests/support/literal_band_solve.h"

namespace kormal {
namespace {

using Dense = std::vector<std::vector<cplx>>;  // dense[r-1][c-1]

Dense zeros(int n) {
  return Dense(static_cast<std::size_t>(n), std::vector<cplx>(static_cast<std::size_t>(n), cplx(0.0, 0.0)));
}

cplx& at(Dense& a, int r, int c) { return a[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]; }

// Random band matrix, each row dominated by its diagonal by a factor of at
// least two, so that the matrix is well conditioned (condition number in the
// infinity norm below about 3) and elimination without pivoting is stable.
Dense random_banded(int n, int mband, std::mt19937& gen) {
  const int m = (mband - 1) / 2;
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  Dense a = zeros(n);
  for (int r = 1; r <= n; ++r) {
    double off = 0.0;
    for (int c = std::max(1, r - m); c <= std::min(n, r + m); ++c) {
      if (c == r) continue;
      at(a, r, c) = cplx(dist(gen), dist(gen));
      off += std::abs(at(a, r, c));
    }
    const double angle = 3.0 * dist(gen);
    at(a, r, r) = std::polar(2.0 * off + 1.0, angle);
  }
  return a;
}

std::vector<cplx> random_vector(int n, std::mt19937& gen) {
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<cplx> b(static_cast<std::size_t>(n));
  for (cplx& v : b) v = cplx(dist(gen), dist(gen));
  return b;
}

// Band form of a dense matrix; band positions outside the matrix get `outside`.
BandMatrix<cplx> to_band(const Dense& a, int mband, cplx outside = cplx(0.0, 0.0)) {
  const int n = static_cast<int>(a.size());
  const int m = (mband - 1) / 2;
  BandMatrix<cplx> band(n, mband);
  for (int r = 1; r <= n; ++r) {
    for (int j = 1; j <= mband; ++j) {
      const int c = r + j - m - 1;
      band(r, j) = (c >= 1 && c <= n) ? a[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]
                                      : outside;
    }
  }
  return band;
}

Array1<cplx> to_array(const std::vector<cplx>& v) {
  Array1<cplx> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[static_cast<std::size_t>(i - 1)];
  return a;
}

// Independent reference: dense elimination with partial pivoting, library
// complex arithmetic.
std::vector<cplx> dense_solve(Dense a, std::vector<cplx> b) {
  const std::size_t n = a.size();
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::abs(a[i][k]) > std::abs(a[p][k])) p = i;
    }
    std::swap(a[k], a[p]);
    std::swap(b[k], b[p]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const cplx f = a[i][k] / a[k][k];
      for (std::size_t j = k; j < n; ++j) a[i][j] -= f * a[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<cplx> x(n);
  for (std::size_t k = n; k-- > 0;) {
    cplx s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
    x[k] = s / a[k][k];
  }
  return x;
}

// Largest component error relative to the largest solution component.
double relative_error(const Array1<cplx>& got, const std::vector<cplx>& want) {
  double err = 0.0;
  double scale = 0.0;
  for (int i = 1; i <= got.size(); ++i) {
    err = std::max(err, std::abs(got(i) - want[static_cast<std::size_t>(i - 1)]));
    scale = std::max(scale, std::abs(want[static_cast<std::size_t>(i - 1)]));
  }
  return err / scale;
}

// Solves; the solver must not fail.
void solve(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b, const std::string& name) {
  const BandSolveStatus status = solve_band_system(n, mband, a, b);
  EXPECT_EQ(status.kind, BandSolveStatus::Kind::kSolved) << name;
}

struct Size {
  int n;
  int mband;
};
void PrintTo(const Size& s, std::ostream* os) { *os << "n=" << s.n << " mband=" << s.mband; }

class RandomSystems : public ::testing::TestWithParam<Size> {};

// Diagonally dominant systems: the dense reference and the band solver both
// have backward errors of a few n*eps, amplified by a condition number below 3,
// so the solutions agree to about 1e-13; 1e-11 leaves room, and any wrong
// index or sign gives an error of order one.
TEST_P(RandomSystems, AgreeWithDenseElimination) {
  const Size s = GetParam();
  std::mt19937 gen(static_cast<unsigned>(1000 * s.n + s.mband));
  const Dense a = random_banded(s.n, s.mband, gen);
  const std::vector<cplx> rhs = random_vector(s.n, gen);
  BandMatrix<cplx> band = to_band(a, s.mband);
  Array1<cplx> b = to_array(rhs);
  solve(s.n, s.mband, band, b, "random");
  EXPECT_LT(relative_error(b, dense_solve(a, rhs)), 1e-11);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomSystems,
                         ::testing::Values(Size{16, 15}, Size{40, 15}, Size{100, 23}, Size{64, 31},
                                           Size{300, 47}, Size{12, 3}, Size{5, 1}, Size{600, 15}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           std::string name = "n";
                           name.append(std::to_string(info.param.n)).append("_mband");
                           return name.append(std::to_string(info.param.mband));
                         });

TEST(Cband, SameBitsAsTheLiteralElimination) {
  for (const Size s : {Size{16, 15}, Size{90, 31}, Size{40, 5}, Size{120, 47}}) {
    std::mt19937 gen(static_cast<unsigned>(77 * s.n + s.mband));
    Dense a = random_banded(s.n, s.mband, gen);
    // Two exact zero pivots (columns zero on and above the diagonal and one
    // row below), so that the interchange path is compared too.
    const int m = (s.mband - 1) / 2;
    for (int k : {1, s.n / 2}) {
      if (m < 2) break;
      for (int r = std::max(1, k - m); r <= k + 1; ++r) at(a, r, k) = cplx(0.0, 0.0);
    }
    const std::vector<cplx> rhs = random_vector(s.n, gen);
    BandMatrix<cplx> band = to_band(a, s.mband);
    BandMatrix<cplx> ref_band = band;
    Array1<cplx> b = to_array(rhs);
    std::vector<cplx> ref = rhs;
    solve(s.n, s.mband, band, b, "literal");
    ASSERT_TRUE(testing::literal_band_solve(s.n, s.mband, ref_band, ref)) << "reference met a singular matrix";
    for (int r = 1; r <= s.n; ++r) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(b(r).real()),
                std::bit_cast<std::uint64_t>(ref[static_cast<std::size_t>(r - 1)].real()))
          << "n " << s.n << " row " << r;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(b(r).imag()),
                std::bit_cast<std::uint64_t>(ref[static_cast<std::size_t>(r - 1)].imag()))
          << "n " << s.n << " row " << r;
    }
    EXPECT_LT(relative_error(b, dense_solve(a, rhs)), 1e-9) << "n " << s.n;
  }
}

// Column k has zeros in rows k and k+1 and (with zeros above the diagonal too,
// so that elimination leaves them exactly zero) the first non-zero entry two
// rows below; a larger one three rows below must not be preferred.
TEST(CbandZeroPivot, FirstNonZeroRowBelowIsSwappedIn) {
  const int n = 30;
  const int mband = 15;  // m = 7
  for (int k : {1, 12}) {
    std::mt19937 gen(static_cast<unsigned>(k));
    Dense a = random_banded(n, mband, gen);
    for (int r = std::max(1, k - 7); r <= k + 1; ++r) at(a, r, k) = cplx(0.0, 0.0);
    at(a, k + 2, k) = cplx(1.0, 0.0);
    at(a, k + 3, k) = cplx(100.0, -50.0);
    const std::vector<cplx> rhs = random_vector(n, gen);
    BandMatrix<cplx> band = to_band(a, mband);
    Array1<cplx> b = to_array(rhs);
    solve(n, mband, band, b, "swap");
    EXPECT_LT(relative_error(b, dense_solve(a, rhs)), 1e-10) << "k = " << k;
    if (k == 1) {
      // Row 1 now holds equation 3 divided by its pivot 1, i.e. unchanged:
      // a(3, 2..10) in band columns 2..10 (left-justified, nothing eliminated
      // yet at step 1).
      for (int j = 2; j <= 10; ++j) {
        EXPECT_EQ(band(1, j), at(a, 3, j)) << "band column " << j;
      }
    }
  }
}

TEST(CbandZeroPivot, PivotWithZeroRealPartIsUsed) {
  const int n = 20;
  const int mband = 7;
  std::mt19937 gen(3u);
  Dense a = random_banded(n, mband, gen);
  at(a, 1, 1) = cplx(0.0, 2.0);
  at(a, 1, 2) = cplx(2.0, 4.0);
  at(a, 2, 1) = cplx(5.0, 5.0);  // a larger entry below: no search happens
  const std::vector<cplx> rhs = random_vector(n, gen);
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(rhs);
  solve(n, mband, band, b, "imaginary");
  EXPECT_LT(relative_error(b, dense_solve(a, rhs)), 1e-10);
  // Row 1 stayed the pivot row: (2 + 4i) / 2i = 2 - i, exact.
  EXPECT_EQ(band(1, 2), cplx(2.0, -1.0));
}

// a(r, r) x(r) = b(r) with exact quotients: the plain division formula is
// then exact too.
TEST(Cband, DiagonalSystem) {
  const std::vector<cplx> diag = {{2.0, 0.0}, {0.0, 4.0}, {1.0, 1.0}, {-0.5, 0.0}, {3.0, 4.0}, {0.0, -0.25}};
  const std::vector<cplx> quot = {{1.5, -2.0}, {0.25, 8.0}, {-3.0, 0.5}, {7.0, 0.0}, {0.0, -1.0}, {2.0, 2.0}};
  const int mband = 5;
  const int n = 18;
  Dense a = zeros(n);
  std::vector<cplx> rhs(static_cast<std::size_t>(n));
  std::vector<cplx> want(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    const cplx d = diag[static_cast<std::size_t>(r - 1) % diag.size()];
    const cplx q = quot[static_cast<std::size_t>(r - 1) % quot.size()];
    at(a, r, r) = d;
    rhs[static_cast<std::size_t>(r - 1)] = d * q;  // small dyadic numbers: exact
    want[static_cast<std::size_t>(r - 1)] = q;
  }
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(rhs);
  solve(n, mband, band, b, "diagonal");
  for (int r = 1; r <= n; ++r) EXPECT_EQ(b(r), want[static_cast<std::size_t>(r - 1)]) << "row " << r;
}

// The band positions that refer to columns outside the matrix (upper-left and
// lower-right corners) take no part in the solution, whatever they hold.
TEST(Cband, CornerPositionsDoNotMatter) {
  const int n = 40;
  const int mband = 21;
  std::mt19937 gen(8u);
  const Dense a = random_banded(n, mband, gen);
  const std::vector<cplx> rhs = random_vector(n, gen);

  BandMatrix<cplx> clean = to_band(a, mband);
  Array1<cplx> x_clean = to_array(rhs);
  solve(n, mband, clean, x_clean, "clean");

  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (cplx garbage : {cplx(1.0e300, -7.0), cplx(nan, nan), cplx(-3.5, 1.0e-300)}) {
    BandMatrix<cplx> dirty = to_band(a, mband, garbage);
    Array1<cplx> x = to_array(rhs);
    solve(n, mband, dirty, x, "dirty");
    for (int r = 1; r <= n; ++r) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x(r).real()), std::bit_cast<std::uint64_t>(x_clean(r).real()));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x(r).imag()), std::bit_cast<std::uint64_t>(x_clean(r).imag()));
    }
  }
}

TEST(Cband, SmallestAcceptedOrderIsBandWidthPlusOne) {
  const int mband = 15;
  const int n = mband + 1;
  std::mt19937 gen(11u);
  const Dense a = random_banded(n, mband, gen);
  const std::vector<cplx> rhs = random_vector(n, gen);
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(rhs);
  solve(n, mband, band, b, "smallest");
  EXPECT_LT(relative_error(b, dense_solve(a, rhs)), 1e-11);
}

TEST(CbandFailure, OrderNotAboveBandWidth) {
  const int mband = 15;
  for (int n : {mband, 3}) {
    std::mt19937 gen(12u);
    BandMatrix<cplx> band = to_band(random_banded(n, mband, gen), mband);
    Array1<cplx> b = to_array(random_vector(n, gen));
    const BandSolveStatus status = solve_band_system(n, mband, band, b);
    EXPECT_EQ(status.kind, BandSolveStatus::Kind::kOrderNotAboveBandWidth) << n;
    EXPECT_FALSE(status.solved());
  }
}

// An upper-triangular band matrix whose last diagonal entry is zero: steps
// 1..n-1 find their pivots, step n finds zero with no row below.
TEST(CbandFailure, SingularLastPivot) {
  const int n = 20;
  const int mband = 15;
  std::mt19937 gen(13u);
  Dense a = random_banded(n, mband, gen);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c < r; ++c) at(a, r, c) = cplx(0.0, 0.0);
  }
  at(a, n, n) = cplx(0.0, 0.0);
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(random_vector(n, gen));
  const BandSolveStatus status = solve_band_system(n, mband, band, b);
  EXPECT_EQ(status.kind, BandSolveStatus::Kind::kZeroPivot);
  EXPECT_EQ(status.step, 20);
}

// A whole column zero from the diagonal down (and above it): no row can be
// swapped in, and the step number is printed.
TEST(CbandFailure, ZeroColumnReportsItsStep) {
  const int n = 50;
  const int mband = 23;
  std::mt19937 gen(14u);
  Dense a = random_banded(n, mband, gen);
  for (int r = 1; r <= n; ++r) at(a, r, 37) = cplx(0.0, 0.0);
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(random_vector(n, gen));
  const BandSolveStatus status = solve_band_system(n, mband, band, b);
  EXPECT_EQ(status.kind, BandSolveStatus::Kind::kZeroPivot);
  EXPECT_EQ(status.step, 37);
}

// A NaN pivot is not zero: the solver goes on (and the NaN spreads) instead of
// stopping with the zero-pivot message.
TEST(Cband, NaNPivotIsNotZero) {
  const int n = 20;
  const int mband = 7;
  std::mt19937 gen(15u);
  Dense a = random_banded(n, mband, gen);
  at(a, 4, 4) = cplx(std::numeric_limits<double>::quiet_NaN(), 0.0);
  BandMatrix<cplx> band = to_band(a, mband);
  Array1<cplx> b = to_array(random_vector(n, gen));
  solve(n, mband, band, b, "nan");
  EXPECT_TRUE(std::isnan(b(4).real()));
}

}  // namespace
}  // namespace kormal
