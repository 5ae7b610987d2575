// The plots and the CSV table of one run: the SVG files parse as XML and hold
// one path per orbit, the orbit coefficients come back from the samples, the
// shaft is laid out from its element lengths, and the ellipse table rounds to
// the report's own fields.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef KORMAL_TOOLS_BUILT

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/constants.h"
#include "model/model.h"
#include "textio/text_editing.h"
#include "tests/support/scratch_case.h"
#include "textio/csv.h"
#include "plots/deflected_shape.h"
#include "plots/modal_plots.h"
#include "plots/plots.h"
#include "sweep/result_reading.h"
#include "model/shaft_line.h"
#include "plots/svg.h"

namespace kormal::plots {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;
using kormal::testing::read_file;
using kormal::testing::write_file;
using kormal::testing::ScratchCase;
using kormal::testing::split_lines;

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Every file parsed by an XML parser that does not belong to this program.
bool well_formed_xml(const std::vector<fs::path>& files, std::string& how) {
  std::string list;
  for (const fs::path& f : files) list += " '" + f.string() + "'";
  if (std::system("python3 -c 'import xml.dom.minidom' > /dev/null 2>&1") == 0) {
    how = "python3 xml.dom.minidom";
    return std::system(("python3 -c 'import sys, xml.dom.minidom as m; [m.parse(f) for f in sys.argv[1:]]'" + list)
                           .c_str()) == 0;
  }
  if (std::system("xmllint --version > /dev/null 2>&1") == 0) {
    how = "xmllint";
    return std::system(("xmllint --noout" + list).c_str()) == 0;
  }
  how = "none";
  return true;
}

// ---------------------------------------------------------------- pieces
// The boxes of the texts of an SVG document written by these tools: font size
// from the class (title 15 px, small 10 px, else 12 px), 0.6 em per character,
// one em high above the baseline. Rotated captions are not among them.
struct Box {
  double left, top, right, bottom;
  std::string text;
};
std::vector<Box> text_boxes(const std::string& svg) {
  static const std::regex element(
      R"re(<text(?: class="([^"]*)")? x="([-0-9.]+)" y="([-0-9.]+)"(?: text-anchor="([a-z]+)")?>([^<]*)</text>)re");
  std::vector<Box> boxes;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string css = m[1], anchor = m[4];
    std::string content = m[5];
    for (const auto& [entity, c] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
      for (std::size_t at = content.find(entity); at != std::string::npos; at = content.find(entity, at)) {
        content.replace(at, std::string(entity).size(), c);
      }
    }
    std::size_t characters = 0;
    for (unsigned char c : content) characters += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
    const double size = css.find("title") != std::string::npos ? 15 : css.find("small") != std::string::npos ? 10 : 12;
    const double width = 0.6 * size * static_cast<double>(characters);
    double left = std::stod(m[2]);
    if (anchor == "middle") left -= width / 2;
    if (anchor == "end") left -= width;
    const double base = std::stod(m[3]);
    boxes.push_back({left, base - 0.8 * size, left + width, base + 0.2 * size, content});
  }
  return boxes;
}

// The pairs of texts whose boxes overlap, for the message.
std::string overlapping_texts(const std::string& svg) {
  const std::vector<Box> b = text_boxes(svg);
  std::string pairs;
  for (std::size_t i = 0; i < b.size(); ++i) {
    for (std::size_t j = i + 1; j < b.size(); ++j) {
      if (b[i].left < b[j].right && b[j].left < b[i].right && b[i].top < b[j].bottom && b[j].top < b[i].bottom) {
        pairs += "'" + b[i].text + "' and '" + b[j].text + "'; ";
      }
    }
  }
  return pairs;
}


TEST(Svg, EscapesTextAndClosesTheDocument) {
  EXPECT_EQ(svg_escape("a<b & \"c\" > d"), "a&lt;b &amp; &quot;c&quot; &gt; d");
  Svg svg(100, 50, "x < y");
  svg.path({{0, 0}, {10, 0}, {std::nan(""), 0}, {20, 5}, {30, 5}}, false, "curve-x");
  const std::string doc = svg.finish();
  EXPECT_THAT(doc, HasSubstr("<title>x &lt; y</title>"));
  // A NaN point lifts the pen: two pieces in one path.
  EXPECT_THAT(doc, HasSubstr("d=\"M0.00 0.00 L10.00 0.00 M20.00 5.00 L30.00 5.00\"")) << doc;
  EXPECT_EQ(doc.substr(doc.size() - 7), "</svg>\n");
}

TEST(Svg, TicksAreRoundAndEncloseTheRange) {
  struct Case {
    double lo, hi;
    int target;
    std::vector<double> expected;
  };
  const Case cases[] = {
      // 1.23e-5 / 5 = 2.46e-6: rounded to 2 times 1e-6.
      {0, 1.23e-5, 5, {0, 2e-6, 4e-6, 6e-6, 8e-6, 1e-5, 1.2e-5, 1.4e-5}},
      // (10990 - 1000) / 8 = 1249: rounded to 1 times 1000.
      {1000, 10990, 8, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 11000}},
      // 2500 / 5 = 500: 5 times 100.
      {3000, 5500, 5, {3000, 3500, 4000, 4500, 5000, 5500}},
  };
  for (const Case& c : cases) {
    const std::vector<double> t = nice_ticks(c.lo, c.hi, c.target);
    ASSERT_EQ(t.size(), c.expected.size()) << c.lo << ".." << c.hi;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-9 * c.hi) << i;
  }
  EXPECT_EQ(tick_label(6.000000000000001e-06), "6e-06");
  EXPECT_EQ(tick_label(4500.0), "4500");
}

// x = A sin tau + B cos tau sampled as the orbit files are: alpha = 0, 2.5,
// ..., 360 degrees. The fundamental of the samples gives A, B, C, D back.
TEST(OrbitFit, RecoversTheCoefficientsFromTheSamples) {
  const double a = 3e-6, b = -1e-6, c = 0.5e-6, d = 2e-6;
  const double radian = 4.0 * std::atan(1.0) / 180.0;
  std::vector<OrbitPoint> points;
  for (int i = 0; i <= 144; ++i) {
    const double alpha = 2.5 * i;
    const double tau = alpha * radian;
    points.push_back({a * std::sin(tau) + b * std::cos(tau), c * std::sin(tau) + d * std::cos(tau), alpha});
  }
  const OrbitCoefficients k = sweep::fit_orbit(points);
  EXPECT_NEAR(k.a, a, 1e-18);
  EXPECT_NEAR(k.b, b, 1e-18);
  EXPECT_NEAR(k.c, c, 1e-18);
  EXPECT_NEAR(k.d, d, 1e-18);
  EXPECT_EQ(sweep::fit_orbit({}).a, 0.0);  // an empty orbit file: at rest
}

