#pragma once
// The number of infinite eigenvalues of (lambda^2 M + lambda D + K) x = 0
// from its structure: with the b degrees of freedom whose mass rows are zero,
// the determinant has degree 2n - (2b - rank D_bb), so 2b - rank D_bb
// eigenvalues lie at infinity (two per massless degree of freedom, one fewer
// for each independent damper among them).

#include "modal/quadratic_problem.h"

namespace kormal::modal {

int infinite_eigenvalue_count(const QuadraticProblem& problem);

}  // namespace kormal::modal
