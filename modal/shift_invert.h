#pragma once
// The eigenvalues of (lambda^2 M + lambda D + K) x = 0 nearest zero, by
// shift-invert Arnoldi iterations (Spectra) on the first-order form: the
// shift is 0 (P(0) = K) unless K is singular (a rotor free to move as a
// rigid body), then a small negative one. One operator application costs two band products and one
// solve with the band LU of P(sigma): time and memory grow linearly with the
// number of degrees of freedom for a fixed band width.

#include "modal/quadratic_problem.h"

namespace kormal::modal {

struct ShiftInvertSettings {
  int count = 20;          // eigenvalues wanted, conjugates counted separately
  double tolerance = 1e-8;
  int max_iterations = 1000;
};

// Fills `result` with the converged eigenvalues nearest the shift (one of
// each conjugate pair) and their shapes, and the number of infinite
// eigenvalues from the structure of M and D.
EigenStatus solve_shift_invert(const QuadraticProblem& problem, const ShiftInvertSettings& settings,
                               EigenResult& result);

// The scale sqrt(max K_ii / max M_ii) [rad/s], of the order of the highest
// natural frequency of the mesh; 1 when K or M has no diagonal.
double frequency_scale(const QuadraticProblem& problem);

}  // namespace kormal::modal
