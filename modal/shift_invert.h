#pragma once
// The eigenvalues of (lambda^2 M + lambda D + K) x = 0 nearest a small
// negative real shift, by shift-invert Arnoldi iterations (Spectra) on the
// first-order form. One operator application costs two band products and one
// solve with the band LU of P(sigma): time and memory grow linearly with the
// number of degrees of freedom for a fixed band width.

#include "modal/quadratic_problem.h"

namespace kormal::modal {

struct ShiftInvertSettings {
  int count = 20;          // eigenvalues wanted, conjugates counted separately
  double tolerance = 1e-10;
  int max_iterations = 1000;
};

// Fills `result` with the converged eigenvalues nearest the shift (one of
// each conjugate pair) and their shapes, and the number of infinite
// eigenvalues from the structure of M and D.
EigenStatus solve_shift_invert(const QuadraticProblem& problem, const ShiftInvertSettings& settings,
                               EigenResult& result);

// The shift used: a millionth of the scale sqrt(max K_ii / max M_ii), well
// below any elastic mode and away from the zero eigenvalues of free rotors.
double default_shift(const QuadraticProblem& problem);

}  // namespace kormal::modal
