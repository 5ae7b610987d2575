#pragma once
// Shift-invert Arnoldi iterations for (lambda^2 M + lambda D + K) x = 0 that
// keep the Krylov basis of the first-order form in two levels: every basis
// vector is [U a; U b] with one orthonormal n x r matrix U shared by both
// halves and short coefficient vectors a, b. The operator's image of [x1; x2]
// is [y1; x1 + sigma y1], so each application adds at most one column to U:
// orthogonalisation and storage cost n per basis vector instead of 2n. Two
// start vectors are extended together (a block of two), which finds both
// copies of the double eigenvalues of a rotor on isotropic supports at rest
// and orthogonalises two vectors per pass over U. The basis grows without
// restarts and the iteration stops as soon as the wanted values converge.

#include <cstddef>
#include <memory>

#include "modal/band_lu.h"
#include "modal/quadratic_problem.h"

namespace kormal::modal {

// A buffer of doubles that keeps its storage when asked for the same size or
// less, and never fills what it hands out: every entry is written before it
// is read (pages never written are never made resident).
class Buffer {
 public:
  double* get(std::size_t size) {
    if (size > size_) {
      data_.reset(new double[size]);
      size_ = size;
    }
    return data_.get();
  }

 private:
  std::unique_ptr<double[]> data_;
  std::size_t size_ = 0;
};

struct SecondOrderStorage {
  Buffer basis;  // U, n x (largest basis + 4)
  Buffer block;  // n x 6: the halves of two basis vectors and their images
};

struct SecondOrderSettings {
  int count = 20;          // eigenvalues wanted (largest |1 / (lambda - sigma)|), conjugates counted separately
  double tolerance = 1e-8; // Ritz estimate over |1 / (lambda - sigma)|
  int max_basis = 0;       // basis vectors at most; 0 for 4 count + 20
};

// `lu` holds the factors of P(sigma); `start` the 2n entries of the first
// start vector (the second is a fixed pseudo-random one). On success fills
// result.pairs with the wanted eigenvalues of Im lambda >= 0 and their
// shapes; no_convergence when the basis reached its largest size first.
// result.operations counts the operator's applications either way.
EigenStatus second_order_arnoldi(const QuadraticProblem& problem, const ShiftedBandLU& lu, double sigma,
                                 const double* start, const SecondOrderSettings& settings,
                                 SecondOrderStorage& storage, EigenResult& result);

}  // namespace kormal::modal
