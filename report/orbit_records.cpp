// Orbit file records: one revolution sampled every 2.5 degrees.

#include "report/orbit_records.h"

#include <cmath>

#include "base/constants.h"

#include "textio/layout.h"

namespace kormal {

namespace {

// The sampling angle alpha [degree] becomes tau = alpha pi / 180 [rad] with pi
// in single precision.
constexpr double kInverse180 = 0.005555555555555556;
constexpr double kStep = 2.5;  // [degree]

}  // namespace

void append_orbit_records(std::string& out, const OrbitCoefficients& orbit,
                          const OrbitCoefficients& reference, double omega) {
  // Time of the angle alpha: t = alpha pi / (180 omega) [s]. At omega = 0 the
  // time is undefined; the column is then written as 0.
  const double f = (omega == 0.0) ? 0.0 : 1.0 / (180.0 * omega);
  // The trailing blank of the last group writes nothing: 48 characters a line.
  static const Layout record("1X,4(E11.5,1X)");
  out.reserve(out.size() + static_cast<std::size_t>(kOrbitPoints) * 49);
  double alpha = 0.0;
  for (int point = 0; point < kOrbitPoints; ++point) {
    const double tau = (alpha * kPiSingle) * kInverse180;
    const double t = (alpha * kPiSingle) * f;
    const double s = std::sin(tau);
    const double c = std::cos(tau);
    const double x = (orbit.a * s + orbit.b * c) - (reference.a * s + reference.b * c);
    const double y = (orbit.c * s + orbit.d * c) - (reference.c * s + reference.d * c);
    record.apply(out, {t, x, y, alpha});
    alpha = alpha + kStep;
  }
}

}  // namespace kormal
