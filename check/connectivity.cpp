/*
 * Reports two defects of a rotor model's node graph: nodes that no item joins, and connected
 * groups that reach no ground node. ungrounded_groups builds two neighbour lists from the same
 * links. The one with every link decides which nodes may start a search. The one with only
 * force-carrying links drives a breadth-first search, and a group is reported when none of its
 * nodes is a ground node.
 */
#include "check/connectivity.h"

#include <algorithm>

#include "check/model_graph.h"

namespace kormal {

std::vector<int> unjoined_nodes(const RotorModel& model) {
  const auto neighbours = node_neighbours(model.nnode, node_links(model));
  std::vector<int> nodes;
  for (int n = 1; n <= model.nnode; ++n) {
    // Neighbour lists are indexed by node number directly, with slot 0 unused, so n needs no
    // shift.
    if (neighbours[static_cast<std::size_t>(n)].empty()) nodes.push_back(n);
  }
  return nodes;
}

namespace {

bool any_nonzero(std::initializer_list<const Array1<double>*> columns, int k) {
  for (const Array1<double>* c : columns) {
    // The support counts as holding when even one of its eight coefficients for record k is
    // non-zero.
    if ((*c)(k) != 0) return true;
  }
  return false;
}

// The links that carry a force: every element, and the supports with a
// non-zero coefficient.
std::vector<NodeLink> holding_links(const RotorModel& m) {
  std::vector<NodeLink> links;
  for (const NodeLink& link : node_links(m)) {
    const int k = link.item;
    bool holds = true;
    switch (link.kind) {
      // An element always carries force, whatever its values.
      case LinkKind::kElement: break;
      case LinkKind::kOilFilm:
        holds = any_nonzero({&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy}, k);
        break;
      case LinkKind::kFoundation:
        holds = any_nonzero({&m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy}, k);
        break;
      case LinkKind::kSeal:
        holds = any_nonzero({&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx, &m.ucxy, &m.ucyx, &m.ucyy}, k);
        break;
    }
    if (holds) links.push_back(link);
  }
  return links;
}

}  // namespace

std::vector<std::vector<int>> ungrounded_groups(const RotorModel& model) {
  const auto joined = node_neighbours(model.nnode, node_links(model));
  const auto neighbours = node_neighbours(model.nnode, holding_links(model));
  const std::vector<bool> ground = ground_nodes(model);
  std::vector<bool> seen(neighbours.size(), false);
  std::vector<std::vector<int>> groups;
  for (int start = 1; start <= model.nnode; ++start) {
    // Nodes joined by no link are skipped and left to unjoined_nodes. A node joined only by
    // all-zero supports still starts a search, usually ending in a group of just itself.
    if (seen[static_cast<std::size_t>(start)] || joined[static_cast<std::size_t>(start)].empty()) continue;
    std::vector<int> group{start};
    seen[static_cast<std::size_t>(start)] = true;
    bool grounded = false;
    // The group doubles as the search queue: i walks it while newly found nodes are appended.
    for (std::size_t i = 0; i < group.size(); ++i) {
      const auto u = static_cast<std::size_t>(group[i]);
      // The search goes on after ground is found so the whole group is marked seen and none of its
      // nodes starts another group. Example: element 1-2 and foundation 3-4 with ground node 4
      // give the reported group {1,2}, while {3,4} is held.
      grounded = grounded || ground[u];
      for (int w : neighbours[u]) {
        if (!seen[static_cast<std::size_t>(w)]) {
          seen[static_cast<std::size_t>(w)] = true;
          group.push_back(w);
        }
      }
    }
    if (!grounded) {
      // Search order is not ascending. Groups still come out ordered by smallest node, because
      // starts ascend and any smaller node of the same group would already have started it.
      std::sort(group.begin(), group.end());
      groups.push_back(std::move(group));
    }
  }
  return groups;
}

}  // namespace kormal
