#pragma once
// The eigenvalues of (lambda^2 M + lambda D + K) x = 0 nearest zero, by
// shift-invert Arnoldi iterations on the first-order form (the two-level
// basis of modal/second_order_arnoldi.h, ARPACK's implicitly restarted
// iteration where that one does not converge): the shift is 0 (P(0) = K) unless K
// is singular (a rotor free to move as a rigid body), then a small negative
// one. One operator application costs two band products and one solve with
// the band LU of P(sigma): time and memory grow linearly with the number of
// degrees of freedom for a fixed band width.

#include <memory>

#include "modal/quadratic_problem.h"

namespace kormal::modal {

// The two-level iteration with ARPACK where it does not converge, or either
// alone.
enum class IterationMethod { kAutomatic, kSecondOrder, kArpack };

struct ShiftInvertSettings {
  int count = 20;          // eigenvalues wanted, conjugates counted separately
  double tolerance = 1e-8;
  int max_iterations = 1000;  // ARPACK's restarts
  IterationMethod method = IterationMethod::kAutomatic;
  int max_basis = 0;       // the two-level iteration's largest basis; 0 for its default
};

// What the iteration keeps from one solve to the next (the speeds of a scan):
// its basis, work vectors and band factors, allocated once for the largest
// problem seen, and the start vector of the next solve. Used by one thread at
// a time.
class ShiftInvertWorkspace {
 public:
  ShiftInvertWorkspace();
  ~ShiftInvertWorkspace();
  ShiftInvertWorkspace(const ShiftInvertWorkspace&) = delete;
  ShiftInvertWorkspace& operator=(const ShiftInvertWorkspace&) = delete;

  // The next solve starts from the sum of the first-order eigenvectors
  // [x; lambda x] of `pairs` (each of unit length). Without pairs of the next
  // problem's size it starts from a fixed vector, as without a workspace.
  void start_from(const std::vector<Eigenpair>& pairs);

  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Fills `result` with the converged eigenvalues nearest the shift (one of
// each conjugate pair) and their shapes, and the number of infinite
// eigenvalues from the structure of M and D. `workspace` may be null (a solve
// of its own).
EigenStatus solve_shift_invert(const QuadraticProblem& problem, const ShiftInvertSettings& settings,
                               EigenResult& result, ShiftInvertWorkspace* workspace = nullptr);

// The scale sqrt(max K_ii / max M_ii) [rad/s], of the order of the highest
// natural frequency of the mesh; 1 when K or M has no diagonal.
double frequency_scale(const QuadraticProblem& problem);

}  // namespace kormal::modal
