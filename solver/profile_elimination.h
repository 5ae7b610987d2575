#pragma once
// Gaussian elimination of a complex band matrix within the profile of its
// band, for as long as every step is regular. Rows come in one at a time and
// pivot rows go out as soon as they are normalised, so the caller decides
// where the matrix lives: whole in band storage, or produced row by row with
// only the pivot rows kept.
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
// Each row is eliminated where the caller holds it (row k+m enters at step k,
// row k leaves as the pivot row), its band columns next to each other: the
// shift of a row by one band place is the move of its start by one place.
// Rows of the first m are left-justified the same way as they enter: row i
// starts at matrix column 1, which sits in band column m + 2 - i; what lies
// left of it refers to no column and is never read. A regular step reads and
// writes only band columns 2..m+1 of each row as it stands, and a row shifted
// s places reaches no further than band column 2m + 1 - s of its own, so
// every entry touched lies within the mband values the row entered with: the
// zeros that band storage holds beyond them are needed only where rows leave
// as they stand, and are put there then.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <vector>

#include "base/arrays.h"
#include "solver/complex_arithmetic.h"

namespace kormal {

// The way rows enter the elimination and leave it. Band columns are counted
// from 1 as in band storage (n rows, mband = 2 m + 1 band columns).
template <class R>
concept ProfileRows = requires(R rows, int i, cplx pivot, const cplx* row) {
  // Band columns 1..mband of row i as band storage holds them (the diagonal
  // in band column m + 1), where the elimination works on them until the row
  // leaves. Rows enter in increasing order, each once; rows i - m - 1 and
  // before have left when row i enters.
  { rows.enter(i) } -> std::same_as<cplx*>;
  // Where band columns 2..m+1 of pivot row i go, normalised (the m values
  // next to each other); the elimination reads them there while it uses the
  // pivot row.
  { rows.pivot_row(i) } -> std::same_as<cplx*>;
  // Pivot row i has been written there; `pivot` is its band column 1, not
  // divided. Beyond band column m + 1 the row holds zeros.
  rows.pivot_left(i, pivot);
  // At an irregular step, row i as it stands: row[j - 1] is band column j for
  // j = 1..mband, and band column 1 refers to matrix column i.
  rows.leave(i, row);
};

// Storage of an elimination, kept between solves.
struct ProfileWindow {
  std::vector<cplx*> view;      // band column 1 of each held row
  std::vector<const cplx*> end;  // one past the values each held row entered with
  std::vector<cplx> factor;     // the factors of one step
  std::vector<double> swapped;  // the pivot row with real and imaginary parts swapped
  std::vector<cplx> standing;   // a row leaving at an irregular step, as band storage holds it
};

// Eliminates steps k = 1, 2, ... of the n x n system (n > mband) while each
// step is regular: no row interchange is needed, and the pivot, its modulus
// squared and every factor are finite, the modulus squared not zero. x(1..n)
// is reduced on the way. Returns the first step that is not regular, after
// rows k..min(k + m, n) have left as they stand; n + 1 when every step was
// regular. The results are those of the complete elimination, bit for bit.
template <ProfileRows Rows>
int eliminate_in_profile(int n, int mband, Rows& rows, cplx* x, ProfileWindow& w) {
  const int m = (mband - 1) / 2;
  const int slots = m + 1;
  w.view.assign(static_cast<std::size_t>(slots), nullptr);
  w.end.assign(static_cast<std::size_t>(slots), nullptr);
  w.factor.resize(static_cast<std::size_t>(m) + 1);
  w.swapped.resize(2 * static_cast<std::size_t>(m));
  w.standing.resize(static_cast<std::size_t>(mband));
  cplx* f = w.factor.data();
  cplx** view = w.view.data();  // band column j of a held row at view[s][j - 1]
  const cplx** end = w.end.data();

  // Row i of step k (k <= i <= k + m) is held in slot (base + i - k) mod slots,
  // base being the slot of row k; the modulus is a compare, not a division.
  int base = 0;
  auto slot = [&base, slots](int i, int k) {
    const int s = base + (i - k);
    return static_cast<std::size_t>(s < slots ? s : s - slots);
  };
  auto enter = [&](int i, int k) {
    cplx* p = rows.enter(i);
    const int shift = i <= m ? m + 1 - i : 0;
    view[slot(i, k)] = p + shift;
    end[slot(i, k)] = p + mband;
  };

  for (int i = 1; i <= std::min(m + 1, n); ++i) enter(i, 1);
  for (int k = 1; k <= n; ++k) {
    const std::size_t kk = static_cast<std::size_t>(k - 1);  // row k, from 0
    const int last = std::min(k + m, n);                      // last row reaching column k
    if (k > 1) base = base + 1 < slots ? base + 1 : 0;
    if (k > 1 && last == k + m) enter(last, k);
    const cplx* pk = view[slot(k, k)];
    const cplx pivot = pk[0];
    const double den = pivot.real() * pivot.real() + pivot.imag() * pivot.imag();
    bool regular = is_finite(pivot) && std::isfinite(den) && den != 0.0;
    for (int i = k + 1; i <= last && regular; ++i) {
      const cplx v = view[slot(i, k)][0];
      f[i - k] = v;
      regular = is_finite(v);
    }
    if (!regular) {
      // The values a row still holds, then the zeros band storage holds
      // where the shifts have moved its end.
      for (int i = k; i <= last; ++i) {
        const std::size_t s = slot(i, k);
        const cplx* from = view[s];
        std::copy(from, end[s], w.standing.begin());
        std::fill(w.standing.begin() + (end[s] - view[s]), w.standing.end(), cplx(0.0, 0.0));
        rows.leave(i, w.standing.data());
      }
      return k;
    }

    // Normalise the pivot row within its reach (beyond it: zeros).
    cplx* u = rows.pivot_row(k);
    for (int j = 1; j < m + 1; ++j) u[j - 1] = cdiv(pk[j], pivot);
    x[kk] = cdiv(x[kk], pivot);
    rows.pivot_left(k, pivot);

    // A(i, j - 1) := A(i, j) - f A(k, j) for j = 2..m+1: in place, then the
    // row starts one place further on. The product f A(k, j) = (a + ib)(c + id)
    // is formed as (a c + (-b) d) + i(a d + b c): (-b) d is -(b d) exactly, and
    // adding it is subtracting b d, so these are the plain formulas, arranged
    // so that the real and imaginary parts of one entry are computed side by
    // side from the pivot row and its swapped copy (d, c).
    const double* ak = reinterpret_cast<const double*>(u);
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
