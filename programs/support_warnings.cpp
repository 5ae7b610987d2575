/*
 * Compares the largest support coefficient of a case with its stiffest shaft element as a ratio,
 * and warns or refuses when that ratio would drown the shaft's stiffness in double precision; it
 * also prints the model check's sign warnings. stiffest_element and stiffest_support each scan the
 * model on their own and return 0 when they find nothing, and support_stiffness_ratio divides the
 * one by the other.
 */
#include "programs/support_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/constants.h"
#include "base/errors.h"
#include "check/model_warnings.h"
#include "textio/csv.h"

namespace kormal::programs {
namespace {

// Thresholds on the ratio measured against the roughly 16 significant digits of a double: from
// 1e12 a warning, from 1e16 an InputError.
constexpr double kWarnRatio = 1e12;
constexpr double kRefuseRatio = 1e16;

double stiffest_element(const RotorModel& m) {
  double k = 0.0;
  for (int e = 1; e <= m.nelem; ++e) {
    const double d = m.dzb(e), di = m.dwb(e);
    // Second moment of area of a hollow circular section from outer and inner diameter; with d =
    // 0.1, di = 0, E = 2.1e11 and l = 0.1 the element gives 12 E I / l^3 ≈ 1.24e10 N/m.
    const double inertia = kPi * (d * d * d * d - di * di * di * di) / 64.0;
    k = std::max(k, 12.0 * m.emod * inertia / (m.l(e) * m.l(e) * m.l(e)));
  }
  return k;
}

double stiffest_support(const RotorModel& m, const SpeedTables& tables) {
  double k = 0.0;
  // Magnitudes are compared, so a negative coefficient counts by its size.
  const auto take = [&k](double v) { k = std::max(k, std::fabs(v)); };
  for (int b = 1; b <= m.nbear; ++b) {
    for (const Array1<double>* a : {&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy}) take((*a)(b));
  }
  for (int s = 1; s <= m.nseal; ++s) {
    for (const Array1<double>* a : {&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy}) take((*a)(s));
  }
  for (const auto* table : {&tables.films, &tables.foundations, &tables.seals}) {
    if (!*table) continue;
    for (std::size_t i = 0; i < (*table)->values.size(); ++i) {
      // Only the first four values of each group of eight in a table are taken.
      if (i % 8 < 4) take((*table)->values[i]);
    }
  }
  return k;
}

}  // namespace

void warn_support_signs(const char* program, const RotorModel& model) {
  for (const std::string& w : support_sign_warnings(model)) {
    std::fprintf(stderr, "%s: warning: %s (the run keeps the values as given)\n", program, w.c_str());
  }
}

double support_stiffness_ratio(const RotorModel& model, const SpeedTables& tables) {
  const double shaft = stiffest_element(model);
  // Without a positive shaft stiffness the ratio is 0, below both thresholds, so nothing is
  // reported.
  return shaft > 0.0 ? stiffest_support(model, tables) / shaft : 0.0;
}

void check_support_precision(const char* program, const RotorModel& model, const SpeedTables& tables) {
  const double ratio = support_stiffness_ratio(model, tables);
  if (ratio < kWarnRatio) return;
  const std::string what =
      concat({"a support stiffness of ", number_shortest(stiffest_support(model, tables)), " N/m is ",
              number_scientific(ratio, 2), " times the stiffest shaft element (12 E I / l^3 = ",
              number_scientific(stiffest_element(model), 3), " N/m)"});
  if (ratio >= kRefuseRatio) {
    throw InputError(what + ": in one matrix double precision keeps none of the shaft's stiffness beside it, "
                            "and the modes would mean nothing; a support meant rigid needs no more than about "
                            "1e3 times the shaft's stiffness");
  }
  // Digits left are floor(16 - log10(ratio)): a ratio of 3e13 leaves floor(2.52) = 2.
  std::fprintf(stderr, "%s: warning: %s: the shaft's stiffness keeps only some %d of its 16 digits beside it\n",
               program, what.c_str(), static_cast<int>(std::floor(16.0 - std::log10(ratio))));
}

}  // namespace kormal::programs
