/*
 * Draws the orbit, deflected-shape, Bode and polar pictures as SVG text; each public function
 * builds one Svg, writes into it in painting order and returns svg.finish(). The sweep plots read
 * one SweepTable row per speed and mark the peaks from SweepMarks. When SweepMarks holds no peaks,
 * they use peaks that grid_peaks_of finds in the table's own semi-major axes. Amplitudes arrive in
 * metres and are turned into the chosen units by one factor, in_units(1.0, units), multiplied into
 * every value; positions use the same unit without peak-to-peak. Each picture has its own
 * LabelPlacer, so labels are only kept apart from others in the same picture.
 */
#include "plots/plots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/constants.h"
#include "textio/csv.h"
#include "plots/label_placer.h"
#include "sweep/peaks.h"
#include "plots/svg.h"

namespace kormal::plots {
namespace {

using assessment::AmplitudeUnits;

// Multiplies degrees into radians; the table's phases are in degrees.
const double kRadian = kPi / 180.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Also the font size passed to the label placer and used to estimate label widths.
constexpr double kSmall = 10.0;  // font size of class "small" [px]

// Positions are lengths: the unit applies, peak-to-peak does not.
AmplitudeUnits length_units(const AmplitudeUnits& units) { return {units.unit, false}; }
// Keeps only the caption's text before its first space, or the whole caption when it has none, for
// use inside axis brackets.
std::string length_caption(const AmplitudeUnits& units) {
  return assessment::unit_caption_display(length_units(units)).substr(
      0, assessment::unit_caption_display(length_units(units)).find(' '));
}
// Four significant digits in scientific notation, followed by the full unit caption.
std::string amplitude_text(double metres_0_peak, const AmplitudeUnits& units) {
  return number_scientific(assessment::in_units(metres_0_peak, units), 4) + " " +
         assessment::unit_caption_display(units);
}

// --- orbits -------------------------------------------------------------

constexpr int kColumns = 3;
// Each orbit panel is a 320 by 360 px cell; its square plot is 220 px on a side, 70 px from the
// cell's left edge.
constexpr double kPanelWidth = 320, kPanelHeight = 360, kPlotSide = 220;

void orbit_panel(Svg& svg, double left, double top, const OrbitPanel& panel, const AmplitudeUnits& units) {
  svg.text({left + kPanelWidth / 2, top + 20}, panel.title, "title", "middle");
  Frame f;
  f.left = left + 70;
  f.top = top + 35;
  f.width = f.height = kPlotSide;
  // An empty point list means the run has no motion at this place, so the panel shows only its
  // title and this note.
  if (panel.points.empty()) {
    svg.text({left + kPanelWidth / 2, f.top + kPlotSide / 2}, "no motion (fixed or not in the model)", "",
             "middle");
    return;
  }
  const double scale = assessment::in_units(1.0, length_units(units));
  double radius = 0.0;
  for (const OrbitPoint& p : panel.points) radius = std::max({radius, std::fabs(p.x), std::fabs(p.y)});
  radius *= scale;
  // A zero radius would give nice_ticks an empty span; 1e-9 keeps the frame drawable.
  if (radius == 0.0) radius = 1e-9;
  const std::vector<double> ticks = nice_ticks(-radius, radius, 4);
  const double edge = std::max(-ticks.front(), ticks.back());  // symmetric, equal scales in x and y
  f.x0 = f.y0 = -edge;
  f.x1 = f.y1 = edge;
  std::vector<double> shown;
  // Ticks outside ±edge are dropped; the 1e-9 margin keeps a tick lying exactly on the edge
  // despite rounding.
  for (double t : ticks) if (std::fabs(t) <= edge * (1 + 1e-9)) shown.push_back(t);
  const std::string unit = length_caption(units);
  draw_frame(svg, f, shown, shown, "x [" + unit + "]", "y [" + unit + "]");
  svg.line(f.map(-edge, 0), f.map(edge, 0), "axis");
  svg.line(f.map(0, -edge), f.map(0, edge), "axis");

  // The ellipse is fitted to the metre-valued points, so its axes are scaled with the same factor
  // as the curve.
  const OrbitCoefficients k = sweep::fit_orbit(panel.points);
  const Ellipse e = sweep::sweep_ellipse(k);
  // The major axis is drawn from (-xa, -ya) to (xa, ya), a line through the orbit's centre at the
  // origin.
  svg.line(f.map(-e.xa * scale, -e.ya * scale), f.map(e.xa * scale, e.ya * scale), "major");
  std::vector<Point2> curve;
  for (const OrbitPoint& p : panel.points) curve.push_back(f.map(p.x * scale, p.y * scale));
  // A revolution sampled from 0 to 360 degrees repeats its first point at the end; dropping it
  // avoids a doubled segment when the path is closed.
  if (curve.size() > 1 && std::fabs(panel.points.back().alpha - panel.points.front().alpha - 360.0) < 1e-6) {
    curve.pop_back();  // the closing point: Z closes the path
  }
  svg.path(curve, true, "orbit");
  // The first point is the position at t = 0, as the text under the plot states.
  svg.circle(f.map(panel.points.front().x * scale, panel.points.front().y * scale), 4, "start");

  // The three text lines sit 52, 66 and 80 px below the plot, inside the 360 px cell.
  const double y = f.top + kPlotSide + 52;
  svg.text({left + 20, y}, "semi-major axis " + amplitude_text(e.ael, units), "small");
  svg.text({left + 20, y + 14},
           "semi-minor axis " + amplitude_text(e.bel, units) + ", angle " + number_fixed(e.gel, 1) + " deg",
           "small");
  svg.text({left + 20, y + 28}, std::string("whirl ") + whirl_name(sweep::whirl_of(k)) + "; dot: position at t = 0",
           "small");
}

// --- Bode and polar ------------------------------------------------------

void legend(Svg& svg, LabelPlacer& labels, Point2 at, const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [css_class, label] : entries) {
    svg.line(at, {at.x + 24, at.y}, css_class);
    labels.place(svg, {at.x + 30, at.y + 4}, label, "small", kSmall);
    // Advances past the 24 px sample line, a gap, and 6.5 px per character of the label; for
    // example, "semi-major axis" (15 characters) moves the next entry 141.5 px to the right.
    at.x += 44 + 6.5 * static_cast<double>(label.size());
  }
}

// Shades the speeds between from and to over the frame's full height, in either order, clipped to
// the frame's width. A band wholly outside the frame clamps to one edge and has zero width. It
// then fails the check below and is not drawn, as is a NaN bound.
void band(Svg& svg, const Frame& f, double from, double to, std::string_view css_class) {
  const double a = std::clamp(f.map_x(std::min(from, to)), f.left, f.left + f.width);
  const double b = std::clamp(f.map_x(std::max(from, to)), f.left, f.left + f.width);
  if (!(b > a)) return;
  svg.raw("<rect class=\"" + std::string(css_class) + "\" x=\"" + px(a) + "\" y=\"" + px(f.top) + "\" width=\"" +
          px(b - a) + "\" height=\"" + px(f.height) + "\"/>");
}

// Inclusive at both ends of the frame's x range.
bool within(const Frame& f, double x) { return x >= f.x0 && x <= f.x1; }

// The speeds (min, mcs) of the operating range: the range the sweep was
// judged by, or the case's own speed alone.
std::pair<double, double> operating_limits(const SweepMarks& marks) {
  // Without a range both limits equal the case's speed, which bode_svg takes as the sign to draw
  // one operating line instead of two.
  if (marks.range) return {marks.range->min_rpm, marks.range->mcs_rpm};
  return {marks.operating_rpm, marks.operating_rpm};
}

// The speeds a critical speed with the required margin must keep clear of,
// next to the operating range on the peak's side.
std::optional<std::pair<double, double>> margin_band(const sweep::SummaryPeak& p, const SweepMarks& marks) {
  // No band without a positive required margin and a known side.
  if (!p.required || !p.side || *p.required <= 0.0) return std::nullopt;
  const auto [lo, hi] = operating_limits(marks);
  // A peak inside the range takes the side of the nearer limit; for lo 3000, hi 3600 and a peak at
  // 3200, 200 < 400, so the band lies below.
  const bool below = *p.side == assessment::Side::kBelow ||
                     (*p.side == assessment::Side::kWithin && p.rpm - lo < hi - p.rpm);
  // With a 15 % margin this gives 2550 to 3000 rpm below, or 3600 to 4140 rpm above, for the
  // example limits.
  if (below) return std::pair{lo * (1.0 - *p.required / 100.0), lo};
  return std::pair{hi, hi * (1.0 + *p.required / 100.0)};
}

// A logarithmic amplitude axis shows at most this many decades.
constexpr double kLogDecades = 4.0;

// Peaks of the table itself, for a sweep without a summary.
std::vector<sweep::SummaryPeak> grid_peaks_of(const sweep::SweepTable& table) {
  // Peaks are sought in the semi-major axis of every row, against the table's speeds.
  std::vector<double> ael;
  for (const sweep::OrbitSummary& o : table.rows) ael.push_back(o.ael);
  std::vector<sweep::SummaryPeak> peaks;
  for (const sweep::Peak& p : sweep::find_peaks(table.rpm, ael, 0.0)) {
    // Only the speed, height, half-power speeds and amplification factor are filled in; with no
    // required margin, side or verdict, such peaks get no margin band and a plain marker.
    sweep::SummaryPeak s;
    s.rpm = p.rpm;
    s.amplitude = p.amplitude;
    s.n1 = p.n1;
    s.n2 = p.n2;
    s.af = p.amplification;
    peaks.push_back(s);
  }
  return peaks;
}

// The x and y response at `rpm`, interpolated between the table's speeds as
// complex vectors.
std::pair<Point2, Point2> response_vectors_at(const sweep::SweepTable& table, double rpm) {
  // Each response is turned into a point (a cos phase, a sin phase), so interpolation runs on the
  // components and never across the wrap between 360 and 0 degrees.
  const auto vectors = [](const sweep::OrbitSummary& o) {
    return std::pair{Point2{o.amp_x * std::cos(o.phase_x * kRadian), o.amp_x * std::sin(o.phase_x * kRadian)},
                     Point2{o.amp_y * std::cos(o.phase_y * kRadian), o.amp_y * std::sin(o.phase_y * kRadian)}};
  };
  const auto& r = table.rpm;
  // Expects the speeds in ascending order; the first speed not below rpm bounds the interval from
  // above.
  std::size_t i = static_cast<std::size_t>(std::lower_bound(r.begin(), r.end(), rpm) - r.begin());
  // A speed at or below the first row, or above the last, takes that row's vectors unchanged.
  if (i == 0) return vectors(table.rows.front());
  if (i >= r.size()) return vectors(table.rows.back());
  // The fraction of the way from the lower speed to the upper one; rpm 1500 between rows at 1000
  // and 2000 gives t = 0.5, the midpoint of the two vectors.
  const double t = (rpm - r[i - 1]) / (r[i] - r[i - 1]);
  const auto [x0, y0] = vectors(table.rows[i - 1]);
  const auto [x1, y1] = vectors(table.rows[i]);
  return {Point2{x0.x + t * (x1.x - x0.x), x0.y + t * (x1.y - x0.y)},
          Point2{y0.x + t * (y1.x - y0.x), y0.y + t * (y1.y - y0.y)}};
}

}  // namespace

