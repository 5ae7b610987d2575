// Complex band solver.
//
// Gaussian elimination directly in band storage (n rows x mband band columns,
// column-major, diagonal in band column m + 1 on entry). The first m rows are
// left-justified so that at step k every row k..k+m begins at matrix column k
// in band column 1; eliminating a row shifts it one place left, which keeps
// that true for the next step. Rows are interchanged only at an exactly zero
// pivot, so a regular dynamic stiffness matrix is eliminated in its own order.
//
// The elimination runs in the profile of the band (profile_elimination.h) up
// to the first step that needs the complete formulas; from there on every
// step works over all band columns, exactly as the plain elimination does, so
// that an interchanged row or an infinity or a NaN spreads the same way.

#include "solver/band_solve.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "solver/complex_arithmetic.h"
#include "solver/profile_elimination.h"

namespace kormal {

namespace {

// Rows taken from the band storage into a window of m + 1 rows, and put back
// there as they leave.
class BandStorageRows {
 public:
  BandStorageRows(cplx* const* columns, int mband)
      : c_(columns),
        mband_(mband),
        m_((mband - 1) / 2),
        held_(static_cast<std::size_t>(m_ + 1) * static_cast<std::size_t>(mband)),
        pivot_row_(static_cast<std::size_t>(m_)) {}
  cplx* enter(int i) {
    // Row i takes the place of row i - m - 1, which has left.
    cplx* row = held_.data() + static_cast<std::size_t>((i - 1) % (m_ + 1)) * static_cast<std::size_t>(mband_);
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= mband_; ++j) row[j - 1] = c_[j][ii];
    return row;
  }
  cplx* pivot_row(int) { return pivot_row_.data(); }
  void pivot_left(int i, cplx pivot) {
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    c_[1][ii] = pivot;
    for (int j = 2; j <= m_ + 1; ++j) c_[j][ii] = pivot_row_[static_cast<std::size_t>(j - 2)];
    for (int j = m_ + 2; j <= mband_; ++j) c_[j][ii] = cplx(0.0, 0.0);
  }
  void leave(int i, const cplx* row) {
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= mband_; ++j) c_[j][ii] = row[j - 1];
  }

 private:
  cplx* const* c_;  // band column j at c_[j]
  int mband_;
  int m_;
  std::vector<cplx> held_;
  std::vector<cplx> pivot_row_;
};

}  // namespace

BandSolveStatus solve_band_system(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b) {
  // The order must exceed the band width.
  if (n <= mband) {
    return {BandSolveStatus::Kind::kOrderNotAboveBandWidth, 0};
  }
  assert(a.rows() == n && a.mband() == mband && b.size() >= n);
  const int m = (mband - 1) / 2;

  // Raw column-major access: A(r, j) is c[j][r - 1], x(r) is x[r - 1].
  const std::size_t rows = static_cast<std::size_t>(n);
  std::vector<cplx*> col(static_cast<std::size_t>(mband) + 1, nullptr);
  for (int j = 1; j <= mband; ++j) {
    col[static_cast<std::size_t>(j)] = a.data() + static_cast<std::size_t>(j - 1) * rows;
  }
  cplx* const* c = col.data();
  cplx* x = b.data();

  std::vector<cplx> factor(static_cast<std::size_t>(m) + 1);
  cplx* f = factor.data();

  BandStorageRows band_rows(c, mband);
  ProfileWindow window;
  int k = eliminate_in_profile(n, mband, band_rows, x, window);
  const int first_complete = k;  // rows from here on reach all band columns

  for (; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k

    if (is_zero(c[1][kk])) {
      // The first row below with a non-zero entry in column k, not the largest.
      int p = k + 1;
      while (p <= last && is_zero(c[1][p - 1])) ++p;
      if (p > last) {
        return {BandSolveStatus::Kind::kZeroPivot, k};
      }
      const std::size_t pp = static_cast<std::size_t>(p - 1);
      for (int j = 1; j <= mband; ++j) std::swap(c[j][kk], c[j][pp]);
      std::swap(x[kk], x[pp]);
    }

    // Normalise the pivot row; the pivot itself is not read again.
    const cplx pivot = c[1][kk];
    for (int j = 2; j <= mband; ++j) c[j][kk] = cdiv(c[j][kk], pivot);
    x[kk] = cdiv(x[kk], pivot);

    // Eliminate column k from rows k+1..last and shift each of them one place
    // left, over all band columns.
    const int below = last - k;
    for (int t = 0; t < below; ++t) f[t] = c[1][kk + 1 + static_cast<std::size_t>(t)];
    for (int j = 2; j <= mband; ++j) {
      const cplx akj = c[j][kk];
      const cplx* src = c[j] + kk + 1;
      cplx* dst = c[j - 1] + kk + 1;
      for (int t = 0; t < below; ++t) {
        const cplx p = cmul(f[t], akj);
        dst[t] = cplx(src[t].real() - p.real(), src[t].imag() - p.imag());
      }
    }
    cplx* lastcol = c[mband] + kk + 1;
    cplx* xb = x + kk + 1;
    const cplx xk = x[kk];
    for (int t = 0; t < below; ++t) {
      lastcol[t] = cplx(0.0, 0.0);
      const cplx p = cmul(f[t], xk);
      xb[t] = cplx(xb[t].real() - p.real(), xb[t].imag() - p.imag());
    }
  }

  // Back substitution. After interchanges a pivot row may reach mband - 1
  // places right of the diagonal, so the sum runs over all of them. A row
  // eliminated in the profile holds zeros beyond m places: their products are
  // zeros that leave the sum as it is (the sum starts at +0 and never becomes
  // -0), unless the solution component they multiply is an infinity or a NaN.
  // `bad` is the first row above which no such component has been met yet.
  int bad = n + 1;
  if (!is_finite(x[rows - 1])) bad = n;
  for (int k = n - 1; k >= 1; --k) {
    const int full = std::min(n - k, mband - 1);
    const int reach = (k < first_complete && bad > k + full) ? std::min(n - k, m) : full;
    double sr = 0.0;
    double si = 0.0;
    const std::size_t kk = static_cast<std::size_t>(k - 1);
    for (int j = 1; j <= reach; ++j) {
      const cplx p = cmul(c[j + 1][kk], x[kk + static_cast<std::size_t>(j)]);
      sr = sr + p.real();
      si = si + p.imag();
    }
    x[kk] = cplx(x[kk].real() - sr, x[kk].imag() - si);
    if (!is_finite(x[kk])) bad = k;
  }
  return {};
}

}  // namespace kormal
