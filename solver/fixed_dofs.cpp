// Removal of the fixed degrees of freedom from the band matrices and the load
// vector, and re-insertion of zeros at the fixed places of the solution.
//
// Deleting the fixed rows and columns one after the other, each time shifting
// the rows below up by one, costs ndof * mband per fixed degree of freedom; a
// model with thousands of seal ground nodes would make that quadratic. Here the
// reduced matrix is built in one compaction pass: every entry of the reduced
// matrix is one entry of the original matrix (or zero), so it is copied once,
// straight to its final place.

#include "solver/fixed_dofs.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace kormal {

void free_numbers(int ndof, int nfix, const Array1<int>& nok, LargeVector<int>& free) {
  assert(nfix >= 0 && nfix <= ndof && nfix <= nok.size());
  free.clear();
  free.reserve(static_cast<std::size_t>(ndof - nfix));
  int p = 1;  // next entry of nok not yet passed
  for (int dof = 1; dof <= ndof; ++dof) {
    if (p <= nfix && nok(p) == dof) {
      ++p;
    } else {
      free.push_back(dof);
    }
  }
  // The list must be strictly ascending and within 1..ndof: every entry has
  // then been met exactly once.
  assert(p == nfix + 1);
  assert(static_cast<int>(free.size()) == ndof - nfix);
}

// The reduced entry in row r', band column j, refers to reduced column
// c' = r' + j - m - 1. With R and C the global numbers of r' and c', it is the
// original entry (R, C), held at band column C - R + m + 1 of row R, when
// 1 <= c' <= nfree and |C - R| <= m; otherwise it is zero (a column outside the
// reduced matrix, or two degrees of freedom that were too far apart to be
// coupled in the original band).
//
// In place, band column by band column: an entry right of the diagonal moves
// to the same or a smaller band column (fixed degrees of freedom between R and
// C bring the two closer), an entry left of it to the same or a larger one, and
// always to the same or a smaller row. Filling the destination columns
// m+1, m+2, ..., mband and then m, m-1, ..., 1, each from the top row down,
// therefore reads every source before it is overwritten. Each column is a
// contiguous run of memory, read and written nearly in sequence.
void remove_fixed_dofs(BandMatrix<double>& b, int ndof, int nfix, const Array1<int>& nok) {
  if (nfix <= 0) {
    return;
  }
  const int mband = b.mband();
  const int m = b.half_width();
  assert(b.rows() == ndof);
  const int nfree = ndof - nfix;
  LargeVector<int> free;
  free_numbers(ndof, nfix, nok, free);
  const int* g = free.data();  // g[c' - 1] = global number of reduced c'
  double* base = b.data();
  const std::size_t rows = static_cast<std::size_t>(ndof);
  auto column = [&](int j) { return base + static_cast<std::size_t>(j - 1) * rows; };

  auto fill_column = [&](int jn) {
    const int d = jn - m - 1;  // c' - r'
    double* dst = column(jn);
    // Reduced rows whose column c' = r' + d lies within 1..nfree.
    const int first = d < 0 ? 1 - d : 1;
    const int last = d > 0 ? nfree - d : nfree;
    for (int r = 1; r < first && r <= nfree; ++r) {
      dst[r - 1] = 0.0;
    }
    for (int r = first; r <= last; ++r) {
      const int row = g[r - 1];
      const int off = g[r - 1 + d] - row;  // C - R
      if (off > m || off < -m) {
        dst[r - 1] = 0.0;
      } else {
        dst[r - 1] = column(off + m + 1)[row - 1];
      }
    }
    for (int r = std::max(first, last + 1); r <= nfree; ++r) {
      dst[r - 1] = 0.0;
    }
    for (int r = nfree + 1; r <= ndof; ++r) {
      dst[r - 1] = 0.0;
    }
  };

  for (int jn = m + 1; jn <= mband; ++jn) {
    fill_column(jn);
  }
  for (int jn = m; jn >= 1; --jn) {
    fill_column(jn);
  }
}

// One pass: the free entries move down to their reduced places in order.
void remove_fixed_entries(Array1<cplx>& v, int ndof, int nfix, const Array1<int>& nok) {
  if (nfix <= 0) {
    return;
  }
  assert(nfix <= ndof && nfix <= nok.size() && v.size() >= ndof);
  cplx* x = v.data();
  int p = 1;  // next fixed number to skip
  int w = 0;  // entries kept so far
  for (int dof = 1; dof <= ndof; ++dof) {
    if (p <= nfix && nok(p) == dof) {
      ++p;
    } else {
      x[w++] = x[dof - 1];
    }
  }
  assert(p == nfix + 1 && w == ndof - nfix);
  for (int j = w; j < ndof; ++j) {
    x[j] = cplx(0.0, 0.0);
  }
}

// The entry of free degree of freedom g moves to its reduced place g - (the
// fixed ones below g), those of fixed ones go; every other entry is zero
// before and after.
void remove_fixed_entries_of(Array1<cplx>& v, const std::vector<int>& nonzero, int nfix, const Array1<int>& nok) {
  if (nfix <= 0) {
    return;
  }
  assert(nfix <= nok.size() && std::is_sorted(nonzero.begin(), nonzero.end()));
  std::vector<cplx> values;
  values.reserve(nonzero.size());
  for (const int g : nonzero) {
    values.push_back(v(g));
    v(g) = cplx(0.0, 0.0);
  }
  const int* const first = nok.data();
  const int* const last = first + nfix;
  for (std::size_t i = 0; i < nonzero.size(); ++i) {
    const int g = nonzero[i];
    const int* const at = std::lower_bound(first, last, g);
    if (at != last && *at == g) {
      continue;
    }
    v(g - static_cast<int>(at - first)) = values[i];
  }
}

// One pass from the last global number down: each free entry moves up to its
// global place (never below its reduced place, so nothing is overwritten
// before it is read) and every fixed place receives a zero.
void restore_fixed_dofs(Array1<cplx>& v, int ndof, int nfix, const Array1<int>& nok) {
  if (nfix <= 0) {
    return;
  }
  assert(nfix <= ndof && nfix <= nok.size() && v.size() >= ndof);
  cplx* x = v.data();
  int p = nfix;           // largest fixed number not yet passed
  int s = ndof - nfix;    // next reduced entry to place (1-based)
  for (int dof = ndof; dof >= 1; --dof) {
    if (p >= 1 && nok(p) == dof) {
      x[dof - 1] = cplx(0.0, 0.0);
      --p;
    } else {
      x[dof - 1] = x[s - 1];
      --s;
    }
  }
  assert(p == 0 && s == 0);
}

}  // namespace kormal
