#pragma once
// The modes of one speed: the dense solver for small models, shift-invert
// Arnoldi iterations for large ones, the same selection and classification
// for both.

#include <vector>

#include "modal/mode_table.h"

namespace kormal::modal {

enum class SolverChoice { automatic, dense, arnoldi };

struct ModalSettings {
  SolverChoice solver = SolverChoice::automatic;
  int count = 10;              // modes reported at most
  double max_frequency = 0.0;  // [rad/s]; 0 for no limit
  // Largest model solved densely under `automatic`: the dense problem of
  // 2n unknowns costs about 2n^3 / 100 ns with the reference BLAS.
  int dense_limit = 300;
};

struct ModalResult {
  std::vector<Mode> modes;
  int infinite = 0;   // eigenvalues at infinity left out
  bool dense = false; // which solver ran
  int operations = 0; // applications of the iteration's operator (one band solve each)
};

EigenStatus solve_modes(const QuadraticProblem& problem, const std::vector<NodeDofs>& shaft_nodes,
                        const ModalSettings& settings, ModalResult& result);

}  // namespace kormal::modal