// Nodes 5 - 3 - 7 - 2 with element 2 given from its right node: positions
// come from the lengths, in either direction of an element.
TEST(ShaftLine, PositionsFromTheElementLengths) {
  RotorModel m;
  m.nelem = 3;
  m.allocate();
  const int nodes[3][2] = {{5, 3}, {7, 3}, {7, 2}};
  const double lengths[3] = {0.2, 0.3, 0.25};
  for (int k = 1; k <= 3; ++k) {
    m.nw(k, 1) = nodes[k - 1][0];
    m.nw(k, 2) = nodes[k - 1][1];
    m.l(k) = lengths[k - 1];
  }
  const std::vector<ShaftStation> s = shaft_stations(m);
  ASSERT_EQ(s.size(), 4u);
  // Laid out from the lowest-numbered end, node 2.
  const int order[4] = {2, 7, 3, 5};
  const double z[4] = {0.0, 0.25, 0.55, 0.75};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].node, order[i]);
    EXPECT_NEAR(s[i].z, z[i], 1e-15);
  }
}

// A resonance at the operating speed itself: the labels of Nc, of the
// operating speed and of the trip speed, and the speed labels of the polar
// plot, all fall on one spot and must be kept apart.
// Node 1 moves on an ellipse x = 2 sin t, y = cos t, the largest; node 2 on
// the line x = sin t, node 3 on the line y = cos t. The instant is t = 90
// degrees, where node 1 is at (2, 0): along x, nodes 1 and 2 stand at 2 and 1,
// node 3 (at its centre then) at 0; node 4 with the opposite sign at -1.
TEST(DeflectedShape, SignedAlongTheLargestResponseAtItsInstant) {
  const std::vector<OrbitCoefficients> k{{2, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 1}, {-1, 0, 0, 0}};
  const std::vector<double> d = deflection_at_largest(k, {2, 1, 1, 1});
  ASSERT_EQ(d.size(), 4u);
  EXPECT_NEAR(std::fabs(d[0]), 2.0, 1e-12);  // the sign of the instant chosen is free,
  EXPECT_NEAR(d[1] / d[0], 0.5, 1e-12);      // the others follow it
  EXPECT_NEAR(d[2], 0.0, 1e-12);
  EXPECT_NEAR(d[3] / d[0], -0.5, 1e-12);
  EXPECT_EQ(deflection_at_largest({{0, 0, 0, 0}}, {0}), std::vector<double>{0.0});
}

// The response of a rotor with one mode at 6000 rpm and damping ratio `zeta`
// from `from` to `to` rpm in steps of `step`: a circular forward orbit, the
// unbalance's amplitude 1e-5 r^2 / |1 - r^2 + 2 i zeta r|, y a quarter turn behind x.
sweep::SweepTable resonance_table(double from, double to, double step, double zeta) {
  sweep::SweepTable table;
  for (double n = from; n <= to; n += step) {
    const double r = n / 6000.0;
    const double a = 1e-5 * r * r / std::hypot(1 - r * r, 2 * zeta * r);
    const double phase = std::atan2(2 * zeta * r, 1 - r * r) * 180.0 / std::acos(-1.0);
    sweep::OrbitSummary o;
    o.amp_x = o.amp_y = o.ael = o.bel = a;
    o.phase_x = phase;
    o.phase_y = phase + 270.0 > 360.0 ? phase - 90.0 : phase + 270.0;
    table.rpm.push_back(n);
    table.rows.push_back(o);
  }
  return table;
}

TEST(Plots, LabelsOfCoincidingSpeedsStayApart) {
  const sweep::SweepTable table = resonance_table(5000, 7000, 25, 0.025);
  SweepMarks marks;
  marks.operating_rpm = 6000;
  marks.range = assessment::OperatingRange{6000, 6000, 6020};
  sweep::SummaryPeak peak;
  peak.place = "node 1";
  peak.rpm = 6000.0;
  peak.amplitude = 2e-4;
  peak.n1 = 5850;
  peak.n2 = 6150;
  peak.af = 20;
  peak.required = 16;
  peak.side = assessment::Side::kWithin;
  marks.peaks = {peak};
  for (const auto& units : {assessment::AmplitudeUnits{}, assessment::AmplitudeUnits{assessment::LengthUnit::kMil, true}}) {
    const std::string bode = bode_svg("Bode", table, marks, units);
    EXPECT_GT(text_boxes(bode).size(), 25u);  // ticks, captions, legend and marks all found
    EXPECT_EQ(overlapping_texts(bode), "");
    EXPECT_THAT(bode, HasSubstr(">Nop 6000 rpm<"));
    EXPECT_THAT(bode, HasSubstr(">Nc 6000.0 rpm, AF 20.0<"));
    EXPECT_THAT(bode, HasSubstr(">trip 6020 rpm<"));
    EXPECT_EQ(count_of(bode, "<rect class=\"half-power\""), 2u);  // amplitude and phase
    EXPECT_EQ(count_of(bode, "<rect class=\"margin\""), 2u);
    const std::string polar = polar_svg("polar", table, marks, units);
    EXPECT_EQ(overlapping_texts(polar), "");
    EXPECT_EQ(count_of(polar, "<circle class=\"peak\""), 2u);  // Nc on the x and the y curve
  }
  EXPECT_THAT(bode_svg("Bode", table, marks, {assessment::LengthUnit::kMil, true}), HasSubstr("amplitude [mil pk-pk]"));
}

