#pragma once
// The modes of one speed: the dense solver for small models, shift-invert
// Arnoldi iterations for large ones, the same selection and classification
// for both.

#include <vector>

#include "modal/mode_table.h"
#include "modal/shift_invert.h"

namespace kormal::modal {

enum class SolverChoice { kAutomatic, kDense, kArnoldi };

struct ModalSettings {
  SolverChoice solver = SolverChoice::kAutomatic;
  int count = 10;              // modes reported at most
  double max_frequency = 0.0;  // [rad/s]; 0 for no limit
  // Largest model solved densely under `automatic`. Shift-invert Arnoldi is
  // the faster from the smallest model it can take on (measured for 10 modes:
  // 2x at 16 degrees of freedom, 18x at 72, 236x at 208), so the dense solver
  // takes the models too small for the iteration, and those up to
  // `dense_fallback` where the iteration fails.
  int dense_limit = 0;
  int dense_fallback = 300;
};

struct ModalResult {
  std::vector<Mode> modes;
  int infinite = 0;   // eigenvalues at infinity left out
  bool dense = false; // which solver ran
  int operations = 0; // applications of the iteration's operator (one band solve each)
  bool followed = false;  // refined from a neighbouring speed's modes instead of a new iteration
};

// With a workspace, the iteration keeps its storage in it from one solve to
// the next, and a solve starts from the eigenvectors of the previous one when
// that one iterated successfully (a neighbouring speed of the same rotor).
// With `iterated`, it receives the iteration's eigenpairs (every wanted one),
// empty when the dense solver ran or the solve failed.
EigenStatus solve_modes(const QuadraticProblem& problem, const std::vector<NodeDofs>& shaft_nodes,
                        const ModalSettings& settings, ModalResult& result,
                        ShiftInvertWorkspace* workspace = nullptr, std::vector<Eigenpair>* iterated = nullptr);

// Eigenvalues the iteration would take at these settings, conjugates
// counted separately: a few more than twice the modes reported.
int iteration_count(const ModalSettings& settings);

// The reported modes selected and classified from eigenpairs, as a solve
// reports them; `dense` names the solver they came from.
EigenStatus report_modes(const QuadraticProblem& problem, const std::vector<NodeDofs>& shaft_nodes,
                         const ModalSettings& settings, const EigenResult& eigen, bool dense, ModalResult& result);

}  // namespace kormal::modal
