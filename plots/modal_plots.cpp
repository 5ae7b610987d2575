#include "plots/modal_plots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "base/constants.h"
#include "model/preparation.h"
#include "modal/mode_tracking.h"
#include "textio/csv.h"
#include "modal/modal_files.h"
#include "plots/label_placer.h"
#include "plots/svg.h"

namespace kormal::plots {
namespace {

// The styles of these pictures, in a second style element after the common one.
constexpr const char* kModalStyle =
    "<style>\n"
    ".stable { stroke: #1f5fa8; }\n"
    ".weak { stroke: #e08a00; }\n"
    ".unstable { stroke: #c0392b; }\n"
    ".forward { fill: none; stroke-width: 1.8; }\n"
    ".backward { fill: none; stroke-width: 1.8; stroke-dasharray: 7 4; }\n"
    ".mixed { fill: none; stroke-width: 1.8; stroke-dasharray: 2 3; }\n"
    ".sync { stroke: #555; stroke-width: 1.2; stroke-dasharray: 8 3 2 3; }\n"
    ".critical { fill: none; stroke: #000; stroke-width: 1.5; }\n"
    ".mark { stroke: #777; stroke-width: 1; stroke-dasharray: 4 3; }\n"
    ".ucs { fill: none; stroke-width: 1.8; }\n"
    ".backward.ucs { stroke-dasharray: 7 4; }\n"
    ".film { fill: none; stroke: #6b5a2e; stroke-width: 1.4; stroke-dasharray: 2 3; }\n"
    ".film-point { fill: #6b5a2e; stroke: none; }\n"
    ".crossing { fill: #fff; stroke: #000; stroke-width: 1.4; }\n"
    ".leader { stroke: #000; stroke-width: 0.6; }\n"
    ".m1 { stroke: #1f5fa8; } .m2 { stroke: #2e8b57; } .m3 { stroke: #c0392b; } .m4 { stroke: #8e44ad; }\n"
    "</style>";

double hz(double omega) { return omega / (2.0 * kPi); }

constexpr double kSmall = 10.0;  // font size of class "small" [px]

// Logarithmic decrement classes: negative (unstable), below 0.1 (weakly
// damped, the usual API margin), above.
const char* damping_class(double log_dec) {
  if (log_dec < 0.0) return "unstable";
  if (log_dec < 0.1) return "weak";
  return "stable";
}

const char* whirl_class(Whirl whirl) { return whirl == Whirl::kNone ? "mixed" : whirl_name(whirl); }

std::string classes(const char* a, const char* b) { return std::string(a) + " " + b; }

void campbell_legend(Svg& svg, double left, double top) {
  const struct {
    const char* css;
    const char* label;
  } entries[] = {
      {"forward stable", "forward whirl"},  {"backward stable", "backward whirl"},
      {"mixed stable", "mixed whirl"},      {"forward stable", "log dec >= 0.1"},
      {"forward weak", "0 <= log dec < 0.1"}, {"forward unstable", "log dec < 0 (unstable)"},
      {"sync", "1x line (frequency = speed)"},
  };
  double y = top;
  for (const auto& e : entries) {
    svg.line({left, y}, {left + 28, y}, e.css);
    svg.text({left + 34, y + 4}, e.label, "small");
    y += 16;
  }
  svg.circle({left + 14, y}, 5, "critical");
  svg.text({left + 34, y + 4}, "critical speed", "small");
}

}  // namespace

namespace {

// The modes of a single speed as a list: a diagram of one speed has no axis.
std::string frequency_list_svg(const std::string& title, const modal::SpeedModes& at, bool cpm) {
  Svg svg(760, 150 + 18.0 * static_cast<double>(at.result.modes.size()), title);
  svg.raw(kModalStyle);
  svg.text({15, 25}, title + ": natural frequencies at " + number_shortest(at.rpm) + " rpm", "title");
  svg.text({15, 50},
           "one speed gives no diagram: give a range of speeds, e.g. --rpm 0:" +
               number_shortest(at.rpm > 0.0 ? 2.0 * at.rpm : 10000.0) + ":" +
               number_shortest(at.rpm > 0.0 ? at.rpm / 40.0 : 250.0),
           "small");
  double y = 80;
  svg.text({15, y}, "mode", "small");
  svg.text({70, y}, cpm ? "damped natural frequency [cpm]" : "damped natural frequency [Hz]", "small");
  svg.text({300, y}, "whirl", "small");
  svg.text({400, y}, "log dec", "small");
  svg.text({500, y}, "damping ratio", "small");
  for (std::size_t j = 0; j < at.result.modes.size(); ++j) {
    const modal::Mode& m = at.result.modes[j];
    y += 18;
    svg.text({15, y}, integer(static_cast<long long>(j) + 1), "small");
    svg.text({70, y}, number_fixed(hz(m.frequency) * (cpm ? 60.0 : 1.0), cpm ? 1 : 3), "small");
    svg.text({300, y}, modal::kind_text(m), "small");
    svg.text({400, y}, modal::is_elastic(m) ? number_fixed(m.log_dec, 4) : "-", "small");
    svg.text({500, y}, modal::is_elastic(m) ? number_fixed(m.damping_ratio, 4) : "-", "small");
  }
  return svg.finish();
}

}  // namespace

std::string campbell_svg(const std::string& title, const std::vector<modal::SpeedModes>& scan,
                         const std::vector<modal::CriticalSpeed>& critical, const CampbellView& view) {
  if (scan.size() == 1) return frequency_list_svg(title, scan.front(), view.cpm);
  Svg svg(1000, 560, title);
  svg.raw(kModalStyle);
  svg.text({15, 25}, title, "title");
  if (scan.empty()) return svg.finish();
  // Frequencies drawn in Hz or in cycles per minute.
  const double unit = view.cpm ? 60.0 : 1.0;
  const auto freq = [unit](double omega) { return hz(omega) * unit; };
  double rpm_lo = scan.front().rpm, rpm_hi = scan.back().rpm, f_hi = 0.0;
  for (const modal::SpeedModes& s : scan) {
    for (const modal::Mode& m : s.result.modes) f_hi = std::max(f_hi, freq(m.frequency));
  }
  if (!(rpm_hi > rpm_lo)) rpm_hi = rpm_lo + 1.0;
  const std::vector<double> xt = nice_ticks(rpm_lo, rpm_hi, 8);
  const std::vector<double> yt = nice_ticks(0.0, f_hi > 0.0 ? f_hi * 1.05 : 1.0, 8);
  Frame f{90, 50, 640, 430, xt.front(), xt.back(), 0.0, yt.back()};
  const double clip_lo = f.left, clip_hi = f.left + f.width;
  if (view.range) {
    const double a = std::clamp(f.map_x(view.range->min_rpm), clip_lo, clip_hi);
    const double b = std::clamp(f.map_x(view.range->mcs_rpm), clip_lo, clip_hi);
    if (b > a) {
      svg.raw("<rect class=\"range\" x=\"" + px(a) + "\" y=\"" + px(f.top) + "\" width=\"" + px(b - a) +
              "\" height=\"" + px(f.height) + "\"/>");
    }
  }
  draw_frame(svg, f, xt, yt, "speed [rpm]",
             view.cpm ? "damped natural frequency [cpm]" : "damped natural frequency [Hz]");

  // 1x line: frequency = speed (rpm / 60 in Hz), clipped to the frame.
  const double per_rpm = unit / 60.0;
  const double x_end = std::min(f.x1, f.y1 / per_rpm);
  svg.line(f.map(f.x0, f.x0 * per_rpm), f.map(x_end, x_end * per_rpm), "sync");

  // Each mode joined to the one it continues at the next speed (followed by
  // shape, so that branches crossing each other stay apart).
  const std::vector<std::vector<int>> branch = modal::track_modes(scan);
  for (std::size_t s = 0; s + 1 < scan.size(); ++s) {
    const auto& a = scan[s].result.modes;
    const auto& b = scan[s + 1].result.modes;
    for (std::size_t j = 0; j < a.size(); ++j) {
      const auto k = std::find(branch[s + 1].begin(), branch[s + 1].end(), branch[s][j]);
      if (k == branch[s + 1].end()) continue;
      const modal::Mode& next = b[static_cast<std::size_t>(k - branch[s + 1].begin())];
      if (!modal::is_elastic(a[j]) || !modal::is_elastic(next)) continue;
      svg.line(f.map(scan[s].rpm, freq(a[j].frequency)), f.map(scan[s + 1].rpm, freq(next.frequency)),
               classes(whirl_class(a[j].whirl), damping_class(a[j].log_dec)));
    }
  }
  for (const modal::CriticalSpeed& c : critical) svg.circle(f.map(rpm_of(c.omega), freq(c.at.frequency)), 5, "critical");

  // The operating range and the trip speed, labelled inside the top of the frame.
  LabelPlacer labels;
  if (view.range) {
    const double lo = view.range->min_rpm, hi = view.range->mcs_rpm, trip = view.range->trip_rpm;
    for (const double op : lo == hi ? std::vector<double>{lo} : std::vector<double>{lo, hi}) {
      if (op >= f.x0 && op <= f.x1) svg.line({f.map_x(op), f.top}, {f.map_x(op), f.top + f.height}, "operating");
    }
    if (lo >= f.x0 && lo <= f.x1) {
      const std::string text = lo == hi ? "Nop " + number_shortest(lo) + " rpm"
                                        : "operating " + number_shortest(lo) + "-" + number_shortest(hi) + " rpm";
      labels.place(svg, {f.map_x(lo) + 4, f.top + 14}, text, "small", kSmall);
    }
    if (trip > hi && trip >= f.x0 && trip <= f.x1) {
      svg.line({f.map_x(trip), f.top}, {f.map_x(trip), f.top + f.height}, "trip");
      labels.place(svg, {f.map_x(trip) + 4, f.top + 14}, "trip " + number_shortest(trip) + " rpm", "small", kSmall);
    }
  }

  // Legend and the list of critical speeds to the right of the frame.
  const double side = f.left + f.width + 25;
  campbell_legend(svg, side, f.top + 6);
  double y = f.top + 160;
  svg.text({side, y}, "critical speeds:", "small");
  constexpr std::size_t kListed = 14;
  for (std::size_t i = 0; i < critical.size() && i < kListed; ++i) {
    const modal::CriticalSpeed& c = critical[i];
    y += 15;
    svg.text({side, y},
             concat({number_fixed(rpm_of(c.omega), 0), " rpm, mode ", integer(c.mode), ", ",
                     modal::kind_text(c.at), ", log dec ", number_fixed(c.at.log_dec, 3)}),
             "small");
  }
  if (critical.size() > kListed) svg.text({side, y + 15}, "(all in NAME.critical.csv)", "small");
  if (critical.empty()) svg.text({side, y + 15}, "none in the speed range", "small");
  return svg.finish();
}

std::string mode_shapes_svg(const std::string& title, const std::vector<ShaftStation>& stations,
                            const std::vector<ShapeCurve>& modes, const std::vector<ShapeMark>& bearings,
                            const std::vector<ShapeMark>& disks) {
  constexpr int kColumns = 2;
  constexpr double kPanelWidth = 480, kPanelHeight = 270;
  const int panels = static_cast<int>(modes.size());
  const int panel_rows = std::max(1, (panels + kColumns - 1) / kColumns);
  Svg svg(kColumns * kPanelWidth + 20, 70 + panel_rows * kPanelHeight, title);
  svg.text({15, 25}, title, "title");
  svg.line({20, 45}, {48, 45}, "curve-x");
  svg.text({54, 49}, "x deflection", "small");
  svg.line({150, 45}, {178, 45}, "curve-y");
  svg.text({184, 49}, "y deflection (real parts of the shape scaled to a largest deflection of 1); B: bearing, D: disk",
           "small");
  double z_end = 0.0;
  for (const ShaftStation& s : stations) z_end = std::max(z_end, s.z);
  const std::vector<double> zt = nice_ticks(0.0, z_end > 0.0 ? z_end : 1.0, 5);
  const std::vector<double> dt{-1.0, -0.5, 0.0, 0.5, 1.0};
  for (int p = 0; p < panels; ++p) {
    const ShapeCurve& mode = modes[static_cast<std::size_t>(p)];
    const double left = 20 + (p % kColumns) * kPanelWidth;
    const double top = 70 + (p / kColumns) * kPanelHeight;
    svg.text({left + 10, top + 12}, mode.caption, "small");
    Frame f{left + 75, top + 25, kPanelWidth - 100, kPanelHeight - 85, zt.front(), zt.back(), -1.1, 1.1};
    draw_frame(svg, f, zt, dt, "axial position [m]", "deflection [-]");
    svg.line(f.map(f.x0, 0.0), f.map(f.x1, 0.0), "axis");
    // A mark's label at an end of the shaft leans inwards, clear of the
    // deflection axis' tick labels.
    const auto mark_label = [&](double x, double y, const std::string& label) {
      if (x - f.left < 10) {
        svg.text({x - 3, y}, label, "small", "start");
      } else if (f.left + f.width - x < 10) {
        svg.text({x + 3, y}, label, "small", "end");
      } else {
        svg.text({x, y}, label, "small", "middle");
      }
    };
    for (const ShapeMark& d : disks) {
      svg.line(f.map(d.z, -1.1), {f.map_x(d.z), f.map_y(-1.1) - 12}, "disk");
      mark_label(f.map_x(d.z), f.map_y(-1.1) - 15, d.label);
    }
    for (const ShapeMark& b : bearings) {
      const Point2 at = f.map(b.z, -1.1);
      svg.path({at, {at.x - 6, at.y - 10}, {at.x + 6, at.y - 10}}, true, "bearing");
      mark_label(at.x, at.y - 13, b.label);
    }
    std::vector<Point2> cx, cy;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      cx.push_back(f.map(stations[i].z, mode.x[i]));
      cy.push_back(f.map(stations[i].z, mode.y[i]));
    }
    svg.path(cx, false, "curve-x");
    svg.path(cy, false, "curve-y");
  }
  return svg.finish();
}

