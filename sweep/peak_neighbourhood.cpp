#include "sweep/peak_neighbourhood.h"

#include <algorithm>
#include <cmath>

#include "base/constants.h"

namespace kormal::sweep {
namespace {

struct Centre {
  double rpm = 0, half_width = 0;
};

// Half the spacing of the grid speeds that bracket `rpm`.
double grid_half_width(const std::vector<double>& grid, double rpm) {
  const auto above = std::upper_bound(grid.begin(), grid.end(), rpm);
  if (above == grid.begin() || above == grid.end()) return 0.0;
  return (*above - *(above - 1)) / 2.0;
}

}  // namespace

std::vector<double> neighbourhood_speeds(const SweepReview& review, const std::vector<double>& grid) {
  if (grid.size() < 2) return {};
  std::vector<Centre> peaks;
  for (const ReviewedPeak& p : review.peaks) {
    if (p.peak.kind != assessment::PeakKind::kInterior) continue;
    double h = p.peak.n1 && p.peak.n2 ? (*p.peak.n2 - *p.peak.n1) / 2.0 : grid_half_width(grid, p.peak.rpm);
    if (!(h > 0.0) || !std::isfinite(h) || !std::isfinite(p.peak.rpm)) continue;
    peaks.push_back({p.peak.rpm, h});
  }
  std::sort(peaks.begin(), peaks.end(), [](const Centre& a, const Centre& b) { return a.rpm < b.rpm; });
  std::vector<Centre> centres;
  for (const Centre& p : peaks) {
    if (!centres.empty() && p.rpm - centres.back().rpm < std::min(p.half_width, centres.back().half_width) / 4.0) {
      continue;
    }
    centres.push_back(p);
  }
  // The sharpest neighbourhoods first: a speed of a broader one is left out
  // where a speed already taken lies within half its step round its own
  // circle, so that two neighbourhoods overlapping on their flanks trace them
  // once.
  std::stable_sort(centres.begin(), centres.end(),
                   [](const Centre& a, const Centre& b) { return a.half_width < b.half_width; });
  std::vector<double> speeds, taken;
  const int steps = static_cast<int>(std::lround(85.0 / kNeighbourhoodStep));
  const auto at = [](const Centre& c, int k) {
    return c.rpm + c.half_width * std::tan(k * kNeighbourhoodStep * kPi / 180.0);
  };
  for (const Centre& c : centres) {
    std::vector<double> own;
    for (int k = -steps; k <= steps; ++k) {
      const double s = at(c, k);
      if (!(s > grid.front() && s < grid.back()) || std::binary_search(grid.begin(), grid.end(), s)) continue;
      // Half the distance to the nearer neighbour round its own circle (the
      // outermost speeds have one neighbour).
      const double below = k > -steps ? s - at(c, k - 1) : at(c, k + 1) - s;
      const double above = k < steps ? at(c, k + 1) - s : s - at(c, k - 1);
      const double half_step = std::min(below, above) / 2.0;
      const auto near = std::lower_bound(taken.begin(), taken.end(), s - half_step);
      if (near != taken.end() && *near <= s + half_step) continue;
      own.push_back(s);
    }
    speeds.insert(speeds.end(), own.begin(), own.end());
    taken.insert(taken.end(), own.begin(), own.end());
    std::sort(taken.begin(), taken.end());
  }
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

SweepTable merged_by_speed(const SweepTable& grid, const SweepTable& unordered) {
  // The rows near the peaks in the order of their speeds, whatever the file's order.
  std::vector<std::size_t> order(unordered.rpm.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return unordered.rpm[a] < unordered.rpm[b]; });
  SweepTable near;
  for (std::size_t k : order) {
    near.rpm.push_back(unordered.rpm[k]);
    near.rows.push_back(unordered.rows[k]);
  }
  SweepTable merged;
  merged.rpm.reserve(grid.rpm.size() + near.rpm.size());
  merged.rows.reserve(grid.rows.size() + near.rows.size());
  std::size_t i = 0, j = 0;
  while (i < grid.rpm.size() || j < near.rpm.size()) {
    const bool from_grid = j >= near.rpm.size() || (i < grid.rpm.size() && grid.rpm[i] <= near.rpm[j]);
    if (from_grid) {
      if (j < near.rpm.size() && near.rpm[j] == grid.rpm[i]) ++j;
      merged.rpm.push_back(grid.rpm[i]);
      merged.rows.push_back(grid.rows[i++]);
    } else {
      merged.rpm.push_back(near.rpm[j]);
      merged.rows.push_back(near.rows[j++]);
    }
  }
  return merged;
}

}  // namespace kormal::sweep
