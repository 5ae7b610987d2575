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

#include "solver/band_solve.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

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

}  // namespace

BandSolveStatus solve_band_system(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b) {
  // The order must exceed the band width.
  if (n <= mband) {
    return {BandSolveStatus::kOrderNotAboveBandWidth, 0};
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
  std::vector<double> swapped(2 * static_cast<std::size_t>(m));

  // Elimination in the profile of the band. As long as no row has been
  // interchanged, row i reaches matrix column i + m and nothing beyond: the
  // band places right of that hold exact zeros, and so does the upper part of
  // a pivot row beyond m places right of its diagonal. With finite factors
  // and a pivot whose modulus squared is finite and non-zero, the complete
  // formulas would only subtract zero products from zeros there, and from
  // the row's own entries beyond the pivot row's reach, which they leave as
  // they are (up to the sign of a zero, which no later product, quotient or
  // comparison can tell). So a step computes band columns 2..m+1 with the
  // formulas and skips the known zeros: about half of the products of the
  // complete step.
  //
  // The rows k..k+m of the current step are held row by row in a small window
  // (row k+m enters at step k, row k leaves as the pivot row), so that a row's
  // band columns lie next to each other, and the shift of a row by one band
  // place is the move of its start by one place: the columns beyond the pivot
  // row's reach are neither touched nor copied. Rows of the first m are left-
  // justified as they enter: row k starts at matrix column 1, which sits in
  // band column m + 2 - k; what lay left of it refers to no column and is
  // dropped. A pivot row goes back to the band storage once, for the back
  // substitution.
  //
  // The first step at which the profile does not hold (a zero pivot to
  // interchange, or a non-finite factor or pivot) puts the window rows back
  // into the band storage and goes on with complete steps over all band
  // columns, exactly as the plain elimination does, so that an infinity or a
  // NaN spreads the same way.
  const int slots = m + 1;
  const std::size_t slot_length = static_cast<std::size_t>(mband + m + 1);
  std::vector<cplx> window(static_cast<std::size_t>(slots) * slot_length);
  std::vector<cplx*> view(static_cast<std::size_t>(slots));  // band column j at view[s][j - 1]
  auto slot = [slots](int row) { return static_cast<std::size_t>((row - 1) % slots); };
  auto enter = [&](int i) {
    cplx* p = window.data() + slot(i) * slot_length;
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    const int shift = i <= m ? m + 1 - i : 0;
    const int width = mband - shift;
    for (int j = 1; j <= width; ++j) p[j - 1] = c[j + shift][ii];
    std::fill(p + width, p + slot_length, cplx(0.0, 0.0));
    view[slot(i)] = p;
  };
  auto leave = [&](int i) {
    const cplx* p = view[slot(i)];
    const std::size_t ii = static_cast<std::size_t>(i - 1);
    for (int j = 1; j <= mband; ++j) c[j][ii] = p[j - 1];
  };

  for (int i = 1; i <= std::min(m + 1, n); ++i) enter(i);
  int k = 1;
  for (; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k
    if (k > 1 && last == k + m) enter(last);
    cplx* pk = view[slot(k)];
    const cplx pivot = pk[0];
    const double den = pivot.real() * pivot.real() + pivot.imag() * pivot.imag();
    bool regular = std::isfinite(pivot.real()) && std::isfinite(pivot.imag()) &&
                   std::isfinite(den) && den != 0.0;
    for (int i = k + 1; i <= last && regular; ++i) {
      const cplx v = view[slot(i)][0];
      f[i - k] = v;
      regular = std::isfinite(v.real()) && std::isfinite(v.imag());
    }
    if (!regular) {
      for (int i = k; i <= last; ++i) leave(i);
      break;
    }

    // Normalise the pivot row within its reach (beyond it: zeros).
    for (int j = 1; j < m + 1; ++j) pk[j] = cdiv(pk[j], pivot);
    x[kk] = cdiv(x[kk], pivot);
    leave(k);

    // A(i, j - 1) := A(i, j) - f A(k, j) for j = 2..m+1: in place, then the
    // row starts one place further on. The product f A(k, j) = (a + ib)(c + id)
    // is formed as (a c + (-b) d) + i(a d + b c): (-b) d is -(b d) exactly, and
    // adding it is subtracting b d, so these are the plain formulas, arranged
    // so that the real and imaginary parts of one entry are computed side by
    // side from the pivot row and its swapped copy (d, c).
    const double* ak = reinterpret_cast<const double*>(pk + 1);
    for (int j = 0; j < m; ++j) {
      swapped[2 * j] = ak[2 * j + 1];
      swapped[2 * j + 1] = ak[2 * j];
    }
    const double* sk = swapped.data();
    const cplx xk = x[kk];
    for (int i = k + 1; i <= last; ++i) {
      cplx* pi = view[slot(i)];
      const cplx fi = f[i - k];
      const double fa = fi.real();
      const double fb = fi.imag();
      const double fnb = -fb;
      double* d = reinterpret_cast<double*>(pi + 1);
      for (int j = 0; j < m; ++j) {
        const double re = fa * ak[2 * j] + fnb * sk[2 * j];
        const double im = fa * ak[2 * j + 1] + fb * sk[2 * j + 1];
        d[2 * j] = d[2 * j] - re;
        d[2 * j + 1] = d[2 * j + 1] - im;
      }
      view[slot(i)] = pi + 1;
      const cplx p = cmul(fi, xk);
      const std::size_t ii = static_cast<std::size_t>(i - 1);
      x[ii] = cplx(x[ii].real() - p.real(), x[ii].imag() - p.imag());
    }
  }
  const int first_complete = k;  // rows from here on reach all band columns

  for (; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k

    if (is_zero(c[1][kk])) {
      // The first row below with a non-zero entry in column k, not the largest.
      int p = k + 1;
      while (p <= last && is_zero(c[1][p - 1])) ++p;
      if (p > last) {
        return {BandSolveStatus::kZeroPivot, k};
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
  auto finite = [](cplx v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); };
  if (!finite(x[rows - 1])) bad = n;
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
    if (!finite(x[kk])) bad = k;
  }
  return {};
}

}  // namespace kormal
