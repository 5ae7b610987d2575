#include "modal/quadratic_problem.h"

namespace kormal::modal {

const char* status_text(EigenStatus status) {
  switch (status) {
    case EigenStatus::kOk:
      return "solved";
    case EigenStatus::kSingularPencil:
      return "the free vibration problem is singular for every eigenvalue (a degree of freedom "
             "without mass, damping and stiffness)";
    case EigenStatus::kSingularShift:
      return "the dynamic stiffness at the shift is singular for every shift tried";
    case EigenStatus::kNoConvergence:
      return "the Arnoldi iteration did not converge";
    case EigenStatus::kTooSmall:
      return "too few degrees of freedom for the Arnoldi iteration";
    case EigenStatus::kLapackFailure:
      return "the dense generalised eigenvalue routine failed";
    case EigenStatus::kNotFinite:
      return "an eigenvalue or a mode shape is not finite (the model's values exceed what double "
             "precision can hold: check the lengths, diameters and coefficients)";
  }
  return "unknown status";
}

}  // namespace kormal::modal
