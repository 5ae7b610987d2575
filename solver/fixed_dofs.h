#pragma once
// Removal of the fixed degrees of freedom from the band matrices and the load
// vector, and their restoration in the solution.
//
// nok(1..nfix) lists the fixed global numbers, strictly ascending. Each routine
// makes one compaction pass, so its cost is linear in ndof whatever nfix is,
// and gives exactly what deleting the rows and columns one by one would give.

#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"

namespace kormal {

// The global numbers of the free degrees of freedom in ascending order:
// free[c - 1] is the global number of reduced degree of freedom c.
void free_numbers(int ndof, int nfix, const Array1<int>& nok, LargeVector<int>& free);

// Deletes rows and columns nok(1..nfix) of the ndof x ndof band matrix b:
// afterwards rows 1..nfree hold the reduced matrix in the same band layout and
// rows nfree+1..ndof are zero.
void remove_fixed_dofs(BandMatrix<double>& b, int ndof, int nfix, const Array1<int>& nok);

// Deletes entries nok(1..nfix) of v(1..ndof): v(1..nfree) keeps the others in
// order, v(nfree+1..ndof) becomes zero.
void remove_fixed_entries(Array1<cplx>& v, int ndof, int nfix, const Array1<int>& nok);

// The same for a vector v(1..ndof) that is zero but for the entries
// `nonzero` (ascending, distinct): only those are read and written, so the
// cost is theirs, not ndof's, and v ends as remove_fixed_entries leaves it.
void remove_fixed_entries_of(Array1<cplx>& v, const std::vector<int>& nonzero, int nfix, const Array1<int>& nok);

// Re-inserts a zero at every fixed position: v(1..nfree) in reduced numbering
// becomes v(1..ndof) in global numbering.
void restore_fixed_dofs(Array1<cplx>& v, int ndof, int nfix, const Array1<int>& nok);

}  // namespace kormal
