#pragma once
// The pictures of a modal analysis, each a whole SVG document.

#include <optional>
#include <string>
#include <vector>

#include "assessment/separation_margin.h"

#include "modal/critical_speeds.h"
#include "modal/speed_scan.h"
#include "modal/ucs_map.h"
#include "modal/ucs_whirl.h"
#include "plots/plots.h"
#include "plots/svg.h"
#include "model/shaft_line.h"

namespace kormal::plots {

// Damped natural frequency against speed for every mode, followed from speed
// to speed by its shape (modal/mode_tracking.h), drawn by whirl
// (solid forward, dashed backward, dotted mixed) and coloured by logarithmic
// decrement; the 1x line and the critical speeds marked and listed.
// The operating range shades the speeds from its minimum to the maximum
// continuous speed and marks the trip speed; frequencies in cycles per minute
// with `cpm` (the 1x line then the diagonal). A scan of one speed has no
// diagram: its modes are listed, with a hint to give a range of speeds.
struct CampbellView {
  std::optional<assessment::OperatingRange> range;
  bool cpm = false;
};
std::string campbell_svg(const std::string& title, const std::vector<modal::SpeedModes>& scan,
                         const std::vector<modal::CriticalSpeed>& critical, const CampbellView& view = {});

// One panel per mode: the x and y deflections (real parts of the normalised
// shape) along the shaft, bearings and disks marked.
struct ShapeCurve {
  std::string caption;             // "mode 1: 52.312 Hz, forward, log dec 0.1234"
  std::vector<double> x, y;        // per station
};
std::string mode_shapes_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                            const std::vector<ShapeCurve>& modes, const std::vector<ShapeMark>& bearings,
                            const std::vector<ShapeMark>& disks);

// Critical speeds against bearing stiffness on logarithmic axes, one curve
// per critical speed of each whirl (backward ones dashed), the bearings'
// actual direct stiffnesses marked, and, when the oil films change with
// speed, each bearing's direct stiffness against speed: where it crosses a
// curve lies a critical speed of the rotor on those films.
struct StiffnessMark {
  std::string label;       // "bearing 1 x"
  double stiffness = 0.0;  // [N/m], restraining when positive
};
struct StiffnessCurve {
  std::string label;               // "bearing 1 kxx"
  std::vector<double> stiffness;   // [N/m], restraining when positive
  std::vector<double> rpm;         // the speeds of the table
};
// With `mark_crossings`, every point where a bearing's stiffness (against
// speed when a table gives it, else its one value) crosses a drawn curve is
// marked and labelled with its speed, the labels kept apart.
std::string ucs_svg(const std::string& title, const std::vector<modal::UcsCritical>& map,
                    const std::vector<StiffnessMark>& actual_stiffness,
                    const std::vector<StiffnessCurve>& against_speed = {}, bool mark_crossings = false);

// The points where a polyline of `a` crosses one of `b` (each a list of
// vertices; a non-finite vertex breaks its polyline), ascending in y.
std::vector<Point2> polyline_crossings(const std::vector<std::vector<Point2>>& a,
                                       const std::vector<std::vector<Point2>>& b);

}  // namespace kormal::plots
