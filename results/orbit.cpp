// Orbit file records: one revolution sampled every 2.5 degrees.

#include "results/orbit.h"

#include <cmath>

#include "driver/layout.h"

namespace kormal {

namespace {

// pi rounded to single precision and widened, and 1/180: the sampling angle
// alpha [degree] becomes tau = alpha pi / 180 [rad].
constexpr double kSinglePi = 3.1415927410125732;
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
    const double tau = (alpha * kSinglePi) * kInverse180;
    const double t = (alpha * kSinglePi) * f;
    const double s = std::sin(tau);
    const double c = std::cos(tau);
    const double x = (orbit.a * s + orbit.b * c) - (reference.a * s + reference.b * c);
    const double y = (orbit.c * s + orbit.d * c) - (reference.c * s + reference.d * c);
    record.apply(out, {t, x, y, alpha});
    alpha = alpha + kStep;
  }
}

}  // namespace kormal
