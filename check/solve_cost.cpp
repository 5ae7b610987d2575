/*
 * Estimates the memory and time of a solve from the degrees of freedom, the free ones and the band
 * width, using fixed rates per byte and per elimination step.
 */
#include "check/solve_cost.h"

namespace kormal {

SolveCost estimate_solve_cost(long long ndof, long long nfree, int mband) {
  constexpr double kSecondsPerBandByte = 1.4e-9;
  constexpr double kSecondsPerEliminationStep = 0.6e-9;
  const double band = static_cast<double>(mband);
  // Integer division: mband = 23 gives 11.
  const double half = static_cast<double>((mband - 1) / 2);
  SolveCost cost;
  const double band_bytes = (3.0 * 8.0 * static_cast<double>(ndof) + 16.0 * static_cast<double>(nfree)) * band;
  cost.bytes = band_bytes + (3.0 * 16.0 + 8.0) * static_cast<double>(ndof);
  cost.seconds = kSecondsPerBandByte * band_bytes +
                 kSecondsPerEliminationStep * static_cast<double>(nfree) * half * band;
  cost.too_narrow = nfree <= mband;
  return cost;
}

}  // namespace kormal
