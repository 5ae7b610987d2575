#pragma once
// Complex band solver: Gaussian elimination in band storage, rows interchanged
// only at an exactly zero pivot, the right-hand side reduced on the way.

#include "base/arrays.h"
#include "solver/band_matrix.h"

namespace kormal {

struct BandSolveStatus {
  enum class Kind {
    kSolved,
    kOrderNotAboveBandWidth,  // n <= mband: nothing is computed
    kZeroPivot,               // column `step` is zero from its diagonal down
    kNotFinite,               // the solution holds an infinity or a NaN at node `node`
  };
  Kind kind = Kind::kSolved;
  int step = 0;  // the elimination step of a zero pivot (1..n)
  int node = 0;  // the first node whose response is not finite

  bool solved() const { return kind == Kind::kSolved; }
};

// Solves a x = b for n equations; a is n x mband in band storage and is
// destroyed, b(1..n) receives x. Writes nothing; on failure a and b hold what
// the elimination had reached.
BandSolveStatus solve_band_system(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b);

}  // namespace kormal
