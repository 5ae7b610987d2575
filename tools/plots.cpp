/*
 * Builds SVG pictures as strings: a grid of orbit panels, the deflected shape along the shaft, and
 * Bode and polar plots of a sweep table. Each public function sizes an Svg canvas and sets up one
 * or more Frames whose data ranges are the end ticks nice_ticks gives for the data. It draws the
 * axes with draw_frame, maps data points through the frame into page coordinates and returns
 * svg.finish(). Orbit panels fit an ellipse to the sampled points and print its axes and whirl,
 * and Bode plots mark the peaks find_peaks reports and the operating speed.
 */
#include "tools/plots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "tools/csv.h"
#include "tools/peaks.h"
#include "tools/svg.h"

namespace kormal::tools {
namespace {

// Degrees to radians, for the phase angles of the polar plot.
const double kRadian = kPi / 180.0;
// Pushed as a point into a phase curve to break it at a wrap, and returned by operating_line_x
// when the operating speed is off the speed axis.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string metres(double value) { return number_scientific(value, 4) + " m"; }

// --- orbits -------------------------------------------------------------

constexpr int kColumns = 3;
// Page units: each orbit panel takes 320 by 360, its square plot 220 on a side; panels are laid
// out three to a row.
constexpr double kPanelWidth = 320, kPanelHeight = 360, kPlotSide = 220;

// Draws one panel with its top-left corner at (left, top); the plot sits 70 in and 35 down, and
// three text lines follow 52 below the plot.
void orbit_panel(Svg& svg, double left, double top, const OrbitPanel& panel) {
  svg.text({left + kPanelWidth / 2, top + 20}, panel.title, "title", "middle");
  Frame f;
  f.left = left + 70;
  f.top = top + 35;
  f.width = f.height = kPlotSide;
  if (panel.points.empty()) {
    svg.text({left + kPanelWidth / 2, f.top + kPlotSide / 2}, "no motion (fixed or not in the model)", "",
             "middle");
    return;
  }
  // The largest |x| or |y| sets one scale for both axes; an orbit that stays at zero gets 1e-9 so
  // that nice_ticks has a nonzero range.
  double radius = 0.0;
  for (const OrbitPoint& p : panel.points) radius = std::max({radius, std::fabs(p.x), std::fabs(p.y)});
  if (radius == 0.0) radius = 1e-9;
  const std::vector<double> ticks = nice_ticks(-radius, radius, 4);
  // The larger end of the ticks becomes the half-width, so the square frame is centred on the
  // origin even when the ticks are not symmetric.
  const double edge = std::max(-ticks.front(), ticks.back());  // symmetric, equal scales in x and y
  f.x0 = f.y0 = -edge;
  f.x1 = f.y1 = edge;
  std::vector<double> shown;
  for (double t : ticks) if (std::fabs(t) <= edge * (1 + 1e-9)) shown.push_back(t);
  draw_frame(svg, f, shown, shown, "x [m]", "y [m]");
  svg.line(f.map(-edge, 0), f.map(edge, 0), "axis");
  svg.line(f.map(0, -edge), f.map(0, edge), "axis");

  // The major axis is drawn through the centre, from (-xa, -ya) to (xa, ya).
  const OrbitCoefficients k = fit_orbit(panel.points);
  const Ellipse e = sweep_ellipse(k);
  svg.line(f.map(-e.xa, -e.ya), f.map(e.xa, e.ya), "major");
  std::vector<Point2> curve;
  for (const OrbitPoint& p : panel.points) curve.push_back(f.map(p.x, p.y));
  // When the last sample lies exactly one turn after the first, it repeats the first point; the
  // closed path returns there anyway.
  if (curve.size() > 1 && std::fabs(panel.points.back().alpha - panel.points.front().alpha - 360.0) < 1e-6) {
    curve.pop_back();  // the closing point: Z closes the path
  }
  svg.path(curve, true, "orbit");
  svg.circle(f.map(panel.points.front().x, panel.points.front().y), 4, "start");

  const double y = f.top + kPlotSide + 52;
  svg.text({left + 20, y}, "semi-major axis " + metres(e.ael) + " (0-peak)", "small");
  svg.text({left + 20, y + 14}, "semi-minor axis " + metres(e.bel) + ", angle " + number_fixed(e.gel, 1) + " deg",
           "small");
  svg.text({left + 20, y + 28}, std::string("whirl ") + whirl_name(whirl_of(k)) + "; dot: position at t = 0",
           "small");
}

// --- Bode and polar ------------------------------------------------------

void legend(Svg& svg, Point2 at, const std::vector<std::pair<std::string, std::string>>& entries) {
  // Each entry is a 24-unit line in its class and then its label; the next entry starts 44 + 6.5
  // per character further on, so "x" advances 50.5 and "semi-major axis" (15 characters) advances
  // 141.5.
  for (const auto& [css_class, label] : entries) {
    svg.line(at, {at.x + 24, at.y}, css_class);
    svg.text({at.x + 30, at.y + 4}, label, "small");
    at.x += 44 + 6.5 * static_cast<double>(label.size());
  }
}

// Only a speed within the frame's x range gets a position.
double operating_line_x(const Frame& f, double operating_rpm) {
  return (operating_rpm >= f.x0 && operating_rpm <= f.x1) ? f.map_x(operating_rpm) : kNaN;
}

}  // namespace

std::string orbits_svg(const std::string& title, const std::vector<OrbitPanel>& panels) {
  // An empty list still gets a one-panel canvas (320 by 400). For 5 panels: rows 2, columns 3,
  // canvas 960 by 760.
  const int count = std::max(1, static_cast<int>(panels.size()));
  const int rows = (count + kColumns - 1) / kColumns;
  const int columns = std::min(count, kColumns);
  Svg svg(columns * kPanelWidth, 40 + rows * kPanelHeight, title);
  svg.text({15, 25}, title, "title");
  for (std::size_t i = 0; i < panels.size(); ++i) {
    // Panel i goes to column i % 3 and row i / 3; for i = 4 that is left 320, top 400.
    const double left = static_cast<double>(i % kColumns) * kPanelWidth;
    const double top = 40 + static_cast<double>(i / kColumns) * kPanelHeight;
    orbit_panel(svg, left, top, panels[i]);
  }
  return svg.finish();
}

// stations and semi_major are read by the same index, so semi_major needs an entry for every
// station.
std::string shape_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                      const std::vector<double>& semi_major, const std::vector<ShapeMark>& bearings,
                      const std::vector<ShapeMark>& disks) {
  Svg svg(800, 440, title);
  svg.text({15, 25}, title, "title");
  Frame f;
  f.left = 90;
  f.top = 50;
  f.width = 680;
  f.height = 310;
  double z_end = 0.0, a_max = 0.0;
  for (const ShaftStation& s : stations) z_end = std::max(z_end, s.z);
  for (double a : semi_major) a_max = std::max(a_max, a);
  // A shaft with no positive length, or no motion, gets a range of 1 m or 1e-6 m so the ticks
  // still span something; the frame then ends on the outer ticks.
  const std::vector<double> zt = nice_ticks(0.0, z_end > 0.0 ? z_end : 1.0, 8);
  const std::vector<double> at = nice_ticks(0.0, a_max > 0.0 ? a_max : 1e-6, 5);
  f.x0 = zt.front();
  f.x1 = zt.back();
  f.y0 = 0.0;
  f.y1 = at.back();
  draw_frame(svg, f, zt, at, "axial position [m]", "semi-major axis [m 0-peak]");
  for (const ShapeMark& d : disks) {
    // A disk is a vertical stroke 14 units up from the zero line with its label above it; a
    // bearing is a closed triangle whose apex is on the line.
    svg.line(f.map(d.z, 0), {f.map_x(d.z), f.map_y(0) - 14}, "disk");
    svg.text({f.map_x(d.z), f.map_y(0) - 18}, d.label, "small", "middle");
  }
  for (const ShapeMark& b : bearings) {
    const Point2 p = f.map(b.z, 0);
    svg.path({p, {p.x - 7, p.y - 12}, {p.x + 7, p.y - 12}}, true, "bearing");
    svg.text({p.x, p.y - 16}, b.label, "small", "middle");
  }
  std::vector<Point2> curve;
  for (std::size_t i = 0; i < stations.size(); ++i) curve.push_back(f.map(stations[i].z, semi_major[i]));
  svg.path(curve, false, "shape");
  for (const Point2& p : curve) svg.circle(p, 2.5, "node");
  svg.text({f.left, f.top + f.height + 62},
           "semi-major axis of the vibration ellipse of every shaft node; B: bearing, D: disk", "small");
  return svg.finish();
}

