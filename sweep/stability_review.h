#pragma once
// The stability of the rotor where the review judges its response: at each
// critical speed the review found and at the maximum continuous speed, the
// least damped of the rotor's lowest modes turning at that speed (from the
// modal solver, with the supports of that speed). A steady unbalance
// response exists only while every mode decays: a negative logarithmic
// decrement fails the review ("unstable: no steady-state response"), one
// below 0.1 passes with a warning (little margin against instability).

#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "sweep/sweep_review.h"

namespace kormal::sweep {

// Below this logarithmic decrement a stable rotor gets a warning.
inline constexpr double kLogDecWarning = 0.1;
// A decrement within this of zero is the rounding of an undamped mode
// (marginally stable, a warning), not a growing one.
inline constexpr double kLogDecRounding = 1e-6;

// The speeds checked: the critical speeds of the review's interior peaks, the
// peaks of one mode at several places (within 2 % of the lowest of them)
// checked once at the lowest; and MCS when the review has an operating range.
struct StabilitySpeed {
  const char* at;  // "Nc" or "MCS"
  double rpm;
};
std::vector<StabilitySpeed> stability_speeds(const SweepReview& review);

// Fills review.stability, the speeds solved on `jobs` threads (the checks do
// not depend on their number). A speed whose modes the solver does not find
// is an undetermined check naming the cause.
void review_stability(SweepReview& review, const RotorModel& model, const SpeedTables& tables,
                      ElementModel element_model, int jobs);

// The verdict on one least log decrement (infinite for a mode that does not
// oscillate and decays, minus infinity for one that grows without
// oscillating): the check's verdict, warning and note.
void judge_log_dec(double log_dec, StabilityCheck& check);

}  // namespace kormal::sweep
