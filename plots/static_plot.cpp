/*
 * Draws the rotor at rest as one SVG: deflection in µm in an upper panel and bending moment in a
 * lower one, both against axial position. The label rows of bearings and disks are worked out
 * first, because their count sets the top of the panels and the picture's height. Only then are
 * the Svg, legend, frames, marks and curves drawn, in that order. Bearings get a dashed line and a
 * triangle in both panels; disks get a short tick under their label at the upper panel's top.
 */
#include "plots/static_plot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "plots/label_lanes.h"
#include "plots/svg.h"

namespace kormal::plots {
namespace {

// Stroke styles for the deflection and moment curves and the dashed bearing lines.
constexpr const char* kStaticStyle =
    "<style>\n"
    ".deflection { fill: none; stroke: #1f5fa8; stroke-width: 1.8; }\n"
    ".moment { fill: none; stroke: #c0392b; stroke-width: 1.8; }\n"
    ".bearing-line { stroke: #666; stroke-width: 1; stroke-dasharray: 4 3; }\n"
    "</style>";

// The range of the values with 0 inside it, never empty.
std::pair<double, double> range_with_zero(const std::vector<double>& values) {
  // Both ends start at 0, so zero is always inside the range; values from 2 to 5 give 0 to 5.
  double lo = 0.0, hi = 0.0;
  for (double v : values) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // All-zero values would give an empty span, so they give 0 to 1.
  if (lo == hi) hi = lo + 1.0;
  return {lo, hi};
}

}  // namespace

std::string static_svg(const std::string& title, const StaticLinePlot& line) {
  constexpr double kWidth = 900, kLeft = 100, kPlotWidth = 760, kPanelHeight = 230;
  const std::vector<double>& z = line.z;
  const std::vector<double>& moment = line.moment;
  std::vector<double> deflection;
  // Metres to micrometres, the unit of the upper panel's axis.
  for (double d : line.deflection) deflection.push_back(d * 1e6);
  double z_end = 0.0;
  for (double v : z) z_end = std::max(z_end, v);
  const std::vector<double> zt = nice_ticks(0.0, z_end > 0.0 ? z_end : 1.0, 8);

  // Bearing and disk labels above the upper panel, in as many rows as they
  // need not to overlap.
  struct Mark {
    std::string label;
    double x;
    int row;
    bool disk;
  };
  // The panels share this x mapping, but their top is not yet known; this one-pixel frame gives
  // only the label x positions.
  const Frame probe{kLeft, 0, kPlotWidth, 1, zt.front(), zt.back(), 0, 1};
  LabelLanes lanes(4.0);
  std::vector<Mark> marks;
  for (const auto* list : {&line.bearings, &line.disks}) {
    for (const ShapeMark& b : *list) {
      const double x = probe.map_x(b.z);
      const double half = text_width(b.label.size(), 10) / 2.0;
      // Bearings come first, then disks; a lane row is taken for each label's estimated width,
      // with 4.0 passed to LabelLanes, and the list pointer tells disks apart.
      marks.push_back({b.label, x, lanes.place(x - half, x + half), list == &line.disks});
    }
  }
  // Each label row adds 14 px above the upper panel; at least one row is always reserved.
  const double label_rows = std::max(1, lanes.rows());
  const double top = 70 + 14 * label_rows;
  // The picture holds both panels, each with 60 px beneath for its axis, plus a 10 px margin.
  const double height = top + 2 * (kPanelHeight + 60) + 10;

  Svg svg(kWidth, height, title);
  svg.raw(kStaticStyle);
  svg.text({15, 25}, title, "title");
  svg.line({20, 45}, {48, 45}, "deflection");
  svg.text({54, 49}, "deflection (y up)", "small");
  svg.line({170, 45}, {198, 45}, "moment");
  svg.text({204, 49}, "bending moment (positive: sagging)", "small");
  svg.text({420, 49}, "B: bearing (journal), D: disk", "small");

  const auto [d_lo, d_hi] = range_with_zero(deflection);
  const auto [m_lo, m_hi] = range_with_zero(moment);
  const std::vector<double> dt = nice_ticks(d_lo, d_hi, 5), mt = nice_ticks(m_lo, m_hi, 5);
  const Frame upper{kLeft, top, kPlotWidth, kPanelHeight, zt.front(), zt.back(), dt.front(), dt.back()};
  const Frame lower{kLeft, top + kPanelHeight + 60, kPlotWidth, kPanelHeight, zt.front(), zt.back(), mt.front(),
                    mt.back()};
  draw_frame(svg, upper, zt, dt, "axial position [m]", "deflection [µm]");
  draw_frame(svg, lower, zt, mt, "axial position [m]", "bending moment [N·m]");
  for (const Frame* f : {&upper, &lower}) svg.line(f->map(f->x0, 0.0), f->map(f->x1, 0.0), "axis");
  for (const Mark& m : marks) {
    // Row 0 sits just above the panel; each further row is 14 px higher.
    svg.text({m.x, top - 6 - 14 * m.row}, m.label, "small", "middle");
    if (m.disk) {
      svg.line({m.x, upper.top}, {m.x, upper.top + 12}, "disk");
      continue;
    }
    svg.line({m.x, upper.top}, {m.x, upper.top + upper.height}, "bearing-line");
    svg.line({m.x, lower.top}, {m.x, lower.top + lower.height}, "bearing-line");
    for (const Frame* f : {&upper, &lower}) {
      const Point2 at{m.x, f->top + f->height};
      svg.path({at, {at.x - 6, at.y - 10}, {at.x + 6, at.y - 10}}, true, "bearing");
    }
  }
  std::vector<Point2> dline, mline;
  // Plots only as many points as the shortest of the three lists holds.
  for (std::size_t i = 0; i < z.size() && i < deflection.size() && i < moment.size(); ++i) {
    dline.push_back(upper.map(z[i], deflection[i]));
    mline.push_back(lower.map(z[i], moment[i]));
  }
  svg.path(dline, false, "deflection");
  svg.path(mline, false, "moment");
  return svg.finish();
}

}  // namespace kormal::plots
