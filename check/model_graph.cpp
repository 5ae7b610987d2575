/*
 * Derives graph views of a rotor model from its node tables nw, nl, nf and nu: a flat list of
 * two-node links, per-node neighbour lists, ground and shaft masks, and the largest node-number
 * gap of the links under a renumbering. Every per-node vector has nnode + 1 slots, indexed by node
 * number, with slot 0 unused.
 */
#include "check/model_graph.h"

#include <algorithm>
#include <cstdlib>

namespace kormal {

std::vector<NodeLink> node_links(const RotorModel& model) {
  std::vector<NodeLink> links;
  // One link per element, two per bearing and one per seal, so the reserve is exact.
  links.reserve(static_cast<std::size_t>(model.nelem + 2 * model.nbear + model.nseal));
  for (int k = 1; k <= model.nelem; ++k) {
    links.push_back({LinkKind::kElement, k, model.nw(k, 1), model.nw(k, 2)});
  }
  for (int k = 1; k <= model.nbear; ++k) {
    links.push_back({LinkKind::kOilFilm, k, model.nl(k, 1), model.nl(k, 2)});
    links.push_back({LinkKind::kFoundation, k, model.nf(k, 1), model.nf(k, 2)});
  }
  for (int k = 1; k <= model.nseal; ++k) {
    links.push_back({LinkKind::kSeal, k, model.nu(k, 1), model.nu(k, 2)});
  }
  return links;
}

std::vector<std::vector<int>> node_neighbours(int nnode, const std::vector<NodeLink>& links) {
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(nnode) + 1);
  for (const NodeLink& link : links) {
    // A link from a node to itself adds no neighbour.
    if (link.a == link.b) continue;
    neighbours[static_cast<std::size_t>(link.a)].push_back(link.b);
    neighbours[static_cast<std::size_t>(link.b)].push_back(link.a);
  }
  for (std::vector<int>& list : neighbours) {
    // Sorting and removing repeats leaves one ascending entry per neighbour, even when several
    // items join the same pair.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return neighbours;
}

std::vector<bool> ground_nodes(const RotorModel& model) {
  std::vector<bool> ground(static_cast<std::size_t>(model.nnode) + 1, false);
  // The second node of every foundation and every seal is taken as ground.
  for (int k = 1; k <= model.nbear; ++k) ground[static_cast<std::size_t>(model.nf(k, 2))] = true;
  for (int k = 1; k <= model.nseal; ++k) ground[static_cast<std::size_t>(model.nu(k, 2))] = true;
  return ground;
}

std::vector<bool> shaft_nodes(const RotorModel& model) {
  std::vector<bool> shaft(static_cast<std::size_t>(model.nnode) + 1, false);
  for (int k = 1; k <= model.nelem; ++k) {
    shaft[static_cast<std::size_t>(model.nw(k, 1))] = true;
    shaft[static_cast<std::size_t>(model.nw(k, 2))] = true;
  }
  return shaft;
}

int largest_link_difference(const std::vector<NodeLink>& links, const std::vector<int>& numbering) {
  // Starting at 1 gives D = 1 when there are no links, or only self-links. Example: a link 3-5
  // under identity numbering gives D = 2, and band width 8 (2 + 1) - 1 = 23.
  int d = 1;
  for (const NodeLink& link : links) {
    d = std::max(d, std::abs(numbering[static_cast<std::size_t>(link.a)] -
                             numbering[static_cast<std::size_t>(link.b)]));
  }
  return d;
}

std::vector<int> identity_numbering(int nnode) {
  std::vector<int> numbering(static_cast<std::size_t>(nnode) + 1);
  // Slot 0 maps to itself too, so the vector can be indexed like any other numbering.
  for (int n = 0; n <= nnode; ++n) numbering[static_cast<std::size_t>(n)] = n;
  return numbering;
}

}  // namespace kormal
