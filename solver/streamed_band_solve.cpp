#include "solver/streamed_band_solve.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "solver/complex_arithmetic.h"

namespace kormal {
namespace {

// Rows from the source, eliminated where the source formed them or else in
// a ring of m + 1 rows; band columns 2..m+1 of each pivot row straight into
// the factor.
class UpperFactorRows {
 public:
  UpperFactorRows(BandRowSource& source, cplx* upper, int mband, cplx* ring)
      : source_(source), upper_(upper), mband_(mband), m_((mband - 1) / 2), ring_(ring) {}
  cplx* enter(int i) {
    // Row i takes the ring's place of row i - m - 1, which has left.
    cplx* row = ring_ + static_cast<std::size_t>(next_) * static_cast<std::size_t>(mband_);
    next_ = next_ < m_ ? next_ + 1 : 0;
    if (cplx* formed = source_.formed_row(i)) return formed;
    source_.band_row(i, row);
    return row;
  }
  cplx* pivot_row(int k) { return upper_ + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(m_); }
  void pivot_left(int, cplx) {}
  void leave(int, const cplx*) {}

 private:
  BandRowSource& source_;
  cplx* upper_;
  int mband_;
  int m_;
  cplx* ring_;
  int next_ = 0;
};

// b(k) := b(k) - sum of A(k, j + 1) b(k + j), j = 1..min(n - k, mband - 1), with
// A(k, j + 1) from the factor for j <= m and zero beyond: a pivot row of the
// profile holds zeros there. Their products leave the sum as it is (it starts
// at +0 and never becomes -0), unless the solution component they multiply is
// an infinity or a NaN; from the first such component on, the zeros are
// multiplied as the complete sum multiplies them.
void back_substitute(int n, int mband, const cplx* upper, cplx* x) {
  const int m = (mband - 1) / 2;
  int bad = n + 1;  // the first row above which no non-finite component has been met
  if (!is_finite(x[n - 1])) bad = n;
  const cplx zero(0.0, 0.0);
  for (int k = n - 1; k >= 1; --k) {
    const int full = std::min(n - k, mband - 1);
    const int reach = std::min(n - k, m);
    const int count = bad > k + full ? reach : full;
    const std::size_t kk = static_cast<std::size_t>(k - 1);
    const cplx* u = upper + kk * static_cast<std::size_t>(m);
    double sr = 0.0;
    double si = 0.0;
    for (int j = 1; j <= count; ++j) {
      const cplx p = cmul(j <= reach ? u[j - 1] : zero, x[kk + static_cast<std::size_t>(j)]);
      sr = sr + p.real();
      si = si + p.imag();
    }
    x[kk] = cplx(x[kk].real() - sr, x[kk].imag() - si);
    if (!is_finite(x[kk])) bad = k;
  }
}

}  // namespace

StreamedSolve solve_band_rows(int n, int mband, BandRowSource& source, Array1<cplx>& b,
                              StreamedSolveStorage& storage) {
  if (n <= mband) return StreamedSolve::kNeedsCompleteSteps;
  assert(b.size() >= n);
  const int m = (mband - 1) / 2;
  const std::size_t factor = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
  storage.upper.reserve(factor);
  storage.upper.page_in_ahead(factor);
  cplx* upper = storage.upper.data();
  storage.rows.resize(static_cast<std::size_t>(m + 1) * static_cast<std::size_t>(mband));
  UpperFactorRows rows(source, upper, mband, storage.rows.data());
  const int stop = eliminate_in_profile(n, mband, rows, b.data(), storage.window);
  storage.upper.wait_for_pages();
  if (stop <= n) return StreamedSolve::kNeedsCompleteSteps;
  back_substitute(n, mband, upper, b.data());
  return StreamedSolve::kSolved;
}

}  // namespace kormal
