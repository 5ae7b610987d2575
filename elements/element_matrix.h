#pragma once
// The local matrix of one model item and the global degrees of freedom it
// belongs to: entry (i, j) is added to global row idx(i), column idx(j).
// N = 8 for a two-node item (beam, oil film, foundation, seal, support mass),
// N = 4 for a disk. Stored column by column, indices from 1.
//
// Node n owns the global degrees of freedom 4n-3 (x), 4n-2 (slope of the x
// deflection), 4n-1 (y), 4n (slope of the y deflection).

#include <array>
#include <cassert>

namespace kormal {

template <int N>
struct ElementMatrix {
  std::array<double, N * N> values{};
  std::array<int, N> indices{};

  double& em(int i, int j) {
    assert(i >= 1 && i <= N && j >= 1 && j <= N);
    return values[static_cast<std::size_t>((i - 1) + (j - 1) * N)];
  }
  double em(int i, int j) const {
    assert(i >= 1 && i <= N && j >= 1 && j <= N);
    return values[static_cast<std::size_t>((i - 1) + (j - 1) * N)];
  }
  int& idx(int i) {
    assert(i >= 1 && i <= N);
    return indices[static_cast<std::size_t>(i - 1)];
  }
  int idx(int i) const {
    assert(i >= 1 && i <= N);
    return indices[static_cast<std::size_t>(i - 1)];
  }
  void clear() { values.fill(0.0); }
};

using ElementMatrix8 = ElementMatrix<8>;
using ElementMatrix4 = ElementMatrix<4>;

// idx of a two-node item joining nodes a and b (a's four first, whatever the order).
void set_two_node_indices(ElementMatrix8& out, int a, int b);
// idx of a disk on node a.
void set_one_node_indices(ElementMatrix4& out, int a);

}  // namespace kormal
