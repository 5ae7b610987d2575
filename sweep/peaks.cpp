#include "sweep/peaks.h"

#include <cassert>
#include <cmath>

namespace kormal::sweep {
namespace {

// Speed between points i and j where the amplitude passes `level`, by linear
// interpolation (a(i) and a(j) on opposite sides of it or on it).
double crossing(const std::vector<double>& rpm, const std::vector<double>& a, std::size_t i, std::size_t j,
                double level) {
  const double t = (level - a[i]) / (a[j] - a[i]);
  return rpm[i] + t * (rpm[j] - rpm[i]);
}

}  // namespace

std::vector<Peak> find_peaks(const std::vector<double>& rpm, const std::vector<double>& amplitude,
                             double operating_rpm) {
  assert(rpm.size() == amplitude.size());
  const std::vector<double>& a = amplitude;
  std::vector<Peak> peaks;
  const std::size_t n = a.size();
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (!(a[i] > a[i - 1] && a[i] >= a[i + 1])) continue;
    Peak p;
    p.rpm = rpm[i];
    p.amplitude = a[i];
    const double level = a[i] / std::sqrt(2.0);

    // Walk down each flank while the curve keeps falling; a rise before the
    // half-power level (another mode) leaves the factor undetermined.
    for (std::size_t k = i; k > 0; --k) {
      if (a[k - 1] > a[k]) break;
      if (a[k - 1] <= level) {
        p.n1 = crossing(rpm, a, k, k - 1, level);
        break;
      }
    }
    std::size_t flat = i;
    while (flat + 1 < n && a[flat + 1] == a[i]) ++flat;  // across a flat top
    for (std::size_t k = flat; k + 1 < n; ++k) {
      if (a[k + 1] > a[k]) break;
      if (a[k + 1] <= level) {
        p.n2 = crossing(rpm, a, k, k + 1, level);
        break;
      }
    }
    if (p.n1 && p.n2) p.amplification = p.rpm / (*p.n2 - *p.n1);
    if (operating_rpm > 0.0) p.margin = std::fabs(p.rpm - operating_rpm) / operating_rpm * 100.0;
    peaks.push_back(p);
  }
  return peaks;
}

}  // namespace kormal::sweep
