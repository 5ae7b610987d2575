// Elimination in the profile of the band.
//
// As long as no row has been interchanged, row i reaches matrix column i + m
// and nothing beyond: the band places right of that hold exact zeros, and so
// does the upper part of a pivot row beyond m places right of its diagonal.
// With finite factors and a pivot whose modulus squared is finite and
// non-zero, the complete formulas would only subtract zero products from zeros
// there, and from the row's own entries beyond the pivot row's reach, which
// they leave as they are (up to the sign of a zero, which no later product,
// quotient or comparison can tell). So a step computes band columns 2..m+1
// with the formulas and skips the known zeros: about half of the products of
// the complete step.
//
// The rows k..k+m of the current step are held row by row in a small window
// (row k+m enters at step k, row k leaves as the pivot row), so that a row's
// band columns lie next to each other, and the shift of a row by one band
// place is the move of its start by one place: the columns beyond the pivot
// row's reach are neither touched nor copied. Rows of the first m are left-
// justified as they enter: row k starts at matrix column 1, which sits in
// band column m + 2 - k; what lay left of it refers to no column and is
// dropped.

#include "solver/profile_elimination.h"

#include <algorithm>
#include <cstddef>

#include "solver/complex_arithmetic.h"

namespace kormal {

int eliminate_in_profile(int n, int mband, ProfileRows& rows, cplx* x, ProfileWindow& w) {
  const int m = (mband - 1) / 2;
  const int slots = m + 1;
  const std::size_t slot_length = static_cast<std::size_t>(mband + m + 1);
  w.slots.resize(static_cast<std::size_t>(slots) * slot_length);
  w.view.assign(static_cast<std::size_t>(slots), nullptr);
  w.staging.resize(static_cast<std::size_t>(mband));
  w.factor.resize(static_cast<std::size_t>(m) + 1);
  w.swapped.resize(2 * static_cast<std::size_t>(m));
  cplx* f = w.factor.data();
  cplx** view = w.view.data();  // band column j of a row at view[s][j - 1]

  // Row i of step k (k <= i <= k + m) lies in slot (base + i - k) mod slots,
  // base being the slot of row k; the modulus is a compare, not a division.
  int base = 0;
  auto slot = [&base, slots](int i, int k) {
    const int s = base + (i - k);
    return static_cast<std::size_t>(s < slots ? s : s - slots);
  };
  auto enter = [&](int i, int k) {
    cplx* p = w.slots.data() + slot(i, k) * slot_length;
    const int shift = i <= m ? m + 1 - i : 0;
    const int width = mband - shift;
    if (shift == 0) {
      rows.enter(i, p);
    } else {
      rows.enter(i, w.staging.data());
      std::copy(w.staging.begin() + shift, w.staging.end(), p);
    }
    std::fill(p + width, p + slot_length, cplx(0.0, 0.0));
    view[slot(i, k)] = p;
  };

  for (int i = 1; i <= std::min(m + 1, n); ++i) enter(i, 1);
  for (int k = 1; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k
    if (k > 1) base = base + 1 < slots ? base + 1 : 0;
    if (k > 1 && last == k + m) enter(last, k);
    cplx* pk = view[slot(k, k)];
    const cplx pivot = pk[0];
    const double den = pivot.real() * pivot.real() + pivot.imag() * pivot.imag();
    bool regular = is_finite(pivot) && std::isfinite(den) && den != 0.0;
    for (int i = k + 1; i <= last && regular; ++i) {
      const cplx v = view[slot(i, k)][0];
      f[i - k] = v;
      regular = is_finite(v);
    }
    if (!regular) {
      for (int i = k; i <= last; ++i) rows.leave(i, view[slot(i, k)]);
      return k;
    }

    // Normalise the pivot row within its reach (beyond it: zeros).
    for (int j = 1; j < m + 1; ++j) pk[j] = cdiv(pk[j], pivot);
    x[kk] = cdiv(x[kk], pivot);
    rows.leave(k, pk);

    // A(i, j - 1) := A(i, j) - f A(k, j) for j = 2..m+1: in place, then the
    // row starts one place further on. The product f A(k, j) = (a + ib)(c + id)
    // is formed as (a c + (-b) d) + i(a d + b c): (-b) d is -(b d) exactly, and
    // adding it is subtracting b d, so these are the plain formulas, arranged
    // so that the real and imaginary parts of one entry are computed side by
    // side from the pivot row and its swapped copy (d, c).
    const double* ak = reinterpret_cast<const double*>(pk + 1);
    double* sw = w.swapped.data();
    for (int j = 0; j < m; ++j) {
      sw[2 * j] = ak[2 * j + 1];
      sw[2 * j + 1] = ak[2 * j];
    }
    const double* sk = sw;
    const cplx xk = x[kk];
    for (int i = k + 1; i <= last; ++i) {
      cplx* pi = view[slot(i, k)];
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
      view[slot(i, k)] = pi + 1;
      const cplx p = cmul(fi, xk);
      const std::size_t ii = static_cast<std::size_t>(i - 1);
      x[ii] = cplx(x[ii].real() - p.real(), x[ii].imag() - p.imag());
    }
  }
  return n + 1;
}

}  // namespace kormal
