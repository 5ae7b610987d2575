#pragma once
// Cuthill-McKee order of the nodes of a graph (Boost.Graph), each connected
// part started from a pseudo-peripheral node.

#include <vector>

namespace kormal {

// `neighbours` lists the neighbours of nodes 1..n (index 0 unused); `include`
// marks the nodes to order (the graph restricted to them). Returns those nodes
// in Cuthill-McKee order.
std::vector<int> cuthill_mckee_order(const std::vector<std::vector<int>>& neighbours,
                                     const std::vector<bool>& include);

}  // namespace kormal
