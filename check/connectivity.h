#pragma once
// How the nodes of a rotor model hang together.

#include <vector>

#include "model/model.h"

namespace kormal {

// Nodes 1..nnode that no element, oil film, foundation or seal joins to another
// node, ascending.
std::vector<int> unjoined_nodes(const RotorModel& model);

// The connected groups of nodes without a ground node: a rotor, a piece of
// one or a housing, held by nothing. Nodes are connected by the elements and
// by the oil films, foundations and seals with a non-zero coefficient (one
// whose eight coefficients are all zero holds nothing); nodes joined to
// nothing at all are left out. Each group ascending, groups in the order of
// their smallest node.
std::vector<std::vector<int>> ungrounded_groups(const RotorModel& model);

}  // namespace kormal