std::string orbits_svg(const std::string& title, const std::vector<OrbitPanel>& panels,
                       const AmplitudeUnits& units) {
  // At least one column, so an empty list still gives a picture one panel wide holding only the
  // title.
  const int count = std::max(1, static_cast<int>(panels.size()));
  // Rows are rounded up; 4 panels give 2 rows of at most 3 columns, and the fourth panel starts at
  // left 0, top 400.
  const int rows = (count + kColumns - 1) / kColumns;
  const int columns = std::min(count, kColumns);
  Svg svg(columns * kPanelWidth, 40 + rows * kPanelHeight, title);
  svg.text({15, 25}, title, "title");
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const double left = static_cast<double>(i % kColumns) * kPanelWidth;
    const double top = 40 + static_cast<double>(i / kColumns) * kPanelHeight;
    orbit_panel(svg, left, top, panels[i], units);
  }
  return svg.finish();
}

std::string shape_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                      const std::vector<double>& deflection, const std::vector<double>& semi_major,
                      const ShapeMarks& marks, const AmplitudeUnits& units) {
  Svg svg(800, 460, title);
  svg.text({15, 25}, title, "title");
  Frame f;
  f.left = 90;
  f.top = 70;
  f.width = 680;
  f.height = 290;
  // One length unit converts both the semi-major axes and the deflection, so the envelope and the
  // shape share the vertical scale.
  const double scale = assessment::in_units(1.0, length_units(units));
  double z_end = 0.0, a_max = 0.0;
  // The axial axis always starts at 0 and runs to the last station; without positive positions it
  // spans 0 to 1 m.
  for (const ShaftStation& s : stations) z_end = std::max(z_end, s.z);
  for (double a : semi_major) a_max = std::max(a_max, std::fabs(a) * scale);
  // All-zero or NaN axes fall back to 1e-6 so the tick range is not empty.
  if (!(a_max > 0.0)) a_max = 1e-6;
  const std::vector<double> zt = nice_ticks(0.0, z_end > 0.0 ? z_end : 1.0, 8);
  const std::vector<double> at = nice_ticks(-a_max, a_max, 6);
  // The vertical range is made symmetric about zero, taken from the larger of the outer ticks.
  const double edge = std::max(-at.front(), at.back());
  f.x0 = zt.front();
  f.x1 = zt.back();
  f.y0 = -edge;
  f.y1 = edge;
  std::vector<double> shown;
  for (double t : at) if (std::fabs(t) <= edge * (1 + 1e-9)) shown.push_back(t);
  const std::string unit = length_caption(units);
  draw_frame(svg, f, zt, shown, "axial position [m]", "deflection [" + unit + "]");
  svg.line(f.map(f.x0, 0), f.map(f.x1, 0), "axis");

  std::vector<Point2> upper, lower, curve;
  // Expects deflection and semi_major to hold at least one value per station, in the stations'
  // order.
  for (std::size_t i = 0; i < stations.size(); ++i) {
    upper.push_back(f.map(stations[i].z, semi_major[i] * scale));
    lower.push_back(f.map(stations[i].z, -semi_major[i] * scale));
    curve.push_back(f.map(stations[i].z, deflection[i] * scale));
  }
  svg.path(upper, false, "envelope");
  svg.path(lower, false, "envelope");
  svg.path(curve, false, "shape");
  for (const Point2& p : curve) svg.circle(p, 2.5, "node");

  // The marks stand on the axis; their labels above the frame, kept apart.
  LabelPlacer labels;
  // The pixel height of zero deflection, where every mark is drawn.
  const double axis_y = f.map_y(0);
  for (const ShapeMark& d : marks.disks) {
    svg.line({f.map_x(d.z), axis_y - 10}, {f.map_x(d.z), axis_y + 10}, "disk");
    labels.place(svg, {f.map_x(d.z), f.top - 6}, d.label, "small", kSmall, "middle", -1);
  }
  for (const ShapeMark& b : marks.bearings) {
    const Point2 p{f.map_x(b.z), axis_y};
    svg.path({p, {p.x - 7, p.y + 12}, {p.x + 7, p.y + 12}}, true, "bearing");
    labels.place(svg, {p.x, f.top - 6}, b.label, "small", kSmall, "middle", -1);
  }
  for (const ShapeMark& s : marks.seals) {
    const Point2 p{f.map_x(s.z), axis_y};
    svg.raw("<rect class=\"seal\" x=\"" + px(p.x - 4) + "\" y=\"" + px(p.y - 8) + "\" width=\"8\" height=\"16\"/>");
    labels.place(svg, {p.x, f.top - 6}, s.label, "small", kSmall, "middle", -1);
  }
  for (const ShapeMark& u : marks.unbalances) {
    const Point2 p{f.map_x(u.z), axis_y - 16};
    svg.path({p, {p.x - 5, p.y - 8}, {p.x + 5, p.y - 8}}, true, "unbalance");
    labels.place(svg, {p.x, f.top - 6}, u.label, "small", kSmall, "middle", -1);
  }
  svg.text({f.left, f.top + f.height + 62},
           "deflection along the largest response at its instant (solid), between the semi-major axes (dashed)",
           "small");
  svg.text({f.left, f.top + f.height + 76},
           "B: bearing (triangle), D: disk (bar), S: seal (box), U: unbalance (arrow)", "small");
  return svg.finish();
}

