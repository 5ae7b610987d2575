#include "modal/real_band.h"

#include <algorithm>

namespace kormal::modal {

void band_multiply(const RealBand& a, const double* x, double* y) {
  for (int r = 0; r < a.n; ++r) {
    const int first = std::max(0, r - a.m);
    const int last = std::min(a.n - 1, r + a.m);
    double s = 0.0;
    for (int c = first; c <= last; ++c) s += a.a[a.offset(r, c)] * x[c];
    y[r] = s;
  }
}

}  // namespace kormal::modal
