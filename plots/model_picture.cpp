/*
 * Draws a side view of a rotor model as one SVG document: shaft elements as tubes, disks, ticks
 * and numbers at the stations, unbalance dials above the shaft, and bearing and seal springs down
 * to ground below it. model_picture_svg first places every label into lanes, because the number of
 * lane rows sets the heights of the bands above and below the shaft zone. It then scales the frame
 * so the largest radius fills kShaftZone pixels, and only then draws. Unbalances, bearings and
 * seals whose node is not a shaft station are skipped in both the labelling and the drawing loops.
 */
#include "plots/model_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "base/constants.h"
#include "textio/csv.h"
#include "plots/label_lanes.h"
#include "model/shaft_line.h"
#include "plots/svg.h"

namespace kormal::plots {
namespace {

constexpr double kWidth = 1000;
constexpr double kLeft = 90, kRight = 30, kTop = 48;
constexpr double kShaftZone = 200;   // pixels for the diameter of the largest part
constexpr double kLabelFont = 10;    // font of the labels (class small)
constexpr double kLaneHeight = 12;
constexpr double kDialRadius = 8;
// Levels of the support symbols below the lowest part, in pixels.
constexpr double kFilmEnd = 30, kHousingEnd = 46, kGroundLevel = 84;

// A label's lane counts rows away from the shaft; it is drawn kLaneHeight pixels further out per
// lane.
struct Label {
  double x = 0;  // centre
  std::string text;
  int lane = 0;
};

// Centres a label on x, kept inside the frame.
Label make_label(double x, std::string text, double frame_left, double frame_right, LabelLanes& lanes) {
  // The lanes get the extent after clamping, so overlap is judged where the label is actually
  // drawn.
  const double half = text_width(text.size(), kLabelFont) / 2;
  x = std::clamp(x, frame_left + half, frame_right - half);
  Label label{x, std::move(text), 0};
  label.lane = lanes.place(x - half, x + half);
  return label;
}

// Halves the element stiffness and mass diameters and the disk diameters. Falls back to 0.05 m
// when nothing is larger than zero, so the scale in model_picture_svg never divides by zero.
double max_outer_radius(const RotorModel& m) {
  double r = 0;
  for (int k = 1; k <= m.nelem; ++k) r = std::max({r, m.dzb(k) / 2, m.dzm(k) / 2});
  for (int k = 1; k <= m.ndisk; ++k) r = std::max(r, m.sdz(k) / 2);
  return r > 0 ? r : 0.05;
}

// Radius of the shaft at a node: the largest stiffness radius of its elements.
std::map<int, double> node_radius(const RotorModel& m) {
  // operator[] inserts 0 for a node seen first, so the maximum starts from zero. Only stiffness
  // diameters count, so supports touch the stiffness outline.
  std::map<int, double> r;
  for (int k = 1; k <= m.nelem; ++k) {
    for (int j = 1; j <= 2; ++j) r[m.nw(k, j)] = std::max(r[m.nw(k, j)], m.dzb(k) / 2);
  }
  return r;
}

// A spring between two levels at x: straight ends, a zigzag between.
std::vector<Point2> spring(double x, double y0, double y1) {
  std::vector<Point2> p{{x, y0}};
  // For y0 = 0 and y1 = 100: lead 20, step 10, zigzag points at y = 25, 35 … 75, alternating 6
  // pixels right and left. A y1 above y0 gives a negative step and the same shape.
  const double lead = (y1 - y0) * 0.2;
  const int turns = 6;
  const double step = (y1 - y0 - 2 * lead) / turns;
  p.push_back({x, y0 + lead});
  for (int i = 0; i < turns; ++i) p.push_back({x + (i % 2 == 0 ? 6 : -6), y0 + lead + step * (i + 0.5)});
  p.push_back({x, y1 - lead});
  p.push_back({x, y1});
  return p;
}

// A rectangle as a closed subpath, then a break (NaN) for the next one.
void add_rect(std::vector<Point2>& path, Point2 a, Point2 b) {
  path.insert(path.end(), {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}});
  path.push_back({std::numeric_limits<double>::quiet_NaN(), 0});
}

// The section of a tube from z0 to z1 seen from the side: one rectangle for a
// solid section, the two walls for a hollow one.
std::vector<Point2> tube(const Frame& f, double z0, double z1, double outer, double inner) {
  std::vector<Point2> path;
  // A hollow section draws the upper wall from +inner to +outer and the lower wall from -outer to
  // -inner, leaving the bore open around the centre line.
  if (inner > 0) {
    add_rect(path, f.map(z0, inner), f.map(z1, outer));
    add_rect(path, f.map(z0, -outer), f.map(z1, -inner));
  } else {
    add_rect(path, f.map(z0, -outer), f.map(z1, outer));
  }
  return path;
}

void draw_ground(Svg& svg, double x, double y) {
  // A 28-pixel base with five hatch strokes 6 pixels apart, each slanting 5 pixels left and 6
  // pixels down.
  svg.line({x - 14, y}, {x + 14, y}, "ground");
  for (int i = 0; i < 5; ++i) {
    const double hx = x - 12 + 6 * i;
    svg.line({hx, y}, {hx - 5, y + 6}, "ground");
  }
}

}  // namespace

