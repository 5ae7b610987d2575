#pragma once
// The vibration ellipse of every node of one run as CSV, for spreadsheets: the
// same quantities as the node blocks of the report, at full precision.

#include <string>

#include "assessment/amplitude_units.h"
#include "base/arrays.h"

namespace kormal::sweep {

// The header: the semi-axes in `units`, the other lengths in its length unit.
std::string ellipse_header(const assessment::AmplitudeUnits& units);

// One row per node 1..nnode from the amplitude table of the solution. A fixed
// node has empty fields and "fixed" for its whirl.
std::string ellipse_table(const Array1<double>& amp, int nnode, const assessment::AmplitudeUnits& units = {});

}  // namespace kormal::sweep
