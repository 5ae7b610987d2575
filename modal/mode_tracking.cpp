#include "modal/mode_tracking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kormal::modal {

double modal_assurance(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  cplx ab(0.0, 0.0);
  double aa = 0.0, bb = 0.0;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    ab += std::conj(a[i]) * b[i];
    aa += std::norm(a[i]);
    bb += std::norm(b[i]);
  }
  if (aa == 0.0 || bb == 0.0) return 0.0;
  return std::norm(ab) / (aa * bb);
}

bool better_match(const MatchQuality& a, const MatchQuality& b) {
  const double ra = std::round(a.mac * 1000.0), rb = std::round(b.mac * 1000.0);
  if (ra != rb) return ra > rb;
  return a.frequency_gap < b.frequency_gap;
}

std::vector<int> match_modes(const std::vector<Mode>& from, const std::vector<Mode>& to) {
  struct Pair {
    int from;
    int to;
    MatchQuality quality;
  };
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < from.size(); ++i) {
    for (std::size_t k = 0; k < to.size(); ++k) {
      const double mac = modal_assurance(from[i].shape, to[k].shape);
      if (mac < kLeastAssurance) continue;
      pairs.push_back({static_cast<int>(i), static_cast<int>(k),
                       {mac, std::fabs(from[i].frequency - to[k].frequency)}});
    }
  }
  // Ties in quality keep the order of rows, so that the result does not
  // depend on the sort.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return better_match(a.quality, b.quality); });
  std::vector<int> source(to.size(), -1);
  std::vector<bool> taken(from.size(), false);
  for (const Pair& p : pairs) {
    if (taken[static_cast<std::size_t>(p.from)] || source[static_cast<std::size_t>(p.to)] >= 0) continue;
    taken[static_cast<std::size_t>(p.from)] = true;
    source[static_cast<std::size_t>(p.to)] = p.from;
  }
  return source;
}

std::vector<std::vector<int>> track_modes(const std::vector<SpeedModes>& scan) {
  std::vector<std::vector<int>> branch(scan.size());
  int next = 0;
  for (std::size_t s = 0; s < scan.size(); ++s) {
    if (scan[s].status != EigenStatus::kOk) continue;
    const std::vector<Mode>& modes = scan[s].result.modes;
    branch[s].assign(modes.size(), -1);
    if (s > 0 && scan[s - 1].status == EigenStatus::kOk) {
      const std::vector<int> source = match_modes(scan[s - 1].result.modes, modes);
      for (std::size_t j = 0; j < modes.size(); ++j) {
        if (source[j] >= 0) branch[s][j] = branch[s - 1][static_cast<std::size_t>(source[j])];
      }
    }
    for (int& b : branch[s]) {
      if (b < 0) b = next++;
    }
  }
  return branch;
}

}  // namespace kormal::modal
