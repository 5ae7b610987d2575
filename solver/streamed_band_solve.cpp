#include "solver/streamed_band_solve.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "solver/complex_arithmetic.h"

namespace kormal {
namespace {

// Rows from the source; band columns 2..m+1 of each pivot row into the factor.
class UpperFactorRows : public ProfileRows {
 public:
  UpperFactorRows(BandRowSource& source, cplx* upper, int m) : source_(source), upper_(upper), m_(m) {}
  void enter(int i, cplx* row) override { source_.band_row(i, row); }
  void leave(int i, const cplx* row) override {
    std::copy(row + 1, row + 1 + m_, upper_ + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_));
  }

 private:
  BandRowSource& source_;
  cplx* upper_;
  int m_;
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
  UpperFactorRows rows(source, upper, m);
  const int stop = eliminate_in_profile(n, mband, rows, b.data(), storage.window);
  storage.upper.wait_for_pages();
  if (stop <= n) return StreamedSolve::kNeedsCompleteSteps;
  back_substitute(n, mband, upper, b.data());
  return StreamedSolve::kSolved;
}

}  // namespace kormal