TEST(Plots, PolylineCrossingsByHand) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Lines = std::vector<std::vector<Point2>>;
  struct Case {
    const char* what;
    Lines a, b;
    std::vector<Point2> crossings;
  };
  const Case cases[] = {
      {"two diagonals", {{{0, 0}, {2, 2}}}, {{{0, 2}, {2, 0}}}, {{1, 1}}},
      {"a vertical through a segment", {{{0, 0}, {1, 1}, {2, 2}}}, {{{0.5, -5}, {0.5, 5}}}, {{0.5, 0.5}}},
      {"a vertical through a vertex counts once", {{{0, 0}, {1, 1}, {2, 2}}}, {{{1, -5}, {1, 5}}}, {{1, 1}}},
      {"a gap breaks the polyline", {{{0, 0}, {nan, 0}, {2, 2}}}, {{{1, -5}, {1, 5}}}, {}},
      {"parallel segments", {{{0, 0}, {2, 2}}}, {{{0, 1}, {2, 3}}}, {}},
      {"two curves, two lines, ascending in y, then x", {{{0, 0}, {4, 4}}, {{0, 3}, {4, 3}}}, {{{1, -9}, {1, 9}}, {{3, -9}, {3, 9}}},
       {{1, 1}, {1, 3}, {3, 3}, {3, 3}}},
  };
  for (const Case& c : cases) {
    const std::vector<Point2> got = polyline_crossings(c.a, c.b);
    ASSERT_EQ(got.size(), c.crossings.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.crossings[i].x, 1e-12) << c.what;
      EXPECT_NEAR(got[i].y, c.crossings[i].y, 1e-12) << c.what;
    }
  }
}

// A map of two forward critical speeds straight on the log-log axes,
// 3000 (k / 1e6)^0.25 and 20 000 (k / 1e6)^0.1 rpm, so that the crossings
// have closed forms: with the bearings' two close stiffnesses 3e8 and 3.3e8
// N/m at 3000 (3e8 / 1e6)^0.25 = 12 485 and 12 787 rpm and so on; with a stiffness
// against speed 1e7 (rpm / 1000) N/m, straight too, the first crossing at
// log10 k = (3 - 7 + 1.5 - log10 3000) / (0.25 - 1).
TEST(Plots, CriticalSpeedMapMarksWhereTheBearingsCrossItsCurves) {
  std::vector<modal::UcsCritical> map;
  for (int i = 0; i <= 16; ++i) {
    const double k = std::pow(10.0, 6.0 + 0.25 * i);
    map.push_back({k, 1, 3000.0 * std::pow(k / 1e6, 0.25) * kPi / 30.0, Whirl::kForward});
    map.push_back({k, 2, 20000.0 * std::pow(k / 1e6, 0.1) * kPi / 30.0, Whirl::kForward});
  }
  const std::vector<StiffnessMark> marks = {{"bearing 1 x", 3e8}, {"bearing 2 x", 3.3e8}};
  const std::string svg = ucs_svg("map", map, marks, {}, true);
  // The two bearings' crossings of one curve lie within 5 %: one label, their range.
  for (const auto& [a, e] : {std::pair{3000.0, 0.25}, std::pair{20000.0, 0.1}}) {
    EXPECT_THAT(svg, HasSubstr(">" + number_fixed(a * std::pow(300.0, e), 0) + "\u2013" +
                               number_fixed(a * std::pow(330.0, e), 0) + " rpm<")) << a;
  }
  EXPECT_EQ(count_of(svg, "<circle class=\"crossing\""), 4u + 1u);  // and the legend's
  EXPECT_EQ(overlapping_texts(svg), "");
  // Without the option the map stays as it was.
  EXPECT_EQ(count_of(ucs_svg("map", map, marks), "<circle class=\"crossing\""), 0u);

  // Against speed: 1e7 (rpm / 1000) N/m from 1000 to 1e5 rpm.
  StiffnessCurve film{"bearing 1 x", {}, {}};
  for (double rpm = 1000; rpm <= 1e5 * 1.0001; rpm *= 10) {
    film.rpm.push_back(rpm);
    film.stiffness.push_back(1e7 * rpm / 1000.0);
  }
  const std::string with_table = ucs_svg("map", map, marks, {film}, true);
  const double lk = (3.0 - 7.0 + 1.5 - std::log10(3000.0)) / (0.25 - 1.0);
  EXPECT_THAT(with_table, HasSubstr(">" + number_fixed(std::pow(10.0, 3.0 + lk - 7.0), 0) + " rpm<"));
  EXPECT_EQ(overlapping_texts(with_table), "");
}

// Two resonances 355 times apart in height (713 um and 2 um at 3000 and 8000
// rpm) above a floor of 0.1 um. Their heights span more than a decade, so the
// amplitude axis is logarithmic by default: from the floor's decade, 1e-7 m,
// to the decade above 1.12 x 713e-6 = 8.0e-4, 1e-3 m, four decades over the
// 300 px of the frame from y = 70, 75 px each. The small peak stands at
// 370 - 300 (log10 2e-6 + 7) / 4 = 272.42 px; on a linear axis of 0 to 8e-4 m
// it would lie 0.75 px above the axis.
TEST(Plots, BodeAmplitudesOnALogarithmicAxisWhenThePeaksSpanMoreThanADecade) {
  sweep::SweepTable table;
  for (double n = 1000; n <= 10000; n += 50) {
    const double a = 713e-6 / (1 + std::pow((n - 3000) / 100, 2)) + 2e-6 / (1 + std::pow((n - 8000) / 100, 2)) + 1e-7;
    sweep::OrbitSummary o;
    o.amp_x = o.amp_y = o.ael = o.bel = a;
    table.rpm.push_back(n);
    table.rows.push_back(o);
  }
  SweepMarks marks;
  marks.operating_rpm = 6000;
  sweep::SummaryPeak big, small;
  big.place = small.place = "node 1";
  big.rpm = 3000;
  big.amplitude = 713e-6;
  big.verdict = "fail";
  small.rpm = 8000;
  small.amplitude = 2e-6;
  small.verdict = "pass";
  marks.peaks = {big, small};

  const auto circle_y = [](const std::string& svg, const std::string& css) {
    const std::size_t at = svg.find("<circle class=\"" + css + "\"");
    if (at == std::string::npos) return -1.0;
    return std::stod(svg.substr(svg.find("cy=\"", at) + 4));
  };
  const std::string log = bode_svg("Bode", table, marks);
  EXPECT_THAT(log, HasSubstr("amplitude [m 0-peak] (logarithmic)"));
  const std::pair<double, const char*> decades[] = {{374, "1e-07"}, {299, "1e-06"}, {224, "1e-05"},
                                                    {149, "0.0001"}, {74, "0.001"}};
  for (const auto& [y, label] : decades) {
    EXPECT_THAT(log, HasSubstr("y=\"" + px(y) + "\" text-anchor=\"end\">" + label + "</text>")) << label;
  }
  EXPECT_NEAR(circle_y(log, "peak pass"), 272.42, 0.01);
  EXPECT_THAT(log, HasSubstr(">Nc 3000.0 rpm: fail<"));
  EXPECT_THAT(log, HasSubstr(">Nc 8000.0 rpm: pass<"));
  EXPECT_EQ(overlapping_texts(log), "");

  // Asked for, the linear axis flattens the small peak onto the axis at 370 px.
  marks.scale = AmplitudeScale::kLinear;
  const std::string linear = bode_svg("Bode", table, marks);
  EXPECT_THAT(linear, Not(HasSubstr("(logarithmic)")));
  EXPECT_NEAR(circle_y(linear, "peak pass"), 370.0 - 2e-6 / 8e-4 * 300.0, 0.01);

  // Peaks within a decade of each other keep the linear axis by default.
  marks.scale = AmplitudeScale::kAutomatic;
  marks.peaks[1].amplitude = 100e-6;
  EXPECT_THAT(bode_svg("Bode", table, marks), Not(HasSubstr("(logarithmic)")));
  EXPECT_FALSE(logarithmic_amplitudes(marks.peaks, AmplitudeScale::kAutomatic));
  EXPECT_TRUE(logarithmic_amplitudes(marks.peaks, AmplitudeScale::kLogarithmic));
}

