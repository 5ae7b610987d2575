#pragma once
// A mode of the free vibration as an engineer reads it: damped natural
// frequency, damping ratio, logarithmic decrement, whirl direction and shape.

#include <string>
#include <vector>

#include "modal/quadratic_problem.h"

namespace kormal::modal {

enum class ModeKind { kForward, kBackward, kMixed, kRigidBody, kOverdamped };

// "forward", "backward", "mixed", "rigid-body", "overdamped".
const char* kind_text(ModeKind kind);

struct Mode {
  cplx lambda;
  double frequency = 0.0;      // damped natural frequency Im lambda [rad/s]
  double damping_ratio = 0.0;  // -Re lambda / |lambda|
  double log_dec = 0.0;        // -2 pi Re lambda / Im lambda (infinite when overdamped)
  ModeKind kind = ModeKind::kMixed;
  std::vector<cplx> shape;     // largest shaft translation 1
};

// The degrees of freedom of one shaft node in the numbering of the problem
// (translations x, y and the slopes of the x and y bending planes); -1 for a
// fixed one.
struct NodeDofs {
  int x = -1;
  int sx = -1;
  int y = -1;
  int sy = -1;
};

}  // namespace kormal::modal
