#pragma once
// Two-node spring-damper items tying the shaft to its surroundings: oil films
// (nl), foundations (nf) and seals (nu), and the support mass of a bearing.
//
// Sign convention: the item matrix is [[-C, +C], [+C, -C]] on the deflection
// degrees of freedom, so a coefficient set restrains the relative motion of its
// nodes (acts as a positive spring or damper) when its direct terms are negative.

#include "driver/arrays.h"
#include "elements/element_matrix.h"

namespace kormal {

// The four coefficient arrays of one kind of item: xx, xy, yx, yy
// (xy: force in x from displacement in y).
struct CoefficientArrays {
  const Array1<double>& xx;
  const Array1<double>& xy;
  const Array1<double>& yx;
  const Array1<double>& yy;
};

void sbear(int k, const Array2<int>& pairs, const CoefficientArrays& c, ElementMatrix8& out);
void dbear(int k, const Array2<int>& pairs, const CoefficientArrays& c, ElementMatrix8& out);
void ifund(int k, const Array2<int>& nf, const Array1<double>& mp, ElementMatrix8& out);

}  // namespace kormal
