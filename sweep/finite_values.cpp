#include "sweep/finite_values.h"

#include <algorithm>
#include <cmath>

namespace kormal::sweep {

namespace {

bool finite(const OrbitSummary& o) {
  for (const double v : {o.amp_x, o.phase_x, o.amp_y, o.phase_y, o.ael, o.bel, o.gel}) {
    if (!drawable(v)) return false;
  }
  return true;
}

}  // namespace

bool drawable(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestDrawn; }

std::size_t drop_non_finite(std::vector<OrbitPoint>& points) {
  std::vector<OrbitPoint> kept;
  kept.reserve(points.size());
  for (const OrbitPoint& p : points) {
    if (drawable(p.x) && drawable(p.y) && drawable(p.alpha)) kept.push_back(p);
  }
  const std::size_t dropped = points.size() - kept.size();
  points.swap(kept);
  return dropped;
}

std::size_t drop_non_finite(SweepTable& table) {
  SweepTable kept;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    if (drawable(table.rpm[i]) && finite(table.rows[i])) {
      kept.rpm.push_back(table.rpm[i]);
      kept.rows.push_back(table.rows[i]);
    }
  }
  const std::size_t dropped = table.rows.size() - kept.rows.size();
  table = std::move(kept);
  return dropped;
}

std::size_t thin_for_picture(SweepTable& table, std::size_t rows) {
  const std::size_t total = table.rows.size();
  if (total <= rows || rows < 4) return total;
  const std::size_t runs = rows / 4;
  SweepTable kept;
  kept.rpm.reserve(rows);
  kept.rows.reserve(rows);
  for (std::size_t r = 0; r < runs; ++r) {
    const std::size_t first = total * r / runs;
    const std::size_t last = total * (r + 1) / runs - 1;
    std::size_t low = first, high = first;
    for (std::size_t i = first; i <= last; ++i) {
      if (table.rows[i].ael < table.rows[low].ael) low = i;
      if (table.rows[i].ael > table.rows[high].ael) high = i;
    }
    std::size_t chosen[4] = {first, std::min(low, high), std::max(low, high), last};
    for (std::size_t c = 0; c < 4; ++c) {
      if (c > 0 && chosen[c] == chosen[c - 1]) continue;
      kept.rpm.push_back(table.rpm[chosen[c]]);
      kept.rows.push_back(table.rows[chosen[c]]);
    }
  }
  table = std::move(kept);
  return total;
}

}  // namespace kormal::sweep