// A fixed choice wins. Otherwise the axis is logarithmic when the highest usable peak is more than
// ten times the lowest; peaks of 1 and 20 units give true. Zero, negative, NaN and infinite
// heights are skipped. With none left, lo stays infinite and the result is linear.
bool logarithmic_amplitudes(const std::vector<sweep::SummaryPeak>& peaks, AmplitudeScale scale) {
  if (scale != AmplitudeScale::kAutomatic) return scale == AmplitudeScale::kLogarithmic;
  double lo = std::numeric_limits<double>::infinity(), hi = 0.0;
  for (const sweep::SummaryPeak& p : peaks) {
    if (!(p.amplitude > 0.0) || !std::isfinite(p.amplitude)) continue;
    lo = std::min(lo, p.amplitude);
    hi = std::max(hi, p.amplitude);
  }
  return hi > 10.0 * lo;
}

std::string bode_svg(const std::string& title, const sweep::SweepTable& table, const SweepMarks& marks,
                     const AmplitudeUnits& units) {
  Svg svg(800, 690, title);
  svg.text({15, 25}, title, "title");
  const std::vector<double>& rpm = table.rpm;
  // A sweep without speeds yields a picture with only its title.
  if (rpm.empty()) return svg.finish();
  const double scale = assessment::in_units(1.0, units);
  double a_max = 0.0;
  for (const sweep::OrbitSummary& o : table.rows) a_max = std::max({a_max, o.amp_x, o.amp_y, o.ael});
  // Peak heights count too, so a refined peak that stands above every grid value still fits in the
  // frame.
  for (const sweep::SummaryPeak& p : marks.peaks) a_max = std::max(a_max, p.amplitude);
  a_max *= scale;
  // A single speed, or a last speed not above the first, gets a one-rpm span so the axis is not
  // empty.
  const std::vector<double> rt = nice_ticks(rpm.front(), rpm.back() > rpm.front() ? rpm.back() : rpm.front() + 1, 8);
  const std::vector<double> pt{0, 90, 180, 270, 360};
  // Given peaks take precedence; the table's own peaks are used only when none are given.
  const std::vector<sweep::SummaryPeak> peaks = marks.peaks.empty() ? grid_peaks_of(table) : marks.peaks;

  // A logarithmic axis spans whole decades from the smallest amplitude drawn
  // (at most four decades below the largest) to above the largest; the
  // amplitude frame then holds log10 of the values.
  const bool log_axis = logarithmic_amplitudes(peaks, marks.scale) && a_max > 0.0;
  std::vector<double> at;
  double y0 = 0.0, y1 = 1.0;
  if (log_axis) {
    // Starts from the largest value and lowers it to the smallest positive value in any curve.
    double a_min = a_max;
    for (const sweep::OrbitSummary& o : table.rows) {
      for (const double v : {o.amp_x, o.amp_y, o.ael}) {
        if (v * scale > 0.0) a_min = std::min(a_min, v * scale);
      }
    }
    // For amplitudes from 0.002 to 5 units: y1 = ceil(log10 5.6) = 1, and floor(log10 0.002) = -3,
    // which is not below 1 - 4. The axis runs from 10^-3 to 10^1. When every value equals 5, y0
    // becomes min(0, 0) = 0, which keeps at least one decade.
    y1 = std::ceil(std::log10(a_max * 1.12));
    y0 = std::min(std::max(std::floor(std::log10(a_min)), y1 - kLogDecades), y1 - 1.0);
  } else {
    // The 12 % headroom keeps the highest curve and its peak ring off the frame's top edge.
    at = nice_ticks(0.0, a_max > 0.0 ? a_max * 1.12 : 1e-6, 5);
    y1 = at.back();
  }
  // An amplitude as the frame's ordinate: below the axis's first decade it
  // stays on the axis.
  const auto ordinate = [&](double metres) {
    const double v = metres * scale;
    if (!log_axis) return v;
    // Zero or negative amplitudes, which have no logarithm, sit on the axis's lowest decade.
    return v > 0.0 ? std::max(std::log10(v), y0) : y0;
  };

  // The amplitude and phase frames share one speed range, so a speed lies at the same x in both.
  Frame amp{90, 70, 680, 300, rt.front(), rt.back(), y0, y1};
  Frame phase{90, 430, 680, 160, rt.front(), rt.back(), 0.0, 360.0};

  // Shading first, under the curves.
  const auto [lo, hi] = operating_limits(marks);
  // Each band is drawn in both frames. Bands are painted before the grid, frames and curves, so
  // later SVG elements cover them; margins lie under half-power bands, and both lie under the
  // range.
  for (const Frame* f : {&amp, &phase}) {
    for (const sweep::SummaryPeak& p : peaks) {
      if (const auto m = margin_band(p, marks)) band(svg, *f, m->first, m->second, "margin");
    }
    for (const sweep::SummaryPeak& p : peaks) {
      if (p.n1 && p.n2) band(svg, *f, *p.n1, *p.n2, "half-power");
    }
    band(svg, *f, lo, hi, "range");
  }
  const std::string amplitude_caption = "amplitude [" + assessment::unit_caption_display(units) + "]";
  if (log_axis) {
    // Grid lines at 1..9 times every power of ten, labels at the powers.
    for (double e = y0; e < y1 + 0.5; e += 1.0) {
      const double y = amp.map_y(e);
      svg.line({amp.left, y}, {amp.left + amp.width, y}, "grid");
      svg.text({amp.left - 5, y + 4}, tick_label(std::pow(10.0, e)), "small", "end");
      // Minor lines at 2 to 9 times each power are drawn only below the top decade, so none fall
      // above the frame.
      for (int m = 2; m <= 9 && e < y1; ++m) {
        const double ym = amp.map_y(e + std::log10(m));
        svg.line({amp.left, ym}, {amp.left + amp.width, ym}, "grid minor");
      }
    }
    // No amplitude ticks are passed here, since the decade lines and labels above replace them.
    draw_frame(svg, amp, rt, {}, "", amplitude_caption + " (logarithmic)");
  } else {
    draw_frame(svg, amp, rt, at, "", amplitude_caption);
  }
  draw_frame(svg, phase, rt, pt, "speed [rpm]", "phase [deg]");

  std::vector<Point2> ax, ay, aa, phx, phy;
  for (std::size_t s = 0; s < rpm.size(); ++s) {
    const sweep::OrbitSummary& o = table.rows[s];
    // The same ordinate function places curves and peaks, so peak rings lie on their curves on
    // either axis.
    ax.push_back(amp.map(rpm[s], ordinate(o.amp_x)));
    ay.push_back(amp.map(rpm[s], ordinate(o.amp_y)));
    aa.push_back(amp.map(rpm[s], ordinate(o.ael)));
    if (s > 0) {
      // A jump of more than half a turn is the wrap between 360 and 0: the line breaks.
      const sweep::OrbitSummary& before = table.rows[s - 1];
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

  LabelPlacer labels;
  legend(svg, labels, {100, 50}, {{"curve-x", "x"}, {"curve-y", "y"}, {"curve-a", "semi-major axis"}});
  // One line for a single operating speed, two for the limits of a range; speeds off the axis are
  // skipped.
  for (const double op : lo == hi ? std::vector<double>{lo} : std::vector<double>{lo, hi}) {
    if (!within(amp, op)) continue;
    svg.line({amp.map_x(op), amp.top}, {amp.map_x(op), amp.top + amp.height}, "operating");
    svg.line({phase.map_x(op), phase.top}, {phase.map_x(op), phase.top + phase.height}, "operating");
  }
  if (within(amp, lo)) {
    const std::string text = lo == hi ? "Nop " + number_shortest(lo) + " rpm"
                                      : "operating " + number_shortest(lo) + "-" + number_shortest(hi) + " rpm";
    labels.place(svg, {amp.map_x(lo) + 4, amp.top + 14}, text, "small", kSmall);
  }
  // The trip line is drawn only when the trip speed lies above the top of the range and on the
  // axis.
  if (marks.range && marks.range->trip_rpm > hi && within(amp, marks.range->trip_rpm)) {
    const double x = amp.map_x(marks.range->trip_rpm);
    svg.line({x, amp.top}, {x, amp.top + amp.height}, "trip");
    labels.place(svg, {x + 4, amp.top + 14}, "trip " + number_shortest(marks.range->trip_rpm) + " rpm", "small",
                 kSmall);
  }
  for (const sweep::SummaryPeak& p : peaks) {
    if (!within(amp, p.rpm)) continue;
    const Point2 at_peak = amp.map(p.rpm, ordinate(p.amplitude));
    // The review's verdict marks the peak: a filled red ring for a failed
    // margin, green for a pass, grey when undetermined.
    svg.circle(at_peak, 5, p.verdict.empty() ? "peak" : "peak " + p.verdict);
    std::string label = "Nc " + number_fixed(p.rpm, 1) + " rpm";
    if (p.af) label += ", AF " + number_fixed(*p.af, 1);
    if (!p.verdict.empty()) label += ": " + p.verdict;
    // Beside the peak, on its left where the right would leave the picture.
    const double width = 0.6 * kSmall * static_cast<double>(label.size());
    if (at_peak.x + 8 + width > 790.0) {
      labels.place(svg, {at_peak.x - 8, at_peak.y - 6}, label, "small", kSmall, "end");
    } else {
      labels.place(svg, {at_peak.x + 8, at_peak.y - 6}, label, "small", kSmall);
    }
  }
  svg.text({90, 650}, "x = a sin(omega t + phase); shaded: operating range (grey), half-power band N1-N2 (red),",
           "small");
  svg.text({90, 664}, "speeds a critical speed must keep clear of by the required separation margin (orange)",
           "small");
  svg.text({90, 678},
           "peaks by verdict: red filled ring fail, green ring pass, grey dashed undetermined" +
               std::string(log_axis ? "; amplitude on a logarithmic axis" : ""),
           "small");
  return svg.finish();
}

std::string polar_svg(const std::string& title, const sweep::SweepTable& table, const SweepMarks& marks,
                      const AmplitudeUnits& units) {
  Svg svg(600, 660, title);
  svg.text({15, 25}, title, "title");
  const std::vector<double>& rpm = table.rpm;
  if (rpm.empty()) return svg.finish();
  const double scale = assessment::in_units(1.0, units);
  double a_max = 0.0;
  // Only the x and y amplitudes set the scale, because those are the two vectors drawn; zero
  // amplitudes fall back to 1e-6.
  for (const sweep::OrbitSummary& o : table.rows) a_max = std::max({a_max, o.amp_x, o.amp_y});
  a_max *= scale;
  if (a_max == 0.0) a_max = 1e-6;
  const std::vector<double> ticks = nice_ticks(0.0, a_max, 3);
  // The frame spans ±edge on both axes, with equal scales, so the rings are drawn as circles.
  const double edge = ticks.back();
  Frame f{90, 60, 480, 480, -edge, edge, -edge, edge};
  std::vector<double> both;
  // Mirrors the positive ticks into negatives before the tick list itself, so ticks 0, 2, 4, 6
  // give -6, -4, -2, 0, 2, 4, 6 without a doubled 0.
  for (auto it = ticks.rbegin(); it != ticks.rend(); ++it) if (*it > 0) both.push_back(-*it);
  both.insert(both.end(), ticks.begin(), ticks.end());
  const std::string u = assessment::unit_caption_display(units);
  draw_frame(svg, f, both, both, "amplitude x cos(phase) [" + u + "]", "amplitude x sin(phase) [" + u + "]");
  for (double r : ticks) {
    if (r <= 0.0) continue;
    // The radius in pixels is r/edge times half the frame's width, since the width covers 2 ×
    // edge.
    svg.raw("<circle class=\"grid\" fill=\"none\" cx=\"" + px(f.map_x(0)) + "\" cy=\"" + px(f.map_y(0)) + "\" r=\"" +
            px(r / edge * f.width / 2) + "\"/>");
  }
  svg.line(f.map(-edge, 0), f.map(edge, 0), "axis");
  svg.line(f.map(0, -edge), f.map(0, edge), "axis");

  std::size_t nearest = 0;
  for (std::size_t s = 0; s < rpm.size(); ++s) {
    // The strict comparison keeps the earlier speed on ties; an operating speed of 0 selects the
    // lowest speed.
    if (std::fabs(rpm[s] - marks.operating_rpm) < std::fabs(rpm[nearest] - marks.operating_rpm)) nearest = s;
  }
  const auto to_plot = [&](Point2 v) { return f.map(v.x * scale, v.y * scale); };
  std::vector<Point2> vx, vy;
  for (const sweep::OrbitSummary& o : table.rows) {
    vx.push_back(to_plot({o.amp_x * std::cos(o.phase_x * kRadian), o.amp_x * std::sin(o.phase_x * kRadian)}));
    vy.push_back(to_plot({o.amp_y * std::cos(o.phase_y * kRadian), o.amp_y * std::sin(o.phase_y * kRadian)}));
  }
  svg.path(vx, false, "curve-x");
  svg.path(vy, false, "curve-y");
  LabelPlacer labels;
  legend(svg, labels, {100, 45}, {{"curve-x", "x"}, {"curve-y", "y"}});
  const std::vector<sweep::SummaryPeak> peaks = marks.peaks.empty() ? grid_peaks_of(table) : marks.peaks;
  // Labels beside their points, within the frame, none over another.
  const TextBox inside{f.left, f.top, f.left + f.width, f.top + f.height};
  for (const sweep::SummaryPeak& p : peaks) {
    // Peaks outside the swept speeds are skipped, since no vector can be interpolated there.
    if (p.rpm < rpm.front() || p.rpm > rpm.back()) continue;
    const auto [x, y] = response_vectors_at(table, p.rpm);
    // Each peak is ringed twice, once on the x curve and once on the y curve, each with its own
    // label.
    for (const Point2& v : {x, y}) {
      const Point2 at = to_plot(v);
      svg.circle(at, 5, "peak");
      labels.place_beside(svg, at, "Nc " + number_fixed(p.rpm, 1) + " rpm", "small", kSmall, inside, 8.0);
    }
  }
  // The first, last and nearest speeds are sorted and deduplicated, so a sweep of one speed labels
  // that speed once.
  std::vector<std::size_t> labelled{0, rpm.size() - 1, nearest};
  std::sort(labelled.begin(), labelled.end());
  labelled.erase(std::unique(labelled.begin(), labelled.end()), labelled.end());
  for (std::size_t s : labelled) {
    svg.circle(vx[s], 3, "start");
    svg.circle(vy[s], 3, "start");
    // The x and y points of a speed that nearly meet (small amplitudes near
    // the origin) share one label.
    const double apart = std::hypot(vx[s].x - vy[s].x, vx[s].y - vy[s].y);
    const std::string text = number_shortest(rpm[s]) + " rpm";
    // Points closer than two font sizes share one label at their midpoint; the label's offset
    // grows by half their distance.
    if (apart < 2.0 * kSmall) {
      labels.place_beside(svg, {(vx[s].x + vy[s].x) / 2, (vx[s].y + vy[s].y) / 2}, text, "small", kSmall, inside,
                          6.0 + apart / 2);
      continue;
    }
    for (const Point2& p : {vx[s], vy[s]}) labels.place_beside(svg, p, text, "small", kSmall, inside);
  }
  svg.text({90, 600}, "phase counted counter-clockwise from the right; x = a sin(omega t + phase)", "small");
  svg.text({90, 616}, "speeds " + number_shortest(rpm.front()) + " to " + number_shortest(rpm.back()) + " rpm", "small");
  return svg.finish();
}

}  // namespace kormal::plots
