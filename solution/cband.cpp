// Complex band solver.
//
// Gaussian elimination directly in band storage (n rows x mband band columns,
// column-major, diagonal in band column m + 1 on entry). The first m rows are
// left-justified so that at step k every row k..k+m begins at matrix column k
// in band column 1; eliminating a row shifts it one place left, which keeps
// that true for the next step. Rows are interchanged only at an exactly zero
// pivot, so a regular dynamic stiffness matrix is eliminated in its own order.
//
// The complex products and quotients are written out as plain formulas: the
// library division scales its operands against overflow and both library
// operators treat infinities and NaNs specially, which can change the last bit
// of a result, and the reports are compared digit by digit.

#include "solution/cband.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "driver/errors.h"
#include "driver/layout.h"

namespace kormal {

namespace {

// (a + ib)(c + id) = (ac - bd) + i(ad + bc)
inline cplx cmul(cplx x, cplx y) {
  const double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
  return cplx(a * c - b * d, a * d + b * c);
}

// (a + ib)/(c + id) = ((ac + bd) + i(bc - ad)) / (c^2 + d^2), no scaling.
inline cplx cdiv(cplx x, cplx y) {
  const double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
  const double den = c * c + d * d;
  return cplx((a * c + b * d) / den, (b * c - a * d) / den);
}

// Exactly zero: both parts compare equal to 0.0 (a NaN never does).
inline bool is_zero(cplx x) { return x.real() == 0.0 && x.imag() == 0.0; }

[[noreturn]] void too_small(const SolverUnits& units) {
  static const Layout layout("/,5X,' N<=MBAND - PROC. CBAND ',/");
  units.log.write(layout, {});
  units.log.close();
  throw SolverFailure("N<=MBAND - PROC. CBAND");
}

[[noreturn]] void zero_pivot(const SolverUnits& units, int k) {
  static const Layout layout("/,5X,' ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=',I8");
  units.console.write(layout, {k});
  units.console.flush();
  units.log.write(layout, {k});
  units.log.close();
  throw SolverFailure("ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=" + std::to_string(k));
}

}  // namespace

void cband(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b, const SolverUnits& units) {
  // The order must exceed the band width.
  if (n <= mband) {
    too_small(units);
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

  // Left-justify rows 1..m: row k starts at matrix column 1, which sits in band
  // column m + 2 - k; what lay left of it refers to no column and is dropped.
  for (int k = 1; k <= m; ++k) {
    const int shift = m + 1 - k;
    for (int j = 1; j <= m + k; ++j) c[j][k - 1] = c[j + shift][k - 1];
    for (int j = m + k + 1; j <= mband; ++j) c[j][k - 1] = cplx(0.0, 0.0);
  }

  std::vector<cplx> factor(static_cast<std::size_t>(m));

  for (int k = 1; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k

    if (is_zero(c[1][kk])) {
      // The first row below with a non-zero entry in column k, not the largest.
      int p = k + 1;
      while (p <= last && is_zero(c[1][p - 1])) ++p;
      if (p > last) {
        zero_pivot(units, k);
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
    // left. Band column by band column, so that the rows of one column are
    // contiguous; the factors are saved first because band column 1 is
    // overwritten by the shift of band column 2. Rows k+1..last are at
    // offsets 0..below-1 from row k+1.
    const int below = last - k;
    cplx* f = factor.data();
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
  // places right of the diagonal, so the sum runs over all of them.
  for (int k = n - 1; k >= 1; --k) {
    const int reach = std::min(n - k, mband - 1);
    double sr = 0.0;
    double si = 0.0;
    const std::size_t kk = static_cast<std::size_t>(k - 1);
    for (int j = 1; j <= reach; ++j) {
      const cplx p = cmul(c[j + 1][kk], x[kk + static_cast<std::size_t>(j)]);
      sr = sr + p.real();
      si = si + p.imag();
    }
    x[kk] = cplx(x[kk].real() - sr, x[kk].imag() - si);
  }
}

}  // namespace kormal
