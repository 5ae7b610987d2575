#pragma once
// The eigenvalues of a speed refined from those of a neighbouring speed of the
// same rotor, without a new Arnoldi iteration: the quadratic problem
// (lambda^2 M + lambda D + K) x = 0 is projected onto the previous speed's
// eigenvectors and a few vectors of shift-invert iterations from a fixed
// start, the small projected problem is solved densely, and each Ritz pair's
// residual is measured as the Arnoldi iteration measures it, through
// P(sigma)^-1. Unconverged pairs add their corrections P(sigma)^-1 P(theta) u
// to the subspace (a Davidson step with P(sigma) as preconditioner) until all
// wanted values have converged or the subspace is as large as allowed.
//
// The values kept are the `wanted` nearest the shift, as the iteration's,
// conjugates counted separately. A value that does not continue one of the
// previous speed's but lies among the first `reported` ones means that the
// neighbour's set no longer described this speed's: the caller then solves
// afresh.

#include <cstddef>
#include <memory>
#include <vector>

#include "modal/band_lu.h"
#include "modal/quadratic_problem.h"

namespace kormal::modal {

struct FollowSettings {
  int wanted = 26;          // eigenvalues kept, conjugates counted separately
  int reported = 20;        // of which the nearest must continue previous ones
  double tolerance = 1e-8;  // the Arnoldi iteration's, on the same residual
  int rounds = 3;           // projections at most (corrections between them)
};

enum class FollowOutcome {
  kConverged,
  kNotConverged,  // a wanted value's residual above the tolerance after the last round
  kNewcomer,      // a value from outside the previous set among the reported ones
  kNoShift,       // P(sigma) singular at every shift tried
  kUnusable,      // no previous pairs of this problem's size, or a singular projection
};

// Doubles kept from one use to the next, handed out unfilled.
class FollowBuffer {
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

// Storage kept from one speed to the next by one thread.
struct FollowWorkspace {
  ShiftedBandLU lu;
  FollowBuffer basis;      // n x columns, column-major, orthonormal
  FollowBuffer vectors;    // Ritz vectors, then the products of new columns
  FollowBuffer residuals;  // residuals, then the corrections
  FollowBuffer products;   // band products
};

// Fills `result` (pairs with Im lambda >= 0, one of each conjugate pair; the
// count of infinite eigenvalues; `operations` the band solves with
// P(sigma)) from `previous`, the wanted pairs of a neighbouring speed of the
// same problem size. On any outcome but `converged` the result is empty.
FollowOutcome follow_modes(const QuadraticProblem& problem, const std::vector<Eigenpair>& previous,
                           const FollowSettings& settings, FollowWorkspace& workspace, EigenResult& result);

}  // namespace kormal::modal
