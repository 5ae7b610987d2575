#pragma once
// The free vibration M q'' + D q' + K q = 0 of the reduced model, with the
// speed-dependent damping D = C + Omega G already formed. Its eigenvalues
// lambda solve (lambda^2 M + lambda D + K) x = 0.

#include <complex>
#include <vector>

#include "modal/real_band.h"

namespace kormal::modal {

using cplx = std::complex<double>;

// The three band matrices share one size and one half band width.
struct QuadraticProblem {
  RealBand mass;
  RealBand damping;
  RealBand stiffness;

  int size() const { return stiffness.n; }
};

// One eigenvalue with its shape x (the displacement part of the eigenvector,
// one entry per degree of freedom of the problem).
struct Eigenpair {
  cplx lambda;
  std::vector<cplx> shape;
};

struct EigenResult {
  std::vector<Eigenpair> pairs;  // one of each conjugate pair (Im lambda >= 0)
  int infinite = 0;              // eigenvalues at infinity (massless degrees of freedom)
  int operations = 0;            // applications of the iteration's operator (0 for the dense solver)
};

enum class EigenStatus {
  kOk,
  kSingularPencil,     // det(lambda^2 M + lambda D + K) vanishes for every lambda
  kSingularShift,      // no usable shift: P(sigma) singular for every shift tried
  kNoConvergence,      // the iteration did not converge
  kTooSmall,           // too few degrees of freedom for the iterative solver
  kLapackFailure,      // a LAPACK routine reported an error
  kNotFinite,          // an eigenvalue or a mode shape came out infinite or NaN
};

const char* status_text(EigenStatus status);

}  // namespace kormal::modal
