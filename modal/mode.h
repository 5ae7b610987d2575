#pragma once
// A mode of the free vibration as an engineer reads it: damped natural
// frequency, damping ratio, logarithmic decrement, whirl direction and shape.

#include <string>
#include <vector>

#include "modal/quadratic_problem.h"
#include "model/whirl.h"

namespace kormal::modal {

// What a mode is: one whirl of the whole shaft (its `whirl`, forward or
// backward), an oscillation whose nodes whirl different ways or along straight
// lines, a rigid-body motion (lambda = 0) or an overdamped one (lambda real).
enum class ModeKind { kWhirl, kMixed, kRigidBody, kOverdamped };

// The kind of an oscillating mode of that whirl: kWhirl, or kMixed for none.
ModeKind oscillation_kind(Whirl whirl);

// "forward" or "backward" (the whirl) for kWhirl, "mixed", "rigid-body",
// "overdamped".
const char* kind_text(ModeKind kind, Whirl whirl);

struct Mode {
  cplx lambda;
  double frequency = 0.0;      // damped natural frequency Im lambda [rad/s]
  double damping_ratio = 0.0;  // -Re lambda / |lambda|
  double log_dec = 0.0;        // -2 pi Re lambda / Im lambda (infinite when overdamped)
  ModeKind kind = ModeKind::kMixed;
  Whirl whirl = Whirl::kNone;  // forward or backward when kind is kWhirl, otherwise none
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

inline const char* kind_text(const Mode& mode) { return kind_text(mode.kind, mode.whirl); }

}  // namespace kormal::modal
