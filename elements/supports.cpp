#include "elements/supports.h"

namespace kormal {

namespace {

// [[-C, +C], [+C, -C]] on the deflection DOFs (1, 3 | 5, 7) with
// C = [[xx, xy], [yx, yy]] (row: force direction, column: displacement
// direction). The slope DOFs 2, 4, 6, 8 get nothing. Not symmetric when xy != yx.
void place_coupling(int k, const Array2<int>& pairs, const CoefficientArrays& c,
                    ElementMatrix8& out) {
  const double xx = c.xx(k);
  const double xy = c.xy(k);
  const double yx = c.yx(k);
  const double yy = c.yy(k);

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

  set_two_node_indices(out, pairs(k, 1), pairs(k, 2));
}

}  // namespace

void sbear(int k, const Array2<int>& pairs, const CoefficientArrays& c, ElementMatrix8& out) {
  place_coupling(k, pairs, c, out);  // stiffness [N/m]
}

void dbear(int k, const Array2<int>& pairs, const CoefficientArrays& c, ElementMatrix8& out) {
  place_coupling(k, pairs, c, out);  // damping [N s/m]
}

void ifund(int k, const Array2<int>& nf, const Array1<double>& mp, ElementMatrix8& out) {
  const double m = mp(k);  // support mass [kg]; slopes get no inertia
  out.clear();
  out.em(1, 1) = m;
  out.em(3, 3) = m;
  out.em(5, 5) = m;
  out.em(7, 7) = m;
  set_two_node_indices(out, nf(k, 1), nf(k, 2));
}

}  // namespace kormal
