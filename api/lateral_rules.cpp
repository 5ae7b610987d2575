#include "api/lateral_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "assessment/separation_margin.h"

namespace kormal::api {

double unbalance_g_mm(double w_kg, double mcs_rpm) { return 6350.0 * w_kg / mcs_rpm; }

double vibration_limit_um(double mcs_rpm) { return std::min(25.4, 25.4 * std::sqrt(12000.0 / mcs_rpm)); }

double scale_factor(double avl, double a1, bool capped) {
  if (!(a1 > 0)) return kScaleCap;
  const double s = avl / a1;
  return capped ? std::min(kScaleCap, s) : s;
}

ClearanceVerdict clearance_verdict(double scale, double pk_pk_major, double diametral_clearance) {
  ClearanceVerdict v;
  v.scaled = scale * pk_pk_major;
  v.limit = kClearanceShare * diametral_clearance;
  v.pass = v.scaled <= v.limit;
  return v;
}

double stage_coupling_kn_per_mm(const Stage& stage, double mcs_rpm) {
  const bool axial = stage.kind == StageKind::kAxial;
  const double b = axial ? 1.5 : 3.0;
  const double ratio = axial ? 1.0 : stage.density_ratio;
  const double dc_mm = stage.dc_m * 1000.0;
  const double hc_mm = stage.hc_m * 1000.0;
  return stage.power_kw * b * kCouplingC / (dc_mm * hc_mm * mcs_rpm) * ratio * 1000.0;
}

double anticipated_coupling_n_per_m(const std::vector<Stage>& stages, double mcs_rpm) {
  double sum = 0;
  for (const Stage& s : stages) sum += stage_coupling_kn_per_mm(s, mcs_rpm);
  return sum * 1e6;  // 1 kN/mm = 1e6 N/m
}

bool level_one_passes(double q0, double qa, double log_dec_at_qa) {
  return q0 >= kLevelOneRatio * qa && log_dec_at_qa >= kLevelOneLogDec;
}

double modal_amplification(double log_dec) {
  constexpr double two_pi = 6.283185307179586;
  if (!(log_dec > 0)) return std::numeric_limits<double>::infinity();
  return std::sqrt(two_pi * two_pi + log_dec * log_dec) / (2.0 * log_dec);
}

bool critically_damped(double log_dec) { return modal_amplification(log_dec) < assessment::kCriticallyDampedAF; }

bool peaks_agree(double modal_rpm, double response_rpm) {
  return std::fabs(response_rpm - modal_rpm) <= kPeakAgreement * modal_rpm;
}

}  // namespace kormal::api
