#pragma once
// What the companions that solve a case say about its supports before they
// solve it: the sign convention of the direct coefficients, and coefficients
// too stiff for double precision beside the shaft.

#include "model/model.h"
#include "model/speed_coefficients.h"

namespace kormal::programs {

// The check's warnings on direct coefficients of the sign of a negative
// spring or damper, on stderr as "PROGRAM: warning: ...". The run keeps the
// values as given.
void warn_support_signs(const char* program, const RotorModel& model);

// The largest support stiffness of the model and its tables against the
// stiffest shaft element (12 E I / l^3): a ratio of 1e12 or more costs the
// shaft's stiffness all but four of its digits in the assembled matrix (a
// warning on stderr); from 1e16 on none is left and the results mean nothing:
// an InputError.
void check_support_precision(const char* program, const RotorModel& model, const SpeedTables& tables);

// The ratio itself (0 without shaft elements).
double support_stiffness_ratio(const RotorModel& model, const SpeedTables& tables);

}  // namespace kormal::programs
