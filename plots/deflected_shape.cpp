#include "plots/deflected_shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kormal::plots {

// The deflection of every station at the instant the largest orbit reaches
// the end of its major axis, along that axis: x = A sin t + B cos t, y = C sin t
// + D cos t has |r|^2 = (P + Q)/2 + (Q - P)/2 cos 2t + R sin 2t with P = A^2 + C^2,
// Q = B^2 + D^2, R = A B + C D, largest at 2t = atan2(R, (Q - P)/2).
std::vector<double> deflection_at_largest(const std::vector<OrbitCoefficients>& k,
                                          const std::vector<double>& ael) {
  std::vector<double> d(k.size(), 0.0);
  if (k.empty()) return d;
  const std::size_t top = static_cast<std::size_t>(std::max_element(ael.begin(), ael.end()) - ael.begin());
  const OrbitCoefficients& m = k[top];
  const double p = m.a * m.a + m.c * m.c, q = m.b * m.b + m.d * m.d, r = m.a * m.b + m.c * m.d;
  const double t = 0.5 * std::atan2(r, 0.5 * (q - p));
  const auto at = [t](const OrbitCoefficients& c) {
    return std::pair{c.a * std::sin(t) + c.b * std::cos(t), c.c * std::sin(t) + c.d * std::cos(t)};
  };
  const auto [ux, uy] = at(m);
  const double length = std::hypot(ux, uy);
  if (!(length > 0.0)) return d;
  for (std::size_t i = 0; i < k.size(); ++i) {
    const auto [x, y] = at(k[i]);
    d[i] = (x * ux + y * uy) / length;
  }
  return d;
}

}  // namespace kormal::plots
