#pragma once
// The band elimination written out literally, step by step over all band
// columns, through the bounds-checked accessor and with the plain complex
// formulas: the reference against which the solver's own loop order and raw
// storage must not change a single bit.

#include <algorithm>
#include <utility>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"

namespace kormal::testing {

inline cplx mul(cplx x, cplx y) {
  return cplx(x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real());
}
inline cplx quot(cplx x, cplx y) {
  const double den = y.real() * y.real() + y.imag() * y.imag();
  return cplx((x.real() * y.real() + x.imag() * y.imag()) / den,
              (x.imag() * y.real() - x.real() * y.imag()) / den);
}
inline bool zero(cplx x) { return x.real() == 0.0 && x.imag() == 0.0; }

// The elimination step by step over all band columns; false at a zero pivot
// that no row below can replace.
inline bool literal_band_solve(int n, int mband, BandMatrix<cplx>& a, std::vector<cplx>& b) {
  const int m = (mband - 1) / 2;
  auto x = [&](int r) -> cplx& { return b[static_cast<std::size_t>(r - 1)]; };
  for (int k = 1; k <= m; ++k) {
    for (int j = 1; j <= m + k; ++j) a(k, j) = a(k, j + m + 1 - k);
    for (int j = m + k + 1; j <= mband; ++j) a(k, j) = cplx(0.0, 0.0);
  }
  for (int k = 1; k <= n; ++k) {
    const int last = std::min(k + m, n);
    if (zero(a(k, 1))) {
      int p = k + 1;
      while (p <= last && zero(a(p, 1))) ++p;
      if (p > last) return false;
      for (int j = 1; j <= mband; ++j) std::swap(a(k, j), a(p, j));
      std::swap(x(k), x(p));
    }
    for (int j = 2; j <= mband; ++j) a(k, j) = quot(a(k, j), a(k, 1));
    x(k) = quot(x(k), a(k, 1));
    for (int i = k + 1; i <= last; ++i) {
      const cplx f = a(i, 1);
      for (int j = 2; j <= mband; ++j) {
        const cplx p = mul(f, a(k, j));
        a(i, j - 1) = cplx(a(i, j).real() - p.real(), a(i, j).imag() - p.imag());
      }
      a(i, mband) = cplx(0.0, 0.0);
      const cplx p = mul(f, x(k));
      x(i) = cplx(x(i).real() - p.real(), x(i).imag() - p.imag());
    }
  }
  for (int k = n - 1; k >= 1; --k) {
    double sr = 0.0;
    double si = 0.0;
    for (int j = 1; j <= std::min(n - k, mband - 1); ++j) {
      const cplx p = mul(a(k, j + 1), x(k + j));
      sr = sr + p.real();
      si = si + p.imag();
    }
    x(k) = cplx(x(k).real() - sr, x(k).imag() - si);
  }
  return true;
}

}  // namespace kormal::testing
