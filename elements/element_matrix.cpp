#include "elements/element_matrix.h"

namespace kormal {

// Node n owns 4n-3 (x), 4n-2 (x slope), 4n-1 (y), 4n (y slope). The first
// node of the item always comes first, even when its number is the higher one.
void set_two_node_indices(ElementMatrix8& out, int a, int b) {
  out.idx(1) = 4 * a - 3;
  out.idx(2) = 4 * a - 2;
  out.idx(3) = 4 * a - 1;
  out.idx(4) = 4 * a;
  out.idx(5) = 4 * b - 3;
  out.idx(6) = 4 * b - 2;
  out.idx(7) = 4 * b - 1;
  out.idx(8) = 4 * b;
}

void set_one_node_indices(ElementMatrix4& out, int a) {
  out.idx(1) = 4 * a - 3;
  out.idx(2) = 4 * a - 2;
  out.idx(3) = 4 * a - 1;
  out.idx(4) = 4 * a;
}

}  // namespace kormal
