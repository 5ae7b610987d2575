#pragma once
// All eigenvalues of (lambda^2 M + lambda D + K) x = 0 from the dense
// generalised eigenproblem of the first-order form. Memory and time grow with
// the square and the cube of the number of degrees of freedom: for small
// models and as the reference of the iterative solver.

#include "modal/quadratic_problem.h"

namespace kormal::modal {

// Fills `result` with every finite eigenvalue (one of each conjugate pair,
// real ones once) and its shape; eigenvalues at infinity are only counted.
EigenStatus solve_dense(const QuadraticProblem& problem, EigenResult& result);

}  // namespace kormal::modal
