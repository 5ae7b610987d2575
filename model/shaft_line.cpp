#include "model/shaft_line.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kormal {

std::vector<ShaftStation> shaft_stations(const RotorModel& model) {
  // Neighbours of every shaft node with the length to them. A shaft is a chain
  // of elements, whichever way round each element is given: positions add the
  // lengths along the chain from one end.
  std::map<int, std::vector<std::pair<int, double>>> next;
  for (int k = 1; k <= model.nelem; ++k) {
    next[model.nw(k, 1)].emplace_back(model.nw(k, 2), model.l(k));
    next[model.nw(k, 2)].emplace_back(model.nw(k, 1), model.l(k));
  }
  std::map<int, double> z;
  double offset = 0.0;
  // Start each piece at a node with one neighbour (a shaft end), lowest number
  // first; a closed ring (no ends) starts at its lowest node.
  std::vector<int> starts;
  for (const auto& [node, links] : next) if (links.size() == 1) starts.push_back(node);
  for (const auto& entry : next) starts.push_back(entry.first);
  for (int start : starts) {
    if (z.count(start)) continue;
    std::vector<std::pair<int, double>> stack{{start, 0.0}};
    std::map<int, double> piece;
    while (!stack.empty()) {
      const auto [node, position] = stack.back();
      stack.pop_back();
      if (piece.count(node) || z.count(node)) continue;
      piece[node] = position;
      for (const auto& [other, length] : next[node]) stack.emplace_back(other, position + length);
    }
    double low = 0.0, high = 0.0;
    for (const auto& [node, position] : piece) {
      low = std::min(low, position);
      high = std::max(high, position);
    }
    for (const auto& [node, position] : piece) z[node] = offset + position - low;
    offset += high - low;
  }
  std::vector<ShaftStation> stations;
  for (const auto& [node, position] : z) stations.push_back(ShaftStation{node, position});
  std::stable_sort(stations.begin(), stations.end(),
                   [](const ShaftStation& a, const ShaftStation& b) { return a.z < b.z; });
  return stations;
}

}  // namespace kormal
