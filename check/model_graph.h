#pragma once
// The nodes of a rotor model as a graph: every two-node item (beam element,
// oil film, foundation, seal) joins its two nodes.

#include <vector>

#include "model/model.h"

namespace kormal {

enum class LinkKind { kElement, kOilFilm, kFoundation, kSeal };

struct NodeLink {
  LinkKind kind;
  int item;  // record number k of the element, bearing or seal
  int a;     // first node
  int b;     // second node
};

// Every two-node item of the model, elements first, then per bearing its oil
// film and foundation, then the seals.
std::vector<NodeLink> node_links(const RotorModel& model);

// Neighbours of every node 1..nnode (index 0 unused), each neighbour once.
std::vector<std::vector<int>> node_neighbours(int nnode, const std::vector<NodeLink>& links);

// Nodes held in all four degrees of freedom: the ground of every foundation and seal.
std::vector<bool> ground_nodes(const RotorModel& model);

// Nodes at an end of a beam element.
std::vector<bool> shaft_nodes(const RotorModel& model);

// The largest difference of the numbers (after `numbering`, new = numbering[old])
// of the two nodes of any item, at least 1: the D of the band width 8 (D + 1) - 1.
int largest_link_difference(const std::vector<NodeLink>& links, const std::vector<int>& numbering);

// The numbering that leaves every node where it is.
std::vector<int> identity_numbering(int nnode);

}  // namespace kormal