// The polar plot labels its speeds beside their points: every labelled point
// (the lowest, highest and operating speed on both curves, each critical
// speed) has its label within 20 px, inside the frame (90..570, 60..540), and
// no label lies over another.
TEST(Plots, PolarLabelsBesideTheirPoints) {
  const sweep::SweepTable table = resonance_table(1000, 9000, 50, 0.01);  // a sharp peak
  SweepMarks marks;
  marks.operating_rpm = 6000;
  sweep::SummaryPeak peak;
  peak.place = "node 1";
  peak.rpm = 6000;
  peak.amplitude = 2.5e-4;
  marks.peaks = {peak};
  const std::string polar = polar_svg("polar", table, marks);
  EXPECT_EQ(overlapping_texts(polar), "");
  const std::vector<Box> boxes = text_boxes(polar);
  static const std::regex point(R"re(<circle class="(start|peak)" cx="([-0-9.]+)" cy="([-0-9.]+)")re");
  int points = 0;
  for (auto it = std::sregex_iterator(polar.begin(), polar.end(), point); it != std::sregex_iterator(); ++it) {
    ++points;
    const double x = std::stod((*it)[2]), y = std::stod((*it)[3]);
    double nearest = 1e9;
    for (const Box& b : boxes) {
      if (b.text.size() < 4 || b.text.compare(b.text.size() - 4, 4, " rpm") != 0) continue;
      const double dx = std::max({b.left - x, 0.0, x - b.right}), dy = std::max({b.top - y, 0.0, y - b.bottom});
      nearest = std::min(nearest, std::hypot(dx, dy));
    }
    EXPECT_LE(nearest, 20.0) << (*it)[0];
  }
  EXPECT_EQ(points, 2 * 3 + 2);  // three speeds and the critical speed on both curves
  for (const Box& b : boxes) {
    if (b.text.size() < 4 || b.text.compare(b.text.size() - 4, 4, " rpm") != 0 || b.top > 540) continue;
    EXPECT_GE(b.left, 90.0) << b.text;
    EXPECT_LE(b.right, 570.0) << b.text;
  }
}

// A peak at the end of the sweep gets its label on its left, inside the picture.
TEST(Plots, PeakLabelsStayInsideTheBodePlot) {
  sweep::SweepTable table;
  for (double n = 1000; n <= 12000; n += 100) {
    sweep::OrbitSummary o;
    o.amp_x = o.amp_y = o.ael = o.bel = 1e-6 * n / 1000;
    table.rpm.push_back(n);
    table.rows.push_back(o);
  }
  SweepMarks marks;
  marks.operating_rpm = 6000;
  sweep::SummaryPeak end;
  end.place = "node 1";
  end.rpm = 12000;
  end.amplitude = 12e-6;
  end.verdict = "undetermined";
  marks.peaks = {end};
  const std::string bode = bode_svg("Bode", table, marks);
  EXPECT_THAT(bode, HasSubstr(">Nc 12000.0 rpm: undetermined<"));
  for (const Box& b : text_boxes(bode)) EXPECT_LE(b.right, 800.0) << b.text;
}

// ---------------------------------------------------------------- whole runs

// The vertices of the first path of class `css` in an SVG.
std::vector<Point2> path_points(const std::string& svg, const std::string& css) {
  std::vector<Point2> points;
  const std::size_t at = svg.find("<path class=\"" + css + "\"");
  if (at == std::string::npos) return points;
  const std::size_t d = svg.find(" d=\"", at) + 4;
  std::string data = svg.substr(d, svg.find('"', d) - d);
  std::replace_if(data.begin(), data.end(), [](char c) { return c == 'M' || c == 'L'; }, ' ');
  std::istringstream in(data);
  Point2 p;
  while (in >> p.x >> p.y) points.push_back(p);
  return points;
}

// A sweep of the example in steps of 1000 rpm passes its first mode (a
// half-power band of some 500 rpm about 6250 rpm) in two or three points. The
// sweep solves the speeds around the peak as well: their largest semi-major
// axis at node 12 comes within 0.1 % of the review's refined peak, and the
// polar plot, drawn through them, steps round the modal circle (its diameter
// about the largest amplitude R) by 10 degrees of arc, in chords of about
// R sin 5 deg = 0.087 R, where the grid alone makes chords longer than R / 2.
TEST(PlotsOfASweep, DrawnThroughTheSpeedsAroundThePeaks) {
  ScratchCase run("plot-coarse");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  ASSERT_EQ(run.run(), 0);
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 3000:9000:1000"), 0) << run.errors();
  const std::string refined = read_file(run.root() / "wyn" / "rotor001.sweep.refined.csv");
  ASSERT_THAT(refined, ::testing::StartsWith("place,rpm,x amplitude [m 0-peak],"));
  double peak = 0.0;
  for (const std::string& line : split_lines(read_file(run.root() / "wyn" / "rotor001.sweep.summary.csv"))) {
    if (line.rfind("node 12,critical speed,", 0) == 0) peak = std::stod(std::string(csv_fields(line)[3]));
  }
  ASSERT_GT(peak, 0.0);
  double largest = 0.0;
  int rows = 0;
  for (const std::string& line : split_lines(refined)) {
    if (line.rfind("node 12,", 0) != 0) continue;
    ++rows;
    largest = std::max(largest, std::stod(std::string(csv_fields(line)[6])));
  }
  EXPECT_GE(rows, 20);
  EXPECT_NEAR(largest, peak, 1e-3 * peak);

  // The polar frame is 480 px square about the origin at (330, 300).
  const auto chord_to_radius = [&] {
    EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 0) << run.errors();
    const std::vector<Point2> x = path_points(read_file(run.root() / "wyn" / "rotor001.polar.node12.svg"), "curve-x");
    double radius = 0.0, chord = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      radius = std::max(radius, std::hypot(x[i].x - 330.0, x[i].y - 300.0));
      if (i > 0) chord = std::max(chord, std::hypot(x[i].x - x[i - 1].x, x[i].y - x[i - 1].y));
    }
    return radius > 0.0 ? chord / radius : 1e9;
  };
  const double refined_chords = chord_to_radius();
  fs::remove(run.root() / "wyn" / "rotor001.sweep.refined.csv");
  const double grid_chords = chord_to_radius();
  EXPECT_LT(refined_chords, 0.12);
  EXPECT_GT(grid_chords, 0.5);
}

