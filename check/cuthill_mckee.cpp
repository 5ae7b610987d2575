/*
 * Orders the nodes selected by `include` so that linked nodes get close positions, by handing them
 * to Boost.Graph. The included nodes are renumbered as dense vertices 0.., an undirected graph is
 * built with each link once, and the vertex order Boost returns is mapped back to node numbers.
 */
#include "check/cuthill_mckee.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>

namespace kormal {

std::vector<int> cuthill_mckee_order(const std::vector<std::vector<int>>& neighbours,
                                     const std::vector<bool>& include) {
  using Graph = boost::adjacency_list<
      boost::vecS, boost::vecS, boost::undirectedS,
      boost::property<boost::vertex_color_t, boost::default_color_type,
                      boost::property<boost::vertex_degree_t, int>>>;
  using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

  std::vector<int> node_of;  // vertex -> node
  // Excluded nodes keep -1 here, so links to them drop out at the edge test below.
  std::vector<int> vertex_of(neighbours.size(), -1);
  for (std::size_t n = 1; n < neighbours.size(); ++n) {
    if (!include[n]) continue;
    vertex_of[n] = static_cast<int>(node_of.size());
    node_of.push_back(static_cast<int>(n));
  }
  Graph graph(node_of.size());
  for (std::size_t v = 0; v < node_of.size(); ++v) {
    const int node = node_of[v];
    for (int other : neighbours[static_cast<std::size_t>(node)]) {
      const int w = vertex_of[static_cast<std::size_t>(other)];
      // The lists are symmetric, so keeping only w > v adds each pair once. The test also drops
      // the -1 of excluded neighbours and any self-loop.
      if (w > static_cast<int>(v)) boost::add_edge(v, static_cast<std::size_t>(w), graph);
    }
  }
  std::vector<Vertex> order(node_of.size());
  // Called without a start vertex, the ordering picks a pseudo-peripheral start for each connected
  // part on its own, using the colour and degree maps as work space.
  boost::cuthill_mckee_ordering(graph, order.begin(), boost::get(boost::vertex_color, graph),
                                boost::make_degree_map(graph));
  std::vector<int> nodes;
  nodes.reserve(order.size());
  for (Vertex v : order) nodes.push_back(node_of[v]);
  return nodes;
}

}  // namespace kormal
