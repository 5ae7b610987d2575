#include "elements/supports.h"

namespace kormal {

namespace {

// [[-C, +C], [+C, -C]] on the deflection DOFs (1, 3 | 5, 7) with
// C = [[xx, xy], [yx, yy]] (row: force direction, column: displacement
// direction). The slope DOFs 2, 4, 6, 8 get nothing. Not symmetric when xy != yx.
void place_coupling(const SupportElement& c, ElementMatrix8& out) {
  const double xx = c.xx;
  const double xy = c.xy;
  const double yx = c.yx;
  const double yy = c.yy;

  out.clear();
  // Node a rows.
  out.em(1, 1) = -xx;
  out.em(1, 3) = -xy;
  out.em(1, 5) = xx;
  out.em(1, 7) = xy;
  out.em(3, 1) = -yx;
  out.em(3, 3) = -yy;
  out.em(3, 5) = yx;
  out.em(3, 7) = yy;
  // Node b rows.
  out.em(5, 1) = xx;
  out.em(5, 3) = xy;
  out.em(5, 5) = -xx;
  out.em(5, 7) = -xy;
  out.em(7, 1) = yx;
  out.em(7, 3) = yy;
  out.em(7, 5) = -yx;
  out.em(7, 7) = -yy;

  set_two_node_indices(out, c.node_a, c.node_b);
}

}  // namespace

void support_stiffness(const SupportElement& stiffness, ElementMatrix8& out) {
  place_coupling(stiffness, out);  // [N/m]
}

void support_damping(const SupportElement& damping, ElementMatrix8& out) {
  place_coupling(damping, out);  // [N s/m]
}

void support_mass(const SupportMass& support, ElementMatrix8& out) {
  const double m = support.mass;  // [kg]; slopes get no inertia
  out.clear();
  out.em(1, 1) = m;
  out.em(3, 3) = m;
  out.em(5, 5) = m;
  out.em(7, 7) = m;
  set_two_node_indices(out, support.housing, support.ground);
}

}  // namespace kormal
