#pragma once
// The eigenvalues of a speed refined from those of a neighbouring speed of the
// same rotor, without a new Arnoldi iteration: the quadratic problem
// (lambda^2 M + lambda D + K) x = 0 is projected onto a subspace holding the
// previous speed's eigenvectors and a few vectors of shift-invert iterations
// from a fixed start, the small projected problem is solved densely, and each
// Ritz pair's residual is measured as the Arnoldi iteration measures it,
// through P(sigma)^-1. Unconverged pairs add their corrections
// P(sigma)^-1 P(theta) u to the subspace (a Davidson step with P(sigma) as
// preconditioner) until all wanted values have converged or the rounds are
// used up.
//
// Along a chain of speeds the subspace is carried from one speed to the next
// with the projections of M, C, G and K, which do not depend on the speed
// (D = C + Omega G): a speed then starts from the previous one's Ritz vectors
// and last corrections without a band product. Supports whose coefficients
// change with the speed make C and K depend on it: the subspace is then built
// afresh from the previous eigenvectors at every speed where they differ from
// the rotor's own.
//
// The values kept are the `wanted` nearest the shift, as the iteration's,
// conjugates counted separately. A value that does not continue the previous
// speed's subspace but lies among the first `reported` ones means that the
// neighbour's set no longer described this speed's: the caller then solves
// afresh.

#include <cstddef>
#include <memory>
#include <vector>

#include "modal/band_lu.h"
#include "modal/quadratic_problem.h"
#include "modal/reduced_rotor.h"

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
  kNewcomer,      // a value from outside the previous subspace among the reported ones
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

// Storage kept from one speed to the next by one thread, with the subspace
// carried along a chain.
struct FollowWorkspace {
  ShiftedBandLU lu;
  FollowBuffer basis;      // n x capacity, column-major, orthonormal
  FollowBuffer vectors;    // Ritz vectors
  FollowBuffer residuals;  // residuals, then the corrections
  FollowBuffer products;   // band products, the compressed basis
  std::vector<double> projected[4];  // M, C, G, K onto the basis (capacity x capacity)
  int n = 0;
  int capacity = 0;
  int carried = 0;  // basis columns valid for the next speed, 0 for none
};

// Fills `result` (pairs with Im lambda >= 0, one of each conjugate pair; the
// count of infinite eigenvalues; `operations` the band solves with
// P(sigma)) for `problem`, the rotor at angular speed omega, from
// `previous`, the wanted pairs of the speed before. On any outcome but
// `kConverged` the result is empty and nothing is carried.
FollowOutcome follow_modes(const ReducedRotor& rotor, double omega, const QuadraticProblem& problem,
                           const std::vector<Eigenpair>& previous, const FollowSettings& settings,
                           FollowWorkspace& workspace, EigenResult& result);

}  // namespace kormal::modal
