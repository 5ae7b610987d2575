#pragma once
// Gaussian elimination of a complex band matrix within the profile of its
// band, for as long as every step is regular. Rows come in one at a time and
// pivot rows go out as soon as they are normalised, so the caller decides
// where the matrix lives: whole in band storage, or produced row by row with
// only the pivot rows kept.

#include <vector>

#include "base/arrays.h"

namespace kormal {

// The way rows enter the elimination and leave it. Band columns are counted
// from 1 as in band storage (n rows, mband = 2 m + 1 band columns).
class ProfileRows {
 public:
  virtual ~ProfileRows() = default;
  // Writes band columns 1..mband of row i, as held in band storage (the
  // diagonal in band column m + 1), to row[0..mband-1]. Rows enter in
  // increasing order, each once.
  virtual void enter(int i, cplx* row) = 0;
  // Row i as the elimination leaves it: row[j - 1] is band column j for
  // j = 1..mband, and band column 1 refers to matrix column i. A pivot row
  // leaves normalised (the pivot itself not divided) with zeros beyond band
  // column m + 1; at an irregular step, the rows still being eliminated leave
  // as they stand.
  virtual void leave(int i, const cplx* row) = 0;
};

// Storage of an elimination, kept between solves.
struct ProfileWindow {
  std::vector<cplx> slots;    // m + 1 rows, each with room to shift m places
  std::vector<cplx*> view;    // band column 1 of each slot's row
  std::vector<cplx> staging;  // an entering row of the first m, before it is left-justified
  std::vector<cplx> factor;   // the factors of one step
  std::vector<double> swapped;  // the pivot row with real and imaginary parts swapped
};

// Eliminates steps k = 1, 2, ... of the n x n system (n > mband) while each
// step is regular: no row interchange is needed, and the pivot, its modulus
// squared and every factor are finite, the modulus squared not zero. x(1..n)
// is reduced on the way. Returns the first step that is not regular, after
// rows k..min(k + m, n) have left as they stand; n + 1 when every step was
// regular. The results are those of the complete elimination, bit for bit.
int eliminate_in_profile(int n, int mband, ProfileRows& rows, cplx* x, ProfileWindow& window);

}  // namespace kormal