// Two frames share the speed axis: amplitude from 60 to 360 down the page, and phase below it,
// fixed at 0 to 360 degrees. rows are read by the index of rpm, so they need at least as many
// entries.
std::string bode_svg(const std::string& title, const SweepTable& table, double operating_rpm) {
  Svg svg(800, 640, title);
  svg.text({15, 25}, title, "title");
  const std::vector<double>& rpm = table.rpm;
  // An empty table gives a picture with only its title.
  if (rpm.empty()) return svg.finish();
  double a_max = 0.0;
  // The scale covers x, y and the semi-major axis, so all three curves fit.
  for (const OrbitSummary& o : table.rows) a_max = std::max({a_max, o.amp_x, o.amp_y, o.ael});
  // A table with a single speed gets one extra rpm so that the axis has a span.
  const std::vector<double> rt = nice_ticks(rpm.front(), rpm.back() > rpm.front() ? rpm.back() : rpm.front() + 1, 8);
  const std::vector<double> at = nice_ticks(0.0, a_max > 0.0 ? a_max : 1e-6, 5);
  const std::vector<double> pt{0, 90, 180, 270, 360};

  Frame amp{90, 60, 680, 300, rt.front(), rt.back(), 0.0, at.back()};
  Frame phase{90, 420, 680, 160, rt.front(), rt.back(), 0.0, 360.0};
  draw_frame(svg, amp, rt, at, "", "amplitude [m 0-peak]");
  draw_frame(svg, phase, rt, pt, "speed [rpm]", "phase [deg]");

  std::vector<Point2> ax, ay, aa, phx, phy;
  for (std::size_t s = 0; s < rpm.size(); ++s) {
    const OrbitSummary& o = table.rows[s];
    ax.push_back(amp.map(rpm[s], o.amp_x));
    ay.push_back(amp.map(rpm[s], o.amp_y));
    aa.push_back(amp.map(rpm[s], o.ael));
    if (s > 0) {
      // A jump of more than half a turn is the wrap between 360 and 0: the line breaks.
      const OrbitSummary& before = table.rows[s - 1];
      // For example, a phase going from 350 to 10 jumps by 340, so a NaN point goes in before the
      // new point.
      if (std::fabs(o.phase_x - before.phase_x) > 180.0) phx.push_back({kNaN, kNaN});
      if (std::fabs(o.phase_y - before.phase_y) > 180.0) phy.push_back({kNaN, kNaN});
    }
    phx.push_back(phase.map(rpm[s], o.phase_x));
    phy.push_back(phase.map(rpm[s], o.phase_y));
  }
  svg.path(aa, false, "curve-a");
  svg.path(ax, false, "curve-x");
  svg.path(ay, false, "curve-y");
  svg.path(phx, false, "curve-x");
  svg.path(phy, false, "curve-y");

  const double op = operating_line_x(amp, operating_rpm);
  if (!std::isnan(op)) {
    svg.line({op, amp.top}, {op, amp.top + amp.height}, "operating");
    svg.line({op, phase.top}, {op, phase.top + phase.height}, "operating");
    svg.text({op + 4, amp.top + 14}, "Nop " + number_shortest(operating_rpm) + " rpm", "small");
  }
  std::vector<double> ael;
  for (const OrbitSummary& o : table.rows) ael.push_back(o.ael);
  // Peaks are searched on the semi-major axis; the label carries the amplification factor only
  // when find_peaks gives one.
  for (const Peak& p : find_peaks(rpm, ael, operating_rpm)) {
    const Point2 at_peak = amp.map(p.rpm, p.amplitude);
    svg.circle(at_peak, 5, "peak");
    std::string label = "Nc " + number_shortest(p.rpm) + " rpm";
    if (p.amplification) label += ", AF " + number_fixed(*p.amplification, 1);
    svg.text({at_peak.x + 8, at_peak.y - 6}, label, "small");
  }
  legend(svg, {100, 45}, {{"curve-x", "x"}, {"curve-y", "y"}, {"curve-a", "semi-major axis"}});
  svg.text({90, 625}, "x = a sin(omega t + phase); amplitudes 0-peak", "small");
  return svg.finish();
}

