#include "assessment/grid_peaks.h"

#include <algorithm>
#include <limits>

namespace kormal::assessment {
namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// Lowest point between peak i and the first point beyond it (stepping by
// `step`) that is higher than the peak, or the end of the curve; kNone when
// there is no point on that side.
double base_on_side(const std::vector<double>& a, std::size_t i, int step) {
  double base = std::numeric_limits<double>::infinity();
  bool any = false;
  for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) + step;
       k >= 0 && k < static_cast<std::ptrdiff_t>(a.size()); k += step) {
    const double v = a[static_cast<std::size_t>(k)];
    if (v > a[i]) break;
    base = std::min(base, v);
    any = true;
  }
  return any ? base : kNone;
}

double prominence(const std::vector<double>& a, std::size_t i) {
  const double base = std::max(base_on_side(a, i, -1), base_on_side(a, i, +1));
  return base == kNone ? 0.0 : a[i] - base;
}

}  // namespace

std::vector<GridPeak> grid_peaks(const std::vector<double>& a, double min_prominence) {
  std::vector<GridPeak> peaks;
  const std::size_t n = a.size();
  if (n < 2) return peaks;
  const auto consider = [&](std::size_t i, PeakKind kind) {
    const double p = prominence(a, i);
    if (p > min_prominence * a[i]) peaks.push_back({i, kind, p});
  };
  if (a[0] > a[1]) consider(0, PeakKind::kFallingAtStart);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (a[i] > a[i - 1] && a[i] >= a[i + 1]) consider(i, PeakKind::kInterior);
  }
  if (a[n - 1] > a[n - 2]) consider(n - 1, PeakKind::kRisingAtEnd);
  return peaks;
}

}  // namespace kormal::assessment
