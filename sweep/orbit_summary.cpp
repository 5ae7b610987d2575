#include "sweep/orbit_summary.h"

#include <cmath>

#include "base/constants.h"

namespace kormal::sweep {
namespace {

const double kDegree = 180.0 / kPi;

// An angle in radians as degrees in 0..360.
double degrees_0_360(double radians) {
  double d = radians * kDegree;
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return d;
}

OrbitSummary summary_of(const OrbitCoefficients& k) {
  OrbitSummary s;
  if (k.a == 0.0 && k.b == 0.0 && k.c == 0.0 && k.d == 0.0) return s;
  const Ellipse e = sweep_ellipse(k);
  s.ael = e.ael;
  s.bel = e.bel;
  s.gel = e.gel;
  s.whirl = whirl_of(k);
  s.k = k;
  return s;
}

}  // namespace

Whirl whirl_of(const OrbitCoefficients& k) {
  const double w = k.b * k.c - k.a * k.d;
  if (w > 0.0) return Whirl::kForward;
  if (w < 0.0) return Whirl::kBackward;
  return Whirl::kNone;
}

Ellipse sweep_ellipse(const OrbitCoefficients& k) {
  if (k.b == 0.0 && k.d == 0.0) {
    Ellipse e;
    e.ael = std::hypot(k.a, k.c);
    e.bel = 0.0;
    e.xa = k.a;
    e.ya = k.c;
    e.gel = (k.a == 0.0 && k.c == 0.0) ? 0.0 : std::atan(k.c / (k.a + 0.0)) * kDegree;
    e.cel = e.ael;
    return e;
  }
  return ellipse(k);
}

OrbitSummary node_orbit(double mod_x, double phase_x, double mod_y, double phase_y) {
  const OrbitCoefficients k = orbit_coefficients(mod_x, phase_x, mod_y, phase_y);
  if (is_fixed_node(k)) return OrbitSummary{};
  OrbitSummary s = summary_of(k);
  s.amp_x = mod_x;
  s.phase_x = degrees_0_360(phase_x);
  s.amp_y = mod_y;
  s.phase_y = degrees_0_360(phase_y);
  return s;
}

OrbitSummary relative_orbit(const OrbitCoefficients& journal, const OrbitCoefficients& housing) {
  const OrbitCoefficients k{journal.a - housing.a, journal.b - housing.b, journal.c - housing.c,
                            journal.d - housing.d};
  OrbitSummary s = summary_of(k);
  // A sin tau + B cos tau = |x| sin(tau + phi) with |x| cos phi = A, |x| sin phi = B.
  s.amp_x = std::hypot(k.a, k.b);
  s.phase_x = s.amp_x == 0.0 ? 0.0 : degrees_0_360(std::atan2(k.b, k.a));
  s.amp_y = std::hypot(k.c, k.d);
  s.phase_y = s.amp_y == 0.0 ? 0.0 : degrees_0_360(std::atan2(k.d, k.c));
  return s;
}

double semi_major_axis(const OrbitCoefficients& k, bool node) {
  if (node && is_fixed_node(k)) return 0.0;
  return summary_of(k).ael;
}

}  // namespace kormal::sweep