class ExamplePlots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new ScratchCase("plot-example");
    run_->copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
    ASSERT_EQ(run_->run(), 0);
    ASSERT_EQ(run_->run(KORMAL_SWEEP_EXE, "--rpm 3000:9000:20"), 0);
    ASSERT_EQ(run_->run(KORMAL_PLOT_EXE, ""), 0) << run_->errors();
    ASSERT_EQ(run_->run(KORMAL_PLOT_EXE, "--csv"), 0) << run_->errors();
  }
  static void TearDownTestSuite() { delete run_; }
  static std::string result(const std::string& name) { return read_file(run_->root() / "wyn" / name); }
  static ScratchCase* run_;
};
ScratchCase* ExamplePlots::run_ = nullptr;

TEST_F(ExamplePlots, EverySvgIsWellFormedXml) {
  std::vector<fs::path> svgs;
  for (const auto& entry : fs::directory_iterator(run_->root() / "wyn")) {
    if (entry.path().extension() == ".svg") svgs.push_back(entry.path());
  }
  // orbits, shape, and a Bode and a polar plot for 5 listed nodes and 2 bearings.
  EXPECT_EQ(svgs.size(), 2u + 2u * 7u);
  std::string how;
  EXPECT_TRUE(well_formed_xml(svgs, how)) << how;
  if (how == "none") GTEST_SKIP() << "no XML parser on this machine";
}

TEST_F(ExamplePlots, NoTwoTextsOverlap) {
  for (const auto& entry : fs::directory_iterator(run_->root() / "wyn")) {
    if (entry.path().extension() != ".svg") continue;
    EXPECT_EQ(overlapping_texts(read_file(entry.path())), "") << entry.path().filename();
  }
}

TEST_F(ExamplePlots, OnePathPerOrbit) {
  const std::string svg = result("rotor001.orbits.svg");
  // 5 listed nodes and 2 bearings, all moving: 7 orbits, each with its major
  // axis and its starting point.
  EXPECT_EQ(count_of(svg, "<path class=\"orbit\""), 7u);
  EXPECT_EQ(count_of(svg, "<line class=\"major\""), 7u);
  EXPECT_EQ(count_of(svg, "<circle class=\"start\""), 7u);
  for (const char* title : {">node 1<", ">node 22<", ">bearing 2 (journal 18 - housing 19)<"}) {
    EXPECT_THAT(svg, HasSubstr(title)) << title;
  }
  // Each orbit path: a move, 143 lines to the other samples of the
  // revolution, closed.
  const std::size_t at = svg.find("<path class=\"orbit\"");
  const std::string path = svg.substr(at, svg.find("/>", at) - at);
  EXPECT_EQ(count_of(path, "M"), 1u);
  EXPECT_EQ(count_of(path, "L"), 143u);
  EXPECT_THAT(path, HasSubstr(" Z\""));
}

TEST_F(ExamplePlots, ShapeHasEveryShaftNode) {
  const std::string svg = result("rotor001.shape.svg");
  EXPECT_EQ(count_of(svg, "<path class=\"shape\""), 1u);
  EXPECT_EQ(count_of(svg, "<circle class=\"node\""), 17u);  // 16 elements
  EXPECT_EQ(count_of(svg, "<path class=\"bearing\""), 2u);
  EXPECT_EQ(count_of(svg, "<line class=\"disk\""), 3u);
  EXPECT_EQ(count_of(svg, "<rect class=\"seal\""), 1u);
  EXPECT_EQ(count_of(svg, "<path class=\"unbalance\""), 3u);
  EXPECT_EQ(count_of(svg, "<path class=\"envelope\""), 2u);
}

TEST_F(ExamplePlots, BodeAndPolarFromTheSweep) {
  const std::string bode = result("rotor001.bode.node8.svg");
  EXPECT_EQ(count_of(bode, "<path class=\"curve-a\""), 1u);
  EXPECT_EQ(count_of(bode, "<path class=\"curve-x\""), 2u);  // amplitude and phase
  EXPECT_EQ(count_of(bode, "<line class=\"operating\""), 2u);
  EXPECT_THAT(bode, HasSubstr("amplitude [m 0-peak]"));
  // The refined critical speed of the summary with its verdict, its half-power
  // band and the required margin above the case's 6000 rpm shaded. Nc near
  // 6240 rpm lies 4 % above the range, AF above 10 asks for 10 + 17 (1 - 1/8.5)
  // = 25 % at least: the peak fails.
  EXPECT_GE(count_of(bode, "<circle class=\"peak fail\""), 1u);
  EXPECT_THAT(bode, ::testing::ContainsRegex(">Nc 62[0-9][0-9]\\.[0-9] rpm, AF 1[0-9]\\.[0-9]: fail<"));
  EXPECT_EQ(count_of(bode, "<rect class=\"half-power\""), 2u);
  EXPECT_EQ(count_of(bode, "<rect class=\"margin\""), 2u);
  const std::string polar = result("rotor001.polar.bearing1.svg");
  EXPECT_EQ(count_of(polar, "<path class=\"curve-x\""), 1u);
  EXPECT_EQ(count_of(polar, "<path class=\"curve-y\""), 1u);
  EXPECT_THAT(polar, HasSubstr(">6000 rpm<"));
}

