#pragma once
// From eigenvalues to the reported modes: the lowest ones selected, classified
// and ordered by damped natural frequency.

#include <vector>

#include "modal/mode.h"

namespace kormal::modal {

struct ModeSelection {
  int count = 10;                  // modes reported at most
  double max_frequency = 0.0;      // [rad/s]; 0 for no limit
  double rigid_frequency = 0.0;    // |lambda| up to this is a rigid-body mode [rad/s]
};

// The `count` eigenvalues of smallest modulus (one per conjugate pair) with a
// damped natural frequency not above the limit, ordered by that frequency.
std::vector<Mode> mode_table(const EigenResult& result, const std::vector<NodeDofs>& shaft_nodes,
                             const ModeSelection& selection);

// The modulus below which an eigenvalue counts as zero [rad/s]: 1e-3 (a
// period of nearly two hours), or for the dense solver, whose zero
// eigenvalues carry an error of about sqrt(eps) times the frequency scale of
// the mesh, 1e-7 times that scale when it is larger.
double rigid_body_limit(const QuadraticProblem& problem, bool dense);

}  // namespace kormal::modal