std::vector<Point2> polyline_crossings(const std::vector<std::vector<Point2>>& a,
                                       const std::vector<std::vector<Point2>>& b) {
  const auto finite = [](const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  std::vector<Point2> out;
  for (const std::vector<Point2>& pa : a) {
    for (const std::vector<Point2>& pb : b) {
      for (std::size_t i = 0; i + 1 < pa.size(); ++i) {
        const Point2 p = pa[i], r{pa[i + 1].x - p.x, pa[i + 1].y - p.y};
        if (!finite(pa[i]) || !finite(pa[i + 1])) continue;
        for (std::size_t j = 0; j + 1 < pb.size(); ++j) {
          const Point2 q = pb[j], s{pb[j + 1].x - q.x, pb[j + 1].y - q.y};
          if (!finite(pb[j]) || !finite(pb[j + 1])) continue;
          const double cross = r.x * s.y - r.y * s.x;
          if (cross == 0.0) continue;  // parallel segments: no single crossing
          const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / cross;
          const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / cross;
          // Half-open in the first polyline, so that a crossing on a shared
          // vertex counts once.
          if (t < 0.0 || t >= 1.0 || u < 0.0 || u > 1.0) continue;
          out.push_back({p.x + t * r.x, p.y + t * r.y});
        }
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Point2& l, const Point2& m) { return l.y < m.y || (l.y == m.y && l.x < m.x); });
  return out;
}

std::string ucs_svg(const std::string& title, const std::vector<modal::UcsCritical>& map,
                    const std::vector<StiffnessMark>& actual_stiffness,
                    const std::vector<StiffnessCurve>& against_speed, bool mark_crossings) {
  Svg svg(900, 560, title);
  svg.raw(kModalStyle);
  svg.text({15, 25}, title, "title");
  double k_lo = std::numeric_limits<double>::infinity(), k_hi = 0.0;
  double r_lo = std::numeric_limits<double>::infinity(), r_hi = 0.0;
  std::vector<double> stiffness;  // the map's, ascending
  int forward_modes = 0, backward_modes = 0;
  for (const modal::UcsCritical& c : map) {
    k_lo = std::min(k_lo, c.stiffness);
    k_hi = std::max(k_hi, c.stiffness);
    if (stiffness.empty() || stiffness.back() != c.stiffness) stiffness.push_back(c.stiffness);
    (c.whirl == Whirl::kBackward ? backward_modes : forward_modes) =
        std::max(c.whirl == Whirl::kBackward ? backward_modes : forward_modes, c.mode);
    if (c.omega > 0.0) {
      r_lo = std::min(r_lo, rpm_of(c.omega));
      r_hi = std::max(r_hi, rpm_of(c.omega));
    }
  }
  if (map.empty() || !(k_lo > 0.0) || !(r_hi > 0.0)) {
    svg.text({90, 80}, "no critical speeds found", "");
    return svg.finish();
  }
  // Whole decades around the data; ticks at every decade.
  const double kx0 = std::floor(std::log10(k_lo)), kx1 = std::max(std::ceil(std::log10(k_hi)), kx0 + 1);
  const double ry0 = std::floor(std::log10(r_lo)), ry1 = std::max(std::ceil(std::log10(r_hi)), ry0 + 1);
  Frame f{100, 50, 600, 430, kx0, kx1, ry0, ry1};
  std::vector<double> xt, yt;
  for (double e = kx0; e <= kx1 + 0.5; e += 1.0) xt.push_back(e);
  for (double e = ry0; e <= ry1 + 0.5; e += 1.0) yt.push_back(e);
  for (double e : xt) {
    svg.line({f.map_x(e), f.top}, {f.map_x(e), f.top + f.height}, "grid");
    svg.text({f.map_x(e), f.top + f.height + 15}, tick_label(std::pow(10.0, e)), "small", "middle");
  }
  for (double e : yt) {
    svg.line({f.left, f.map_y(e)}, {f.left + f.width, f.map_y(e)}, "grid");
    svg.text({f.left - 5, f.map_y(e) + 4}, tick_label(std::pow(10.0, e)), "small", "end");
  }
  draw_frame(svg, f, {}, {}, "bearing stiffness k [N/m] (logarithmic)", "critical speed [rpm] (logarithmic)");

  // One curve per whirl and critical speed, broken where a stiffness lacks it.
  const double side = f.left + f.width + 20;
  double legend_y = f.top + 10;
  std::vector<std::vector<Point2>> branches;  // log10 k, log10 rpm; NaN where a stiffness lacks it
  for (const bool backward : {false, true}) {
    const int modes = std::min(backward ? backward_modes : forward_modes, 4);
    for (int j = 1; j <= modes; ++j) {
      std::vector<Point2> curve, logs;
      for (const double k : stiffness) {
        const auto c = std::find_if(map.begin(), map.end(), [&](const modal::UcsCritical& x) {
          return x.stiffness == k && x.mode == j && (x.whirl == Whirl::kBackward) == backward;
        });
        if (c != map.end() && c->omega > 0.0) {
          curve.push_back(f.map(std::log10(k), std::log10(rpm_of(c->omega))));
          logs.push_back({std::log10(k), std::log10(rpm_of(c->omega))});
        } else {
          curve.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
          logs.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
        }
      }
      branches.push_back(std::move(logs));
      const std::string css = "ucs m" + integer(j) + (backward ? " backward" : "");
      svg.path(curve, false, css);
      svg.line({side, legend_y}, {side + 28, legend_y}, css);
      svg.text({side + 34, legend_y + 4},
               std::string(backward ? "backward" : "forward") + " critical speed " + integer(j), "small");
      legend_y += 16;
    }
  }
  // Each bearing's stiffness against speed, from the oil films' table.
  for (const StiffnessCurve& c : against_speed) {
    std::vector<Point2> curve;
    for (std::size_t i = 0; i < c.stiffness.size() && i < c.rpm.size(); ++i) {
      if (c.stiffness[i] > 0.0 && c.rpm[i] > 0.0) {
        curve.push_back(f.map(std::log10(c.stiffness[i]), std::log10(c.rpm[i])));
      }
    }
    if (curve.empty()) continue;
    svg.path(curve, false, "film");
    for (const Point2& p : curve) svg.circle(p, 2.0, "film-point");
  }
  if (!against_speed.empty()) {
    svg.line({side, legend_y}, {side + 28, legend_y}, "film");
    svg.text({side + 34, legend_y + 4}, "bearings' stiffness against speed (table)", "small");
    legend_y += 16;
  }
  if (mark_crossings) {
    // The bearings' stiffness lines: against speed from the table, else at
    // the one speed (vertical, over the whole frame).
    std::vector<std::vector<Point2>> lines;
    for (const StiffnessCurve& c : against_speed) {
      std::vector<Point2> line;
      for (std::size_t i = 0; i < c.stiffness.size() && i < c.rpm.size(); ++i) {
        if (c.stiffness[i] > 0.0 && c.rpm[i] > 0.0) line.push_back({std::log10(c.stiffness[i]), std::log10(c.rpm[i])});
      }
      lines.push_back(std::move(line));
    }
    if (against_speed.empty()) {
      for (const StiffnessMark& m : actual_stiffness) {
        if (m.stiffness > 0.0) lines.push_back({{std::log10(m.stiffness), f.y0}, {std::log10(m.stiffness), f.y1}});
      }
    }
    // Per curve, the crossings within 5 % of each other (the bearings of
    // nearly one stiffness) share one label: their speed or range of speeds.
    // The labels stand in a column beside the crossings, in the order of
    // their speeds, each a line apart at least, with a leader to its marks.
    struct Callout {
      Point2 mark;  // the group's rightmost marker
      std::string text;
      double y = 0;  // baseline
    };
    std::vector<Callout> callouts;
    double column = f.left, leftmost = f.left + f.width, widest = 0;
    for (const std::vector<Point2>& branch : branches) {
      const std::vector<Point2> found = polyline_crossings({branch}, lines);
      for (const Point2& c : found) {
        svg.circle(f.map(c.x, c.y), 3.5, "crossing");
        column = std::max(column, f.map_x(c.x));
        leftmost = std::min(leftmost, f.map_x(c.x));
      }
      for (std::size_t i = 0; i < found.size();) {
        std::size_t j = i + 1;
        while (j < found.size() && found[j].y - found[j - 1].y <= std::log10(1.05)) ++j;
        const std::string lo = number_fixed(std::pow(10.0, found[i].y), 0);
        const std::string hi = number_fixed(std::pow(10.0, found[j - 1].y), 0);
        Callout c{f.map(found[i].x, found[i].y), (lo == hi ? lo : lo + "\u2013" + hi) + " rpm", 0};
        for (std::size_t k = i; k < j; ++k) c.mark.x = std::max(c.mark.x, f.map_x(found[k].x));
        c.mark.y = 0.5 * (f.map_y(found[i].y) + f.map_y(found[j - 1].y));
        c.y = c.mark.y + 0.35 * kSmall;
        widest = std::max(widest, text_box({0, 0}, c.text, kSmall, "start").right);
        callouts.push_back(std::move(c));
        i = j;
      }
    }
    if (!callouts.empty()) {
      std::sort(callouts.begin(), callouts.end(), [](const Callout& a, const Callout& b) { return a.y < b.y; });
      constexpr double kLine = 1.4 * kSmall;
      for (std::size_t i = 1; i < callouts.size(); ++i) callouts[i].y = std::max(callouts[i].y, callouts[i - 1].y + kLine);
      const double bottom = f.top + f.height - 4;
      if (callouts.back().y > bottom) {
        const double up = callouts.back().y - bottom;
        for (Callout& c : callouts) c.y -= up;
      }
      // Right of the rightmost crossing when the column fits, else left of the leftmost.
      const bool right = column + 30 + widest <= f.left + f.width;
      const double x = right ? column + 30 : leftmost - 30;
      for (const Callout& c : callouts) {
        svg.line(c.mark, {right ? x - 3 : x + 3, c.y - 0.35 * kSmall}, "leader");
        svg.text({x, c.y}, c.text, "small", right ? "start" : "end");
      }
      svg.circle({side + 14, legend_y}, 3.5, "crossing");
      svg.text({side + 34, legend_y + 4}, "on the bearings' stiffness", "small");
      legend_y += 16;
    }
  }
  // Actual stiffnesses: a dashed line each, labels stacked in the side column
  // so that close values cannot overlap.
  double y = legend_y + 20;
  svg.text({side, y}, "bearings' direct stiffness:", "small");
  for (const StiffnessMark& m : actual_stiffness) {
    if (!(m.stiffness > 0.0)) continue;
    const double e = std::log10(m.stiffness);
    if (e >= f.x0 && e <= f.x1) svg.line({f.map_x(e), f.top}, {f.map_x(e), f.top + f.height}, "mark");
    y += 15;
    svg.text({side, y}, m.label + " " + number_scientific(m.stiffness, 3) + " N/m", "small");
  }
  for (const StiffnessCurve& c : against_speed) {
    y += 15;
    svg.text({side, y}, c.label + ": from the table at " + integer(static_cast<long long>(c.rpm.size())) + " speeds",
             "small");
  }
  return svg.finish();
}

}  // namespace kormal::plots