TEST_F(ExamplePlots, EllipseTableRoundsToTheReport) {
  const std::vector<std::string> report = split_lines(result("rotor001.tra"));
  const std::vector<std::string> table = split_lines(result("rotor001.ellipses.csv"));
  ASSERT_EQ(table.size(), 1u + 22u);  // header and nnode = 16 + 1 + 2*2 + 1
  EXPECT_EQ(table[0].substr(0, 36), "node,AEL semi-major axis [m 0-peak],");
  std::size_t checked = 0;
  for (std::size_t i = 0; i < report.size(); ++i) {
    const std::size_t label = report[i].find("NUMER WEZLA = ");
    if (label == std::string::npos) continue;
    const int node = std::stoi(report[i].substr(label + 14, 3));
    std::vector<std::string> row;
    for (std::string_view f : csv_fields(table.at(static_cast<std::size_t>(node)))) row.emplace_back(f);
    ASSERT_EQ(row.size(), 13u);
    EXPECT_EQ(row[0], std::to_string(node));
    if (report[i + 1].find("WEZEL UNIERUCHOMIONY") != std::string::npos) {
      EXPECT_EQ(row[12], "fixed") << node;
      EXPECT_EQ(row[1], "") << node;
      ++checked;
      continue;
    }
    const auto e = [&](int column) { return edit_e(std::stod(row[static_cast<std::size_t>(column)]), 10, 4); };
    const auto f = [&](int column) { return edit_f(std::stod(row[static_cast<std::size_t>(column)]), 7, 2); };
    const std::string expected_axes = "     POLOS DUZA ELIPSY AEL=" + e(1) + "   POLOS MALA ELIPSY BEL=" + e(2);
    const std::string expected_angle = "     KAT POCH. OSI DUZEJ GEL=" + f(3) + "    OGNISKOWA ELIPSY CEL=" + e(4);
    const std::string expected_end = "     WSPOLRZEDNE OSI DUZEJ XA=" + e(5) + "   YA=" + e(6);
    const std::string expected_abcd = "     A=" + e(7) + "   B=" + e(8) + "   C=" + e(9) + "   D=" + e(10);
    const std::string expected_faza = "     FAZA(tau=0)=" + f(11);
    EXPECT_EQ(report[i + 1], expected_axes) << node;
    EXPECT_EQ(report[i + 2], expected_angle) << node;
    EXPECT_EQ(report[i + 3], expected_end) << node;
    EXPECT_EQ(report[i + 4], expected_abcd) << node;
    EXPECT_EQ(report[i + 5], expected_faza) << node;
    // Whirl from the printed coefficients: forward when B C - A D > 0.
    const double w = std::stod(row[8]) * std::stod(row[9]) - std::stod(row[7]) * std::stod(row[10]);
    EXPECT_EQ(row[12], w > 0 ? "forward" : "backward") << node;
    ++checked;
  }
  EXPECT_EQ(checked, 22u);
}

// Results made from other inputs than dan/ holds now are refused, and so is a
// sweep that did not complete.
TEST(PlotProgram, RefusesStaleResults) {
  ScratchCase run("plot-stale");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  ASSERT_EQ(run.run(), 0);
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 5800:6600:200"), 0) << run.errors();

  // A stiffer first oil film after the run and the sweep.
  const fs::path gab = run.root() / "dan" / "rotor001.gab";
  const std::string original = read_file(gab);
  std::string changed = original;
  changed.replace(changed.find("-2.0e8"), 6, "-2.6e8");
  kormal::testing::write_file(gab, changed);
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("rotor001.tra: the report does not match the input files in dan/"));
  ASSERT_EQ(run.run(), 0);  // the run again: now the sweep is stale
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("rotor001.sweep.log: the sweep was made from other input files"));
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 5800:6600:200"), 0);
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 0) << run.errors();

  // A log without its completion line: a sweep that failed after the tables of an earlier one.
  const fs::path log = run.root() / "wyn" / "rotor001.sweep.log";
  std::string text = read_file(log);
  text.erase(text.find(": completed"));
  kormal::testing::write_file(log, text + "\n");
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("rotor001.sweep.log: the sweep did not complete"));

  // A sweep in the other element model than the plots': stale too.
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 5800:6600:200 --model textbook"), 0) << run.errors();
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("rotor001.sweep.log: the sweep was made from other input files than dan/ "
                                      "holds now or with another element model"));
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 5800:6600:200 --model legacy"), 0);
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 0) << run.errors();
}

// The overhung-disk example has isotropic supports: in the textbook model its
// orbits are circles, whirling forward (the moduli and phases are rounded to
// single precision before the ellipses are formed, hence 1e-6). The plots of
// a textbook run are made with the same model; the legacy one does not match
// its report.
TEST(PlotProgram, TextbookModel) {
  ScratchCase run("plot-textbook");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "overhung");
  ASSERT_EQ(run.run(KORMAL_PLOT_EXE, "--csv --model textbook"), 0) << run.errors();
  const std::vector<std::string> table = split_lines(run.results().at("overhung.ellipses.csv"));
  ASSERT_EQ(table.size(), 1u + 13u);
  std::size_t moving = 0;
  for (std::size_t i = 1; i < table.size(); ++i) {
    std::vector<std::string> row;
    for (std::string_view f : csv_fields(table[i])) row.emplace_back(f);
    ASSERT_EQ(row.size(), 13u);
    if (row[12] == "fixed" || row[12] == "none") continue;
    ++moving;
    const double ael = std::stod(row[1]), bel = std::stod(row[2]);
    EXPECT_NEAR(bel, ael, 1e-6 * ael) << "node " << row[0];
    EXPECT_EQ(row[12], "forward") << "node " << row[0];
  }
  EXPECT_GE(moving, 9u);  // the shaft nodes at least
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--csv --model Textbook"), 2);
  EXPECT_THAT(run.errors(), HasSubstr("--model: expected legacy or textbook"));

  ASSERT_EQ(run.run(KORMAL_EXE, "--model textbook"), 0) << run.errors();
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--model textbook"), 0) << run.errors();
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("the report does not match"));
}

TEST(PlotProgram, NeedsTheResultsOfARun) {
  ScratchCase run("plot-no-results");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, ""), 2);
  EXPECT_THAT(run.errors(), HasSubstr("run kormalw first"));
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--bogus"), 2);
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--units furlong"), 2);
  EXPECT_THAT(run.errors(), HasSubstr("kormalw-plot: --units: expected m, um or mil, not 'furlong'"));
}

