#include "check/narrow_band.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <numeric>

#include "check/cuthill_mckee.h"
#include "check/model_graph.h"

namespace kormal {
namespace {

using Neighbours = std::vector<std::vector<int>>;

// A block whose arrangements are all tried: 6 nodes give 720 of them.
constexpr std::size_t kLargestSearchedBlock = 6;

std::vector<int> numbering_of_order(const std::vector<int>& order, int nnode) {
  std::vector<int> numbering(static_cast<std::size_t>(nnode) + 1, 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    numbering[static_cast<std::size_t>(order[i])] = static_cast<int>(i) + 1;
  }
  return numbering;
}

// The nodes that are not shaft nodes, each given to the shaft node it is
// reached from first (breadth first, shaft nodes in their order).
std::vector<std::vector<int>> attached_nodes(const Neighbours& neighbours,
                                             const std::vector<bool>& shaft,
                                             const std::vector<int>& shaft_order,
                                             std::vector<bool>& attached) {
  std::vector<int> owner(neighbours.size(), -1);
  std::vector<std::vector<int>> blocks(shaft_order.size());
  std::deque<int> queue;
  for (std::size_t i = 0; i < shaft_order.size(); ++i) {
    owner[static_cast<std::size_t>(shaft_order[i])] = static_cast<int>(i);
    queue.push_back(shaft_order[i]);
  }
  while (!queue.empty()) {
    const int u = queue.front();
    queue.pop_front();
    for (int w : neighbours[static_cast<std::size_t>(u)]) {
      const auto wi = static_cast<std::size_t>(w);
      if (shaft[wi] || owner[wi] >= 0) continue;
      owner[wi] = owner[static_cast<std::size_t>(u)];
      blocks[static_cast<std::size_t>(owner[wi])].push_back(w);
      attached[wi] = true;
      queue.push_back(w);
    }
  }
  return blocks;
}

struct Arrangement {
  int worst = 0;     // largest difference along an item once the block is placed
  int trailing = 0;  // places from the shaft node to the end of the block
};

// Places `block` (the shaft node first) at positions from `first` on in the
// order `perm` and measures it against the nodes placed so far.
Arrangement measure(const std::vector<int>& block, const std::vector<std::size_t>& perm, int first,
                    const Neighbours& neighbours, const std::vector<bool>& shaft,
                    std::vector<int>& position) {
  for (std::size_t i = 0; i < perm.size(); ++i) {
    position[static_cast<std::size_t>(block[perm[i]])] = first + static_cast<int>(i);
  }
  Arrangement result;
  for (int u : block) {
    const int pu = position[static_cast<std::size_t>(u)];
    for (int w : neighbours[static_cast<std::size_t>(u)]) {
      const int pw = position[static_cast<std::size_t>(w)];
      if (pw > 0) result.worst = std::max(result.worst, std::abs(pu - pw));
    }
  }
  const int shaft_node = block.front();
  const int last = first + static_cast<int>(block.size()) - 1;
  for (int w : neighbours[static_cast<std::size_t>(shaft_node)]) {
    if (shaft[static_cast<std::size_t>(w)] && position[static_cast<std::size_t>(w)] == 0) {
      // The next shaft node comes right after the block at the nearest.
      result.trailing = last + 1 - position[static_cast<std::size_t>(shaft_node)];
      break;
    }
  }
  for (int u : block) position[static_cast<std::size_t>(u)] = 0;
  return result;
}

// Places one shaft node and its attached nodes at positions from `first` on.
void place_block(const std::vector<int>& block, int first, const Neighbours& neighbours,
                 const std::vector<bool>& shaft, std::vector<int>& position) {
  std::vector<std::size_t> perm(block.size());
  std::iota(perm.begin(), perm.end(), std::size_t{0});
  std::vector<std::size_t> best = perm;
  if (block.size() <= kLargestSearchedBlock) {
    Arrangement best_measure = measure(block, perm, first, neighbours, shaft, position);
    while (std::next_permutation(perm.begin(), perm.end())) {
      const Arrangement m = measure(block, perm, first, neighbours, shaft, position);
      const int score = std::max(m.worst, m.trailing);
      const int best_score = std::max(best_measure.worst, best_measure.trailing);
      if (score < best_score || (score == best_score && m.trailing < best_measure.trailing)) {
        best = perm;
        best_measure = m;
      }
    }
  }
  for (std::size_t i = 0; i < best.size(); ++i) {
    position[static_cast<std::size_t>(block[best[i]])] = first + static_cast<int>(i);
  }
}

std::vector<int> journal_numbering(const RotorModel& model, const Neighbours& neighbours) {
  const std::vector<bool> shaft = shaft_nodes(model);
  std::vector<int> shaft_order = cuthill_mckee_order(neighbours, shaft);
  // The reversed order has the same band; the shaft keeps its direction.
  if (!shaft_order.empty() && shaft_order.front() > shaft_order.back()) {
    std::reverse(shaft_order.begin(), shaft_order.end());
  }
  std::vector<bool> attached(neighbours.size(), false);
  const std::vector<std::vector<int>> blocks =
      attached_nodes(neighbours, shaft, shaft_order, attached);

  std::vector<int> position(neighbours.size(), 0);
  int next = 1;
  for (std::size_t i = 0; i < shaft_order.size(); ++i) {
    std::vector<int> block{shaft_order[i]};
    block.insert(block.end(), blocks[i].begin(), blocks[i].end());
    place_block(block, next, neighbours, shaft, position);
    next += static_cast<int>(block.size());
  }
  // Nodes reached from no shaft node keep their own Cuthill-McKee order at the end.
  std::vector<bool> rest(neighbours.size(), false);
  for (std::size_t n = 1; n < neighbours.size(); ++n) rest[n] = !shaft[n] && !attached[n];
  for (int n : cuthill_mckee_order(neighbours, rest)) position[static_cast<std::size_t>(n)] = next++;
  return position;
}

}  // namespace

std::vector<int> narrow_band_numbering(const RotorModel& model) {
  const std::vector<NodeLink> links = node_links(model);
  const Neighbours neighbours = node_neighbours(model.nnode, links);

  std::vector<int> best = identity_numbering(model.nnode);
  int best_d = largest_link_difference(links, best);
  const std::vector<bool> every(neighbours.size(), true);
  for (std::vector<int> candidate :
       {journal_numbering(model, neighbours),
        numbering_of_order(cuthill_mckee_order(neighbours, every), model.nnode)}) {
    const int d = largest_link_difference(links, candidate);
    if (d < best_d) {
      best_d = d;
      best = std::move(candidate);
    }
  }
  return best;
}

}  // namespace kormal
