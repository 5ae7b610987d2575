#pragma once
// The pictures: orbits of one run, the deflected shape along the shaft, and
// Bode and polar plots of a sweep. Each function returns a whole SVG document.

#include <string>
#include <vector>

#include "report/ellipse.h"
#include "tools/orbit_summary.h"
#include "tools/result_reading.h"
#include "tools/shaft_line.h"

namespace kormal::tools {

struct OrbitPanel {
  std::string title;                // "node 8", "bearing 1 (journal 3 - housing 4)"
  std::vector<OrbitPoint> points;   // one revolution from t = 0; empty: no motion
};

// One panel per orbit: the orbit as one closed path (class "orbit"), its major
// axis through the centre and the starting point at t = 0 marked.
std::string orbits_svg(const std::string& title, const std::vector<OrbitPanel>& panels);

struct ShapeMark {
  std::string label;  // "B1", "D2"
  double z = 0;       // axial position [m]
};

// Semi-major axis against axial position, bearings and disks marked.
std::string shape_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                      const std::vector<double>& semi_major, const std::vector<ShapeMark>& bearings,
                      const std::vector<ShapeMark>& disks);

// Amplitude (x, y, semi-major axis) and phase (x, y) against rpm, the
// operating speed and the peaks of the semi-major axis marked.
std::string bode_svg(const std::string& title, const SweepTable& table, double operating_rpm);

// The x and y response vectors (amplitude, phase) traced over the speeds,
// the lowest and highest speed and the one nearest the operating speed labelled.
std::string polar_svg(const std::string& title, const SweepTable& table, double operating_rpm);

}  // namespace kormal::tools