std::string polar_svg(const std::string& title, const SweepTable& table, double operating_rpm) {
  Svg svg(600, 660, title);
  svg.text({15, 25}, title, "title");
  const std::vector<double>& rpm = table.rpm;
  if (rpm.empty()) return svg.finish();
  double a_max = 0.0;
  for (const OrbitSummary& o : table.rows) a_max = std::max({a_max, o.amp_x, o.amp_y});
  if (a_max == 0.0) a_max = 1e-6;
  // Each row becomes the vector amplitude times (cos phase, sin phase); the frame is square, with
  // edge the top tick of 0 to a_max.
  const std::vector<double> ticks = nice_ticks(0.0, a_max, 3);
  const double edge = ticks.back();
  Frame f{90, 60, 480, 480, -edge, edge, -edge, edge};
  std::vector<double> both;
  // The positive ticks mirrored, then the ticks themselves: 0, 1, 2, 3 gives -3, -2, -1, 0, 1, 2,
  // 3, with 0 once.
  for (auto it = ticks.rbegin(); it != ticks.rend(); ++it) if (*it > 0) both.push_back(-*it);
  both.insert(both.end(), ticks.begin(), ticks.end());
  draw_frame(svg, f, both, both, "amplitude x cos(phase) [m 0-peak]", "amplitude x sin(phase) [m 0-peak]");
  for (double r : ticks) {
    if (r <= 0.0) continue;
    // Grid circles of radius r scaled by half the frame width over edge, centred on the origin.
    svg.raw("<circle class=\"grid\" fill=\"none\" cx=\"" + px(f.map_x(0)) + "\" cy=\"" + px(f.map_y(0)) + "\" r=\"" +
            px(r / edge * f.width / 2) + "\"/>");
  }
  svg.line(f.map(-edge, 0), f.map(edge, 0), "axis");
  svg.line(f.map(0, -edge), f.map(0, edge), "axis");

  // The row closest to the operating speed; on a tie the earlier row is kept.
  std::size_t nearest = 0;
  for (std::size_t s = 0; s < rpm.size(); ++s) {
    if (std::fabs(rpm[s] - operating_rpm) < std::fabs(rpm[nearest] - operating_rpm)) nearest = s;
  }
  std::vector<Point2> vx, vy;
  for (const OrbitSummary& o : table.rows) {
    vx.push_back(f.map(o.amp_x * std::cos(o.phase_x * kRadian), o.amp_x * std::sin(o.phase_x * kRadian)));
    vy.push_back(f.map(o.amp_y * std::cos(o.phase_y * kRadian), o.amp_y * std::sin(o.phase_y * kRadian)));
  }
  svg.path(vx, false, "curve-x");
  svg.path(vy, false, "curve-y");
  // The first, the last and the nearest speed are marked on both curves; when the nearest is an
  // end, that point is drawn twice.
  for (std::size_t s : {std::size_t{0}, rpm.size() - 1, nearest}) {
    for (const Point2& p : {vx[s], vy[s]}) {
      svg.circle(p, 3, "start");
      svg.text({p.x + 6, p.y - 4}, number_shortest(rpm[s]) + " rpm", "small");
    }
  }
  legend(svg, {100, 45}, {{"curve-x", "x"}, {"curve-y", "y"}});
  svg.text({90, 600}, "phase counted counter-clockwise from the right; x = a sin(omega t + phase)", "small");
  svg.text({90, 616}, "speeds " + number_shortest(rpm.front()) + " to " + number_shortest(rpm.back()) + " rpm", "small");
  return svg.finish();
}

}  // namespace kormal::tools
