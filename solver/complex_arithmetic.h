#pragma once
// Complex products and quotients of the band solvers, written out as plain
// formulas: the library division scales its operands against overflow and both
// library operators treat infinities and NaNs specially, which can change the
// last bit of a result, and the reports are compared digit by digit.

#include <cmath>

#include "base/arrays.h"

namespace kormal {

// (a + ib)(c + id) = (ac - bd) + i(ad + bc)
inline cplx cmul(cplx x, cplx y) {
  const double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
  return cplx(a * c - b * d, a * d + b * c);
}

// (a + ib)/(c + id) = ((ac + bd) + i(bc - ad)) / (c^2 + d^2), no scaling.
inline cplx cdiv(cplx x, cplx y) {
  const double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
  const double den = c * c + d * d;
  return cplx((a * c + b * d) / den, (b * c - a * d) / den);
}

// Exactly zero: both parts compare equal to 0.0 (a NaN never does).
inline bool is_zero(cplx x) { return x.real() == 0.0 && x.imag() == 0.0; }

inline bool is_finite(cplx x) { return std::isfinite(x.real()) && std::isfinite(x.imag()); }

}  // namespace kormal
