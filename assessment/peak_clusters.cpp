#include "assessment/peak_clusters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kormal::assessment {
namespace {

// The last index of the walk from `top` in direction `step`.
std::size_t flank_end(const std::vector<double>& grid, std::size_t top, int step) {
  const double level = grid[top] / std::sqrt(2.0);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(grid.size());
  std::ptrdiff_t k = static_cast<std::ptrdiff_t>(top);
  for (;;) {
    const std::ptrdiff_t next = k + step;
    if (next < 0 || next >= n) return static_cast<std::size_t>(k);
    const double inner = grid[static_cast<std::size_t>(k)], at = grid[static_cast<std::size_t>(next)];
    if (at <= level) return static_cast<std::size_t>(next);
    if (at > inner) return static_cast<std::size_t>(k);
    k = next;
  }
}

}  // namespace

GridSpan refinement_span(const std::vector<double>& grid, const GridPeak& peak) {
  GridSpan s{peak.index, peak.index};
  if (grid.empty()) return s;
  s.lo = flank_end(grid, peak.index, -1);
  s.hi = flank_end(grid, peak.index, +1);
  // The maximum itself lies between the neighbours of the grid's highest point.
  if (peak.kind == PeakKind::kInterior) {
    s.lo = std::min(s.lo, peak.index - 1);
    s.hi = std::max(s.hi, peak.index + 1);
  }
  return s;
}

GridSpan peak_bracket(std::size_t points, const GridPeak& peak) {
  const std::size_t i = peak.index;
  return {i > 0 ? i - 1 : 0, i + 1 < points ? i + 1 : i};
}

std::vector<std::vector<std::size_t>> overlapping_spans(const std::vector<GridSpan>& spans) {
  std::vector<std::size_t> order(spans.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return spans[a].lo < spans[b].lo; });
  std::vector<std::vector<std::size_t>> groups;
  std::size_t reach = 0;
  for (std::size_t s : order) {
    if (groups.empty() || spans[s].lo >= reach) {
      groups.emplace_back();
      reach = spans[s].hi;
    }
    groups.back().push_back(s);
    reach = std::max(reach, spans[s].hi);
  }
  for (std::vector<std::size_t>& g : groups) std::sort(g.begin(), g.end());
  return groups;
}

}  // namespace kormal::assessment
