#pragma once
// The vibration ellipse of every node of one run as CSV, for spreadsheets: the
// same quantities as the node blocks of the report, at full precision.

#include <string>

#include "base/arrays.h"

namespace kormal::tools {

extern const char* const kEllipseHeader;

// One row per node 1..nnode from the amplitude table of the solution. A fixed
// node has empty fields and "fixed" for its whirl.
std::string ellipse_table(const Array1<double>& amp, int nnode);

}  // namespace kormal::tools
