#pragma once
// What the solution of a case costs, estimated from its size before it runs.

namespace kormal {

struct SolveCost {
  double bytes = 0;    // band matrices and solution vectors
  double seconds = 0;  // assembly, removal of fixed degrees of freedom and solve
  bool too_narrow = false;  // nfree <= mband: the band solver refuses the system
};

// Three real ndof x mband band matrices, one complex nfree x mband, the
// vectors of the solution; the time from rates measured on generated cases
// (about 1.4 ns per byte of band storage for assembly and its first touch,
// 0.6 ns per complex multiply-add of the elimination, nfree m mband of them).
SolveCost estimate_solve_cost(long long ndof, long long nfree, int mband);

}  // namespace kormal
