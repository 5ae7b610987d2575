#pragma once
// LU factors with partial pivoting of the real band matrix
// P(sigma) = sigma^2 M + sigma D + K (LAPACK dgbtrf): storage n (3m + 1), time
// proportional to n m^2, robust for any shift at which P is regular.

#include <cstddef>
#include <memory>
#include <vector>

#include "modal/quadratic_problem.h"

namespace kormal::modal {

class ShiftedBandLU {
 public:
  // False when P(sigma) is exactly singular.
  bool factor(const QuadraticProblem& p, double sigma);
  // Overwrites b (n entries) with P(sigma)^-1 b.
  void solve(double* b) const;
  // Bytes held by the factors.
  double bytes() const;

 private:
  int n_ = 0;
  int m_ = 0;
  // Handed out unfilled (every entry the factorisation reads is written
  // first), kept from one factorisation to the next of the same size or less.
  std::unique_ptr<double[]> ab_;
  std::size_t ab_size_ = 0;
  std::vector<int> ipiv_;
};

}  // namespace kormal::modal