// Ranges without round steps: infinite or NaN bounds (an overflowed response),
// bounds near the largest double, a range below the smallest step. The ticks
// are never empty, always finite, and enclose every finite range.
TEST(Svg, TicksOfRangesWithoutRoundSteps) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    double lo, hi;
    bool finite_range;
  };
  for (const Case c : {Case{-inf, inf, false}, Case{0.0, inf, false}, Case{nan, 1.0, false}, Case{nan, nan, false},
                       Case{-big, big, true}, Case{0.0, big, true}, Case{0.0, tiny, true}}) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const std::vector<double> t = nice_ticks(c.lo, c.hi, 4);
    ASSERT_GE(t.size(), 2u);
    ASSERT_LE(t.size(), 13u);
    for (double v : t) EXPECT_TRUE(std::isfinite(v)) << v;
    if (c.finite_range) {
      EXPECT_LE(t.front(), c.lo);
      EXPECT_GE(t.back(), c.hi);
    }
  }
}

// --------------------------------------------------- hostile result files

const fs::path kRotor = fs::path(KORMAL_EXAMPLES) / "rotor";

// The plot program stopped after 20 s, so that a hang fails the test.
int plot(ScratchCase& run, const std::string& arguments = "") {
  return run.run("/usr/bin/timeout", std::string("20 '") + KORMAL_PLOT_EXE + "' " + arguments);
}

// An unbalance of 1e50 kg: the response overflows. The run ends with status
// 3 and no completion line, and the plots refuse its results.
TEST(PlotProgram, NonFiniteResponseIsNoResultToPlot) {
  ScratchCase run("plot-inf");
  run.copy_inputs_from(kRotor);
  std::string wdy = read_file(run.root() / "dan" / "rotor001.wdy");
  const std::size_t at = wdy.find("\n1 2.0e-3 0.180 0.0 8\n");
  ASSERT_NE(at, std::string::npos);
  wdy.replace(at, 22, "\n1 1e50 0.180 0.0 8\n");
  run.write_input("rotor001.wdy", wdy);
  EXPECT_EQ(run.run(), 3) << run.errors();
  EXPECT_THAT(run.console(), HasSubstr("WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL="));
  EXPECT_EQ(plot(run), 2) << run.errors();
}

// Whatever stands in wyn/ in the place of a file the plots read: refused
// at once with the file named, never read.
TEST(PlotProgram, RefusesWhatIsNotARegularFile) {
  struct Planted {
    const char* file;
    const char* kind;
    const char* message;
  };
  for (const Planted p : {Planted{"rotor001.8", "fifo", "file wyn/rotor001.8: not a regular file"},
                          Planted{"rotor001.cp1", "zero", "file wyn/rotor001.cp1: not a regular file"},
                          Planted{"rotor001.tra", "urandom", "file wyn/rotor001.tra: not a regular file"},
                          Planted{"rotor001.12", "directory", "file wyn/rotor001.12: a directory, not a file"},
                          Planted{"rotor001.sld", "fifo", "file wyn/rotor001.sld: not a regular file"}}) {
    SCOPED_TRACE(std::string(p.file) + " " + p.kind);
    ScratchCase run("plot-planted");
    run.copy_inputs_from(kRotor);
    ASSERT_EQ(run.run(), 0) << run.errors();
    const fs::path target = run.root() / "wyn" / p.file;
    fs::remove(target);
    const std::string kind = p.kind;
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    }
    if (kind == "zero") fs::create_symlink("/dev/zero", target);
    if (kind == "urandom") fs::create_symlink("/dev/urandom", target);
    if (kind == "directory") fs::create_directory(target);
    EXPECT_EQ(plot(run), 2);
    EXPECT_THAT(run.errors(), HasSubstr(p.message));
  }
}

// An orbit file longer than any kormalw writes is not read to its end.
TEST(PlotProgram, RefusesAnOrbitFileOfMoreThan720Records) {
  ScratchCase run("plot-long-orbit");
  run.copy_inputs_from(kRotor);
  ASSERT_EQ(run.run(), 0) << run.errors();
  std::string records;
  for (int i = 0; i < 721; ++i) records += " 0.00000E+00 0.10000E-04 0.00000E+00 0.00000E+00\n";
  write_file(run.root() / "wyn" / "rotor001.15", records);
  EXPECT_EQ(plot(run), 2);
  EXPECT_THAT(run.errors(), HasSubstr("file wyn/rotor001.15: more than 720 records"));
}

