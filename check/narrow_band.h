#pragma once
// A numbering of the nodes that narrows the band of the system matrix.

#include <vector>

#include "model/model.h"

namespace kormal {

// new = numbering[old] for old = 1..nnode (index 0 unused), a permutation of
// 1..nnode. The shaft nodes are taken in Cuthill-McKee order; the housing and
// ground nodes of every bearing and the ground of every seal are placed around
// their shaft node, in the arrangement that keeps the differences along the
// items smallest. A plain Cuthill-McKee order of the whole graph and the given
// numbering compete with it: the narrowest band wins, and of equal ones the
// given numbering.
std::vector<int> narrow_band_numbering(const RotorModel& model);

}  // namespace kormal
