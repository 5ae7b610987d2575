#pragma once
// The picture of the rotor at rest: its deflection line and bending moment
// along the shaft, bearings and disks marked.

#include <string>
#include <vector>

#include "plots/plots.h"

namespace kormal::plots {

struct StaticLinePlot {
  std::vector<double> z;           // axial position of every shaft node [m], ascending
  std::vector<double> deflection;  // [m], y up
  std::vector<double> moment;      // bending moment [N m], positive where the shaft sags
  std::vector<ShapeMark> bearings;  // at their journals
  std::vector<ShapeMark> disks;
};

// Deflection [µm] and bending moment [N·m] against the axial position [m], one
// panel each, every bearing marked in both and every disk above the upper
// one; their labels in as many rows above the upper panel as they need not to
// overlap.
std::string static_svg(const std::string& title, const StaticLinePlot& line);

}  // namespace kormal::plots
