#pragma once
// Complex band solver: Gaussian elimination in band storage, rows interchanged
// only at an exactly zero pivot, the right-hand side reduced on the way.

#include "driver/arrays.h"
#include "driver/text_file.h"
#include "solution/band_matrix.h"

namespace kormal {

// Where the solver writes its fatal messages: the console and the run log.
struct SolverUnits {
  TextFile& console;
  TextFile& log;
};

// Solves a x = b for n equations; a is n x mband in band storage and is
// destroyed, b(1..n) receives x. On failure writes the message, closes the log
// and throws SolverFailure:
//   n <= mband          log only:            "/5X,' N<=MBAND - PROC. CBAND ',/"
//   zero pivot at k     console, then log:   "/5X,' ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=',I8"
void cband(int n, int mband, BandMatrix<cplx>& a, Array1<cplx>& b, const SolverUnits& units);

}  // namespace kormal
