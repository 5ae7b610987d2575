/*
 * Checks the rotor's stability at the speeds the review cares about. These are the distinct
 * critical speeds of interior peaks, followed by MCS when there is an operating range.
 * review_stability gets these speeds from stability_speeds, scans the reduced rotor's modes at
 * them in ascending order and turns each speed's modes into a StabilityCheck through check_of.
 * check_of picks the least damped mode that is not a rigid-body one, describes it with mode_text
 * and judges its log decrement with judge_log_dec.
 */
#include "sweep/stability_review.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/constants.h"
#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "model/preparation.h"
#include "textio/csv.h"

namespace kormal::sweep {
namespace {

// Peaks of one mode at several places lie this close together (relative).
constexpr double kSameMode = 0.02;

// No commas: the text is a field of the summary table.
std::string mode_text(const modal::Mode& m) {
  // An overdamped mode has no frequency, so its real eigenvalue part is reported as the rate of
  // growth or decay.
  if (m.kind == modal::ModeKind::kOverdamped) {
    return concat({"least damped mode overdamped and ", m.lambda.real() > 0.0 ? "growing" : "decaying", " at ",
                   number_scientific(std::fabs(m.lambda.real()), 3), " 1/s"});
  }
  return concat({"least damped mode ", number_fixed(m.frequency / (2.0 * kPi), 2), " Hz ", modal::kind_text(m),
                 " with log decrement ", number_fixed(m.log_dec, 4)});
}

StabilityCheck check_of(const StabilitySpeed& speed, const modal::SpeedModes& s) {
  StabilityCheck check;
  check.at = speed.at;
  check.rpm = speed.rpm;
  if (s.status != modal::EigenStatus::kOk) {
    check.note = concat({"modes not found: ", modal::status_text(s.status)});
    // The solver status text may hold commas, and the note becomes one CSV field.
    std::replace(check.note.begin(), check.note.end(), ',', ';');
    return check;
  }
  const modal::Mode* least = nullptr;
  for (const modal::Mode& m : s.result.modes) {
    if (m.kind == modal::ModeKind::kRigidBody) continue;
    // Ties keep the first mode met.
    if (least == nullptr || m.log_dec < least->log_dec) least = &m;
  }
  if (least == nullptr) {
    check.note = "no mode but rigid-body ones";
    return check;
  }
  check.mode = mode_text(*least);
  check.log_dec = least->log_dec;
  check.frequency_hz = least->frequency / (2.0 * kPi);
  judge_log_dec(least->log_dec, check);
  return check;
}

}  // namespace

void judge_log_dec(double log_dec, StabilityCheck& check) {
  // Resets warning and note so a check can be judged afresh.
  check.warning = false;
  check.note.clear();
  // Example: -1e-7 counts as rounding and passes with a warning; -1e-5 fails.
  if (log_dec < -kLogDecRounding) {
    check.verdict = Verdict::kFail;
    check.note = "unstable: no steady-state response";
  } else {
    check.verdict = Verdict::kPass;
    if (log_dec < kLogDecWarning) {
      check.warning = true;
      check.note = "warning: log decrement below 0.1";
    }
  }
}

std::vector<StabilitySpeed> stability_speeds(const SweepReview& review) {
  std::vector<double> critical;
  for (const ReviewedPeak& p : review.peaks) {
    if (p.peak.kind == assessment::PeakKind::kInterior) critical.push_back(p.peak.rpm);
  }
  std::sort(critical.begin(), critical.end());
  std::vector<StabilitySpeed> speeds;
  for (const double n : critical) {
    // Each speed is compared with the last one kept: 1000, 1015, 1030 keep 1000 and 1030, because
    // 1015 is within 2 % of 1000 and 1030 exceeds 1020.
    if (speeds.empty() || n > speeds.back().rpm * (1.0 + kSameMode)) speeds.push_back({"Nc", n});
  }
  // MCS is always appended last, even when it lies close to a critical speed.
  if (review.range) speeds.push_back({"MCS", review.range->mcs_rpm});
  return speeds;
}

void review_stability(SweepReview& review, const RotorModel& model, const SpeedTables& tables,
                      ElementModel element_model, int jobs) {
  const std::vector<StabilitySpeed> speeds = stability_speeds(review);
  // The checks are sized first so they stay indexed like speeds; with no speed to check, the rotor
  // is never reduced.
  review.stability.assign(speeds.size(), StabilityCheck{});
  if (speeds.empty()) return;
  const modal::ReducedRotor rotor = modal::reduce_rotor(model, prepare(model), element_model, tables);
  // The speeds in ascending order, scanned in chains of neighbouring speeds,
  // each speed after a chain's first following the modes of the one before.
  std::vector<std::size_t> order(speeds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The stable sort keeps an Nc ahead of an MCS at the same speed.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return speeds[a].rpm < speeds[b].rpm; });
  std::vector<double> rpm;
  for (std::size_t i : order) rpm.push_back(speeds[i].rpm);
  const std::vector<modal::SpeedModes> modes =
      modal::scan_speeds(rotor, rpm, angular_speed, modal::ModalSettings{}, jobs);
  // modes[k] belongs to the k-th speed in ascending order; order[k] maps it back to its place in
  // speeds.
  for (std::size_t k = 0; k < order.size(); ++k) review.stability[order[k]] = check_of(speeds[order[k]], modes[k]);
}

}  // namespace kormal::sweep