std::string model_picture_svg(const RotorModel& m, const std::string& case_name) {
  const std::vector<ShaftStation> stations = shaft_stations(m);
  // z maps node number to axial position. A part on any other node has no position and cannot be
  // drawn on the shaft.
  std::map<int, double> z;
  for (const ShaftStation& s : stations) z[s.node] = s.z;
  const std::map<int, double> radius = node_radius(m);
  const auto on_shaft = [&](int node) { return z.count(node) > 0; };

  Frame f;
  f.left = kLeft;
  f.width = kWidth - kLeft - kRight;
  const double z_lo = stations.empty() ? 0 : stations.front().z;
  const double z_hi = stations.empty() ? 1 : stations.back().z;
  // The margin is 4% of the shaft length, with at least 1e-3 m as its base, so a single station
  // still gets a range. Stations from 0 to 2 m give limits -0.08 and 2.08 before nice_ticks rounds
  // them outward to its first and last tick.
  const double margin = std::max(z_hi - z_lo, 1e-3) * 0.04;
  const std::vector<double> z_ticks = nice_ticks(z_lo - margin, z_hi + margin, 8);
  f.x0 = z_ticks.front();
  f.x1 = z_ticks.back();
  const double frame_right = f.left + f.width;

  // Labels first: their rows decide the heights of the bands above and below.
  LabelLanes node_lanes(4), unbalance_lanes(6), support_lanes(6);
  std::vector<Label> node_labels, unbalance_labels, support_labels;
  for (const ShaftStation& s : stations) {
    node_labels.push_back(make_label(f.map_x(s.z), integer(s.node), f.left, frame_right, node_lanes));
  }
  for (int k = 1; k <= m.nunb; ++k) {
    // The drawing loop skips the same unbalances, so index u there stays in step with
    // unbalance_labels.
    if (!on_shaft(m.now(k))) continue;
    unbalance_labels.push_back(make_label(
        f.map_x(z[m.now(k)]),
        concat({"U", integer(k), ": ", number_shortest(m.mnw(k)), " kg at ", number_shortest(m.rnw(k)), " m, ",
                number_shortest(m.fi(k)), "\u00b0"}),
        f.left, frame_right, unbalance_lanes));
  }
  for (int k = 1; k <= m.nbear; ++k) {
    if (!on_shaft(m.nl(k, 1))) continue;
    support_labels.push_back(make_label(
        f.map_x(z[m.nl(k, 1)]),
        concat({"B", integer(k), ": journal ", integer(m.nl(k, 1)), ", housing ", integer(m.nl(k, 2)),
                m.nf(k, 1) != m.nl(k, 2) ? concat({"/", integer(m.nf(k, 1))}) : std::string(), " (",
                number_shortest(m.mp(k)), " kg), ground ", integer(m.nf(k, 2))}),
        f.left, frame_right, support_lanes));
  }
  for (int k = 1; k <= m.nseal; ++k) {
    if (!on_shaft(m.nu(k, 1))) continue;
    support_labels.push_back(make_label(
        f.map_x(z[m.nu(k, 1)]),
        concat({"S", integer(k), ": shaft ", integer(m.nu(k, 1)), ", ground ", integer(m.nu(k, 2))}), f.left,
        frame_right, support_lanes));
  }

  // Band heights are in pixels. The dial band exists only when some unbalance is drawn: dial
  // diameter, an 8-pixel gap and its label rows.
  const double node_band = 6 + kLaneHeight * node_lanes.rows();
  const double dial_band = unbalance_labels.empty() ? 0 : 2 * kDialRadius + 8 + kLaneHeight * unbalance_lanes.rows();
  const double top_band = node_band + dial_band + 6;
  const double bottom_band = kGroundLevel + 18 + kLaneHeight * support_lanes.rows();
  const double r_max = max_outer_radius(m);
  // The y range extends past ±r_max by the bands converted with this same scale, so ±r_max lands
  // on the shaft zone edges. Example: r_max 0.1 m gives 1000 px/m, and a 120-pixel bottom band
  // gives y0 = -0.22 m.
  const double scale = kShaftZone / (2 * r_max);  // pixels per metre of radius
  f.top = kTop;
  f.height = top_band + kShaftZone + bottom_band;
  f.y0 = -r_max - bottom_band / scale;
  f.y1 = r_max + top_band / scale;
  const double zone_top = f.map_y(r_max);
  const double zone_bottom = f.map_y(-r_max);
  // Leaves room below the frame for the footnote drawn 52 pixels under it.
  const double height = f.top + f.height + 70;

  Svg svg(kWidth, height, concat({"model of case ", case_name}));
  svg.text({kWidth / 2, 24},
           concat({"Model of case ", case_name, ": ", counted(m.nelem, "element"), ", ", counted(m.ndisk, "disk"), ", ",
                   counted(m.nbear, "bearing"), ", ", counted(m.nseal, "seal"), ", ", counted(m.nunb, "unbalance")}),
           "title", "middle");
  std::vector<double> y_ticks;
  for (double t : nice_ticks(-r_max, r_max, 4)) {
    // nice_ticks may round beyond ±r_max, which would put ticks into the label bands. The 1.0001
    // factor keeps a tick equal to r_max despite rounding.
    if (std::fabs(t) <= r_max * 1.0001) y_ticks.push_back(t);
  }
  draw_frame(svg, f, z_ticks, y_ticks, "axial position z [m]", "radius [m]");
  svg.line(f.map(f.x0, 0), f.map(f.x1, 0), "centre");

  for (int k = 1; k <= m.nelem; ++k) {
    const double za = z[m.nw(k, 1)], zb = z[m.nw(k, 2)];
    // Ordering the ends draws the rectangle correctly whichever way round the element's nodes are
    // numbered.
    const double z0 = std::min(za, zb), z1 = std::max(za, zb);
    svg.path(tube(f, z0, z1, m.dzb(k) / 2, m.dwb(k) / 2), false, "element", concat({"element-", integer(k)}));
    // The dashed mass outline is added only where it differs, as the footnote states.
    if (m.dzm(k) != m.dzb(k) || m.dwm(k) != m.dwb(k)) {
      svg.path(tube(f, z0, z1, m.dzm(k) / 2, m.dwm(k) / 2), false, "mass-outline");
    }
  }
  for (int k = 1; k <= m.ndisk; ++k) {
    if (!on_shaft(m.nwd(k))) continue;
    const double zc = z[m.nwd(k)];
    svg.path(tube(f, zc - m.gd(k) / 2, zc + m.gd(k) / 2, m.sdz(k) / 2, m.sdw(k) / 2), false, "disk-body",
             concat({"disk-", integer(k)}));
  }
  for (const ShaftStation& s : stations) {
    const Point2 c = f.map(s.z, 0);
    svg.line({c.x, c.y - 4}, {c.x, c.y + 4}, "station");
  }
  for (const Label& l : node_labels) {
    svg.text({l.x, zone_top - 6 - kLaneHeight * l.lane}, l.text, "small", "middle");
  }

  // The dial centre sits above the node labels with a 4-pixel gap.
  const double dial_y = zone_top - node_band - kDialRadius - 4;
  std::size_t u = 0;
  for (int k = 1; k <= m.nunb; ++k) {
    if (!on_shaft(m.now(k))) continue;
    const double x = f.map_x(z[m.now(k)]);
    // SVG y grows downward, so subtracting the sine turns a phase of 90° straight up.
    const double phase = m.fi(k) * kPi / 180;
    svg.circle({x, dial_y}, kDialRadius, "dial");
    const Point2 tip{x + kDialRadius * std::cos(phase), dial_y - kDialRadius * std::sin(phase)};
    svg.line({x, dial_y}, tip, "unbalance-arm");
    svg.circle(tip, 2.5, "unbalance-mass");
    svg.line({x, dial_y + kDialRadius}, {x, zone_top - node_band + 2}, "leader");
    const Label& l = unbalance_labels[u++];
    svg.text({l.x, dial_y - kDialRadius - 6 - kLaneHeight * l.lane}, l.text, "small", "middle");
  }

  const double ground_y = zone_bottom + kGroundLevel;
  for (int k = 1; k <= m.nbear; ++k) {
    if (!on_shaft(m.nl(k, 1))) continue;
    const double x = f.map_x(z[m.nl(k, 1)]);
    // The support starts at the bottom of the stiffness outline at the journal, not at the zone
    // edge, so it reaches thinner sections too.
    const double shaft_bottom = f.map_y(-radius.at(m.nl(k, 1)));
    // Oil-film spring down to kFilmEnd, a 16-pixel housing block, then a second spring to ground.
    // A seal gets one spring straight to ground.
    svg.path(spring(x, shaft_bottom, zone_bottom + kFilmEnd), false, "support");
    svg.raw(concat({"<rect class=\"housing\" x=\"", px(x - 14), "\" y=\"", px(zone_bottom + kFilmEnd), "\" width=\"28\" height=\"",
                    px(kHousingEnd - kFilmEnd), "\"/>"}));
    svg.path(spring(x, zone_bottom + kHousingEnd, ground_y), false, "support");
    draw_ground(svg, x, ground_y);
  }
  for (int k = 1; k <= m.nseal; ++k) {
    if (!on_shaft(m.nu(k, 1))) continue;
    const double x = f.map_x(z[m.nu(k, 1)]);
    const double shaft_bottom = f.map_y(-radius.at(m.nu(k, 1)));
    svg.path(spring(x, shaft_bottom, ground_y), false, "seal-spring");
    draw_ground(svg, x, ground_y);
  }
  for (const Label& l : support_labels) {
    // Support labels stack downward below the ground hatching, one row per lane.
    svg.text({l.x, ground_y + 20 + kLaneHeight * l.lane}, l.text, "small", "middle");
  }
  svg.text({f.left, f.top + f.height + 52},
           "outline: stiffness diameters dzb, dwb (solid), mass diameters dzm, dwm (dashed) where they differ; "
           "unbalance phase seen along the axis from +x towards +y",
           "small");
  return svg.finish();
}

}  // namespace kormal::plots