// Results of a run that failed or was stopped are not drawn: the completion
// line of the log is required.
TEST(PlotProgram, RequiresTheCompletionLineOfTheRun) {
  struct Damage {
    const char* what;
    std::function<void(ScratchCase&)> apply;
    const char* message;
  };
  const Damage damages[] = {
      {"log without completion line (a killed run)",
       [](ScratchCase& run) {
         const fs::path log = run.root() / "wyn" / "rotor001.sld";
         std::string text = read_file(log);
         text.resize(text.find(" ***********  OBLICZENIA"));
         write_file(log, text);
       },
       "has no completion line"},
      {"empty log", [](ScratchCase& run) { write_file(run.root() / "wyn" / "rotor001.sld", ""); },
       "has no completion line"},
      {"no log", [](ScratchCase& run) { fs::remove(run.root() / "wyn" / "rotor001.sld"); }, "no run log"},
      {"a failed run after a good one",
       [](ScratchCase& run) {
         run.write_input("rotor001.gab", std::string(9, '\n') + "1 x\n");
         ASSERT_EQ(run.run(), 2);
         fs::copy_file(kRotor / "dan" / "rotor001.gab", run.root() / "dan" / "rotor001.gab",
                       fs::copy_options::overwrite_existing);
       },
       "has no completion line"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ScratchCase run("plot-incomplete");
    run.copy_inputs_from(kRotor);
    ASSERT_EQ(run.run(), 0) << run.errors();
    d.apply(run);
    EXPECT_EQ(plot(run), 2);
    EXPECT_THAT(run.errors(), HasSubstr(d.message));
    EXPECT_FALSE(fs::exists(run.root() / "wyn" / "rotor001.orbits.svg"));
  }
}

// Standard error given as a file opened for appending keeps what it held.
TEST(PlotProgram, AppendsToStandardError) {
  ScratchCase run("plot-append");
  run.copy_inputs_from(kRotor);
  ASSERT_EQ(run.run(), 0) << run.errors();
  write_file(run.root() / "log.txt", "earlier line\n");
  const std::string command = "cd '" + run.root().string() + "' && '" + KORMAL_PLOT_EXE +
                              "' --csv > /dev/null 2>> log.txt && '" + KORMAL_PLOT_EXE + "' > /dev/null 2>> log.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(read_file(run.root() / "log.txt").rfind("earlier line\n", 0), 0u);
}

// Started with standard error closed, a tool's messages go nowhere rather
// than into the first file it opens.
TEST(SweepProgram, ClosedStandardErrorKeepsProgressOutOfTheLog) {
  ScratchCase run("sweep-closed-stderr");
  run.copy_inputs_from(kRotor);
  // 221 speeds: progress lines on stderr.
  const std::string command = "cd '" + run.root().string() + "' && '" + KORMAL_SWEEP_EXE +
                              "' --rpm 1000:12000:50 > /dev/null 2>&-";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string log = read_file(run.root() / "wyn" / "rotor001.sweep.log");
  EXPECT_THAT(log, Not(HasSubstr("/221 speeds")));
  EXPECT_THAT(log, HasSubstr("completed"));
}

// A plot while another program holds wyn/ is refused.
TEST(PlotProgram, RefusedWhileAnotherRunHoldsTheDirectory) {
  ScratchCase run("plot-locked");
  run.copy_inputs_from(kRotor);
  ASSERT_EQ(run.run(), 0) << run.errors();
  const int fd = ::open((run.root() / "wyn").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(plot(run), 2);
  EXPECT_THAT(run.errors(), HasSubstr("katalog wyn jest zajety"));
  EXPECT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 6000"), 2);
  ::close(fd);
  EXPECT_EQ(plot(run), 0) << run.errors();
}

// ---------------------------------------------------------------- the model picture

struct TextBox {
  double left, right, top, bottom;
  std::string text;
};

// The box of every label of class "small" (10 px): 0.55 of the font size per
// character, the height of the font from its baseline up and 2 px below.
std::vector<TextBox> small_labels(const std::string& svg) {
  std::vector<TextBox> boxes;
  static const std::regex text(
      "<text class=\"small\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"( text-anchor=\"(middle|end)\")?>([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::string content = m[5];
    // Characters, not bytes: a UTF-8 continuation byte adds no width.
    const auto characters = std::count_if(content.begin(), content.end(),
                                          [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    const double width = 0.55 * 10.0 * static_cast<double>(characters);
    const double x = std::stod(m[1]), y = std::stod(m[2]);
    const std::string anchor = m[4];
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    boxes.push_back({left, left + width, y - 10.0, y + 2.0, content});
  }
  return boxes;
}

TEST(ModelPicture, NeedsNoResultsOneOutlinePerElementLabelsApart) {
  for (const char* example : {"rotor", "template"}) {
    SCOPED_TRACE(example);
    ScratchCase run(std::string("model-picture-") + example);
    run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / example);
    ASSERT_EQ(run.run(KORMAL_PLOT_EXE, "--model"), 0) << run.errors();
    const auto files = run.results();
    ASSERT_EQ(files.size(), 1u);  // the picture alone: nothing solved, nothing else written
    const std::string& svg = files.begin()->second;
    EXPECT_TRUE(files.begin()->first.ends_with(".model.svg")) << files.begin()->first;
    std::string how;
    EXPECT_TRUE(well_formed_xml({run.root() / "wyn" / files.begin()->first}, how)) << how;

    const bool rotor = std::string(example) == "rotor";
    // rotor: 16 elements, 3 disks, 2 bearings, 1 seal, 3 unbalances; template: 8, 1, 2, 1, 1.
    EXPECT_EQ(count_of(svg, "<path class=\"element\""), rotor ? 16u : 8u);
    for (int k = 1; k <= (rotor ? 16 : 8); ++k) EXPECT_EQ(count_of(svg, "id=\"element-" + std::to_string(k) + "\""), 1u);
    EXPECT_EQ(count_of(svg, "<path class=\"disk-body\""), rotor ? 3u : 1u);
    EXPECT_EQ(count_of(svg, "<rect class=\"housing\""), 2u);
    EXPECT_EQ(count_of(svg, "<path class=\"seal-spring\""), 1u);
    EXPECT_EQ(count_of(svg, "<circle class=\"dial\""), rotor ? 3u : 1u);
    EXPECT_THAT(svg, HasSubstr(">axial position z [m]<"));
    EXPECT_THAT(svg, HasSubstr(">radius [m]<"));
    EXPECT_THAT(svg, HasSubstr(rotor ? ">B1: journal 3, housing 4 (120 kg), ground 5<"
                                     : ">B2: journal 13, housing 12 (20 kg), ground 14<"));
    EXPECT_THAT(svg, HasSubstr(rotor ? ">U2: 0.0015 kg at 0.17 m, 120\u00b0<" : ">U1: 0.001 kg at 0.1 m, 0\u00b0<"));

    const std::vector<TextBox> boxes = small_labels(svg);
    EXPECT_GT(boxes.size(), rotor ? 17u + 3u + 3u : 9u + 1u + 3u);  // node numbers, unbalances, supports, ticks
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const TextBox& a = boxes[i];
        const TextBox& b = boxes[j];
        const bool overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        EXPECT_FALSE(overlap) << "'" << a.text << "' and '" << b.text << "'";
      }
    }
  }
}

TEST(ModelPicture, ModelWithAValueNamesTheElementModel) {
  ScratchCase run("model-option");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  // A value is the element model: the plots of the results, which are missing here.
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--model legacy"), 2);
  EXPECT_THAT(run.errors(), HasSubstr("run kormalw first"));
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--model=legacy"), 2);
  EXPECT_THAT(run.errors(), HasSubstr("run kormalw first"));
  EXPECT_EQ(run.run(KORMAL_PLOT_EXE, "--model=nonsense"), 2);
  EXPECT_THAT(run.errors(), HasSubstr("--model: expected legacy or textbook"));
  EXPECT_TRUE(run.results().empty());
}

}  // namespace
}  // namespace kormal::plots

#else
TEST(Plots, ToolsNotBuilt) { GTEST_SKIP() << "configure with KORMAL_TOOLS=ON"; }
#endif
