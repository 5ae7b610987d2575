#include "api/placement.h"

#include <algorithm>
#include <cmath>

#include "api/lateral_rules.h"

namespace kormal::api {

const char* rule_text(PlacementRule rule) {
  switch (rule) {
    case PlacementRule::kOneAntinode: return "one antinode";
    case PlacementRule::kOverhung: return "overhung";
    case PlacementRule::kTwoAntinodes: return "two antinodes";
  }
  return "";
}

std::vector<double> signed_deflections(const std::vector<std::complex<double>>& x,
                                       const std::vector<std::complex<double>>& y) {
  std::size_t ref = 0;
  double largest = -1;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double m = std::norm(x[i]) + std::norm(y[i]);
    if (m > largest) {
      largest = m;
      ref = i;
    }
  }
  std::vector<double> out(x.size(), 0.0);
  if (x.empty() || !(largest > 0)) return out;
  const bool use_x = std::abs(x[ref]) >= std::abs(y[ref]);
  const std::vector<std::complex<double>>& c = use_x ? x : y;
  const std::complex<double> turn = std::conj(c[ref]) / std::abs(c[ref]);
  for (std::size_t i = 0; i < c.size(); ++i) out[i] = (c[i] * turn).real();
  return out;
}

std::vector<std::size_t> antinodes(const std::vector<ShapeStation>& stations) {
  double largest = 0;
  for (const ShapeStation& s : stations) largest = std::max(largest, std::fabs(s.deflection));
  std::vector<std::size_t> out;
  if (!(largest > 0)) return out;
  const double zero = 1e-9 * largest;
  std::size_t i = 0;
  while (i < stations.size()) {
    if (std::fabs(stations[i].deflection) <= zero) {
      ++i;
      continue;
    }
    const bool positive = stations[i].deflection > 0;
    std::size_t best = i;
    while (i < stations.size() && std::fabs(stations[i].deflection) > zero &&
           (stations[i].deflection > 0) == positive) {
      if (std::fabs(stations[i].deflection) > std::fabs(stations[best].deflection)) best = i;
      ++i;
    }
    if (std::fabs(stations[best].deflection) >= kAntinodeShare * largest) out.push_back(best);
  }
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
    return std::fabs(stations[a].deflection) > std::fabs(stations[b].deflection);
  });
  return out;
}

namespace {

const JournalStation& nearest_journal(const std::vector<JournalStation>& journals, double z) {
  std::size_t best = 0;
  for (std::size_t j = 1; j < journals.size(); ++j) {
    if (std::fabs(journals[j].z - z) < std::fabs(journals[best].z - z)) best = j;
  }
  return journals[best];
}

UnbalancePlacement unbalance(int node, double w_kg, double phase, double mcs_rpm) {
  return {node, w_kg, kUnbalanceMultiple * unbalance_g_mm(w_kg, mcs_rpm), phase};
}

}  // namespace

CasePlacement place_unbalance(const std::vector<ShapeStation>& stations, const std::vector<JournalStation>& journals,
                              const double outboard_kg[2], double mcs_rpm) {
  CasePlacement out;
  const std::vector<std::size_t> peaks = antinodes(stations);
  if (peaks.empty() || journals.empty()) return out;
  const ShapeStation& first = stations[peaks.front()];
  std::size_t other = peaks.size();
  for (std::size_t k = 1; k < peaks.size(); ++k) {
    if ((stations[peaks[k]].deflection > 0) != (first.deflection > 0)) {
      other = peaks[k];
      break;
    }
  }
  if (other == peaks.size()) {
    double zmin = journals.front().z, zmax = journals.front().z, total = 0;
    for (const JournalStation& j : journals) {
      zmin = std::min(zmin, j.z);
      zmax = std::max(zmax, j.z);
      total += std::fabs(j.load_n);
    }
    if (first.z < zmin || first.z > zmax) {
      out.rule = PlacementRule::kOverhung;
      out.unbalances.push_back(unbalance(first.node, outboard_kg[first.z < zmin ? 0 : 1], 0.0, mcs_rpm));
    } else {
      out.rule = PlacementRule::kOneAntinode;
      out.unbalances.push_back(unbalance(first.node, total / kStandardGravity, 0.0, mcs_rpm));
    }
    return out;
  }
  out.rule = PlacementRule::kTwoAntinodes;
  const ShapeStation& second = stations[other];
  for (const ShapeStation* s : {&first, &second}) {
    const JournalStation& j = nearest_journal(journals, s->z);
    out.unbalances.push_back(unbalance(s->node, std::fabs(j.load_n) / kStandardGravity, s->deflection > 0 ? 0.0 : 180.0, mcs_rpm));
  }
  std::stable_sort(out.unbalances.begin(), out.unbalances.end(),
                   [](const UnbalancePlacement& a, const UnbalancePlacement& b) { return a.phase_deg < b.phase_deg; });
  return out;
}

}  // namespace kormal::api
