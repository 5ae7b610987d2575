#include "modal/band_lu.h"

#include <algorithm>
#include <cstddef>

#include "modal/lapack.h"

namespace kormal::modal {

bool ShiftedBandLU::factor(const QuadraticProblem& p, double sigma) {
  n_ = p.size();
  m_ = p.stiffness.m;
  // LAPACK band layout with room for the fill-in of the pivoting: m further
  // rows above the m super-diagonals; A(i, j) at row 2m + i - j of column j.
  const int ldab = 3 * m_ + 1;
  // The m rows of fill-in need no values: the factorisation sets them. The
  // storage of the previous factors is reused.
  const std::size_t size = static_cast<std::size_t>(ldab) * static_cast<std::size_t>(n_);
  if (size > ab_size_) {
    ab_.reset(new double[size]);
    ab_size_ = size;
  }
  ipiv_.resize(static_cast<std::size_t>(n_));
  const double s2 = sigma * sigma;
  for (int j = 0; j < n_; ++j) {
    for (int i = std::max(0, j - m_); i <= std::min(n_ - 1, j + m_); ++i) {
      const std::size_t o = p.stiffness.offset(i, j);
      ab_[static_cast<std::size_t>(2 * m_ + i - j) +
          static_cast<std::size_t>(j) * static_cast<std::size_t>(ldab)] =
          s2 * p.mass.a[o] + sigma * p.damping.a[o] + p.stiffness.a[o];
    }
  }
  int info = 0;
  dgbtrf_(&n_, &n_, &m_, &m_, ab_.get(), &ldab, ipiv_.data(), &info);
  return info == 0;
}

void ShiftedBandLU::solve(double* b) const {
  const int ldab = 3 * m_ + 1;
  const int one = 1;
  int info = 0;
  dgbtrs_("N", &n_, &m_, &m_, &one, ab_.get(), &ldab, ipiv_.data(), b, &n_, &info);
}

double ShiftedBandLU::bytes() const {
  return static_cast<double>(ab_size_) * sizeof(double) +
         static_cast<double>(ipiv_.size()) * sizeof(int);
}

}  // namespace kormal::modal
