#pragma once
// The pictures: orbits of one run, the deflected shape along the shaft, and
// Bode and polar plots of a sweep. Each function returns a whole SVG document.
// Amplitudes are drawn in the units asked for; positions (orbits, the shape)
// in its length unit.

#include <optional>
#include <string>
#include <vector>

#include "assessment/amplitude_units.h"
#include "assessment/separation_margin.h"
#include "report/ellipse.h"
#include "sweep/orbit_summary.h"
#include "sweep/result_reading.h"
#include "model/shaft_line.h"
#include "sweep/sweep_record.h"

namespace kormal::plots {

struct OrbitPanel {
  std::string title;                // "node 8", "bearing 1 (journal 3 - housing 4)"
  std::vector<OrbitPoint> points;   // one revolution from t = 0; empty: no motion
};

// One panel per orbit: the orbit as one closed path (class "orbit"), its major
// axis through the centre and the starting point at t = 0 marked.
std::string orbits_svg(const std::string& title, const std::vector<OrbitPanel>& panels,
                       const assessment::AmplitudeUnits& units = {});

struct ShapeMark {
  std::string label;  // "B1", "D2", "S1", "U3"
  double z = 0;       // axial position [m]
};

struct ShapeMarks {
  std::vector<ShapeMark> bearings, disks, seals, unbalances;
};

// The deflection of every shaft node [m] at the instant of the largest
// response, signed along the direction of that response (class "shape"), between
// the envelope of the semi-major axes (class "envelope"); bearings, disks,
// seals and unbalances marked.
std::string shape_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                      const std::vector<double>& deflection, const std::vector<double>& semi_major,
                      const ShapeMarks& marks, const assessment::AmplitudeUnits& units = {});

// What a Bode or polar plot marks besides the curves.
// The amplitude axis of a Bode plot: linear, logarithmic, or chosen so that
// every peak stands clear of the axis (logarithmic when the peaks' heights
// span more than a decade).
enum class AmplitudeScale { kAutomatic, kLinear, kLogarithmic };

struct SweepMarks {
  double operating_rpm = 0;                          // the case's own speed
  std::optional<assessment::OperatingRange> range;   // the range the sweep was judged by
  std::vector<sweep::SummaryPeak> peaks;                    // the refined peaks of this place
  AmplitudeScale scale = AmplitudeScale::kAutomatic;
};

// Whether a Bode plot of these peaks draws its amplitudes on a logarithmic axis.
bool logarithmic_amplitudes(const std::vector<sweep::SummaryPeak>& peaks, AmplitudeScale scale);

// Amplitude (x, y, semi-major axis) and phase (x, y) against rpm; the
// operating range, the half-power band and the required separation margin of
// every peak shaded, the peaks marked.
std::string bode_svg(const std::string& title, const sweep::SweepTable& table, const SweepMarks& marks,
                     const assessment::AmplitudeUnits& units = {});

// The x and y response vectors (amplitude, phase) traced over the speeds; the
// lowest and highest speed, the one nearest the operating speed and the
// critical speeds labelled.
std::string polar_svg(const std::string& title, const sweep::SweepTable& table, const SweepMarks& marks,
                      const assessment::AmplitudeUnits& units = {});

}  // namespace kormal::plots
