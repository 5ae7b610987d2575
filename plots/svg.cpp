/*
 * Builds an SVG document as one growing string. The constructor writes the XML header, the opening
 * svg element, the escaped title, the shared style sheet and a white background. Each drawing call
 * then appends one element per line, and finish returns the text with the closing tag added.
 * Coordinates pass through px, and text content and ids pass through svg_escape, while class names
 * are inserted as given. nice_ticks picks round tick values for a data range, and draw_frame turns
 * those ticks and a Frame's mapping into grid lines, tick labels, a border and captions.
 */
#include "plots/svg.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "textio/csv.h"

namespace kormal::plots {
namespace {

// The style sheet that every document carries; the class names passed to line, path, circle, text
// and raw are matched against these rules.
constexpr const char* kStyle =
    "<style>\n"
    "text { font-family: sans-serif; font-size: 12px; fill: #222; }\n"
    ".title { font-size: 15px; font-weight: bold; }\n"
    ".small { font-size: 10px; }\n"
    ".frame { fill: none; stroke: #444; stroke-width: 1; }\n"
    ".grid { stroke: #ddd; stroke-width: 1; }\n"
    ".grid.minor { stroke: #eee; }\n"
    ".axis { stroke: #999; stroke-width: 1; }\n"
    ".orbit { fill: none; stroke: #1f5fa8; stroke-width: 1.6; }\n"
    ".major { stroke: #c0392b; stroke-width: 1.2; stroke-dasharray: 5 3; }\n"
    ".start { fill: #c0392b; stroke: none; }\n"
    ".shape { fill: none; stroke: #1f5fa8; stroke-width: 1.8; }\n"
    ".node { fill: #1f5fa8; stroke: none; }\n"
    ".bearing { fill: #666; stroke: none; }\n"
    ".disk { stroke: #888; stroke-width: 3; }\n"
    ".curve-x { fill: none; stroke: #1f5fa8; stroke-width: 1.5; }\n"
    ".curve-y { fill: none; stroke: #2e8b57; stroke-width: 1.5; }\n"
    ".curve-a { fill: none; stroke: #c0392b; stroke-width: 1.5; }\n"
    ".operating { stroke: #555; stroke-width: 1; stroke-dasharray: 6 4; }\n"
    ".peak { fill: none; stroke: #c0392b; stroke-width: 1.2; }\n"
    ".peak.fail { fill: #c0392b; fill-opacity: 0.35; stroke-width: 2; }\n"
    ".peak.pass { stroke: #2e8b57; stroke-width: 2; }\n"
    ".peak.undetermined { stroke: #777; stroke-dasharray: 2 2; }\n"
    ".envelope { fill: none; stroke: #7f9fc8; stroke-width: 1; stroke-dasharray: 4 3; }\n"
    ".seal { fill: #b07d2b; stroke: none; }\n"
    ".unbalance { fill: #c0392b; stroke: none; }\n"
    ".range { fill: #000; fill-opacity: 0.10; stroke: none; }\n"
    ".half-power { fill: #c0392b; fill-opacity: 0.12; stroke: none; }\n"
    ".margin { fill: #e67e22; fill-opacity: 0.15; stroke: none; }\n"
    ".trip { stroke: #555; stroke-width: 1; stroke-dasharray: 2 3; }\n"
    ".element { fill: #c9d6e8; stroke: #1f3f68; stroke-width: 1; }\n"
    ".mass-outline { fill: none; stroke: #c0392b; stroke-width: 1; stroke-dasharray: 4 3; }\n"
    ".disk-body { fill: #9aa7b8; stroke: #333; stroke-width: 1; }\n"
    ".centre { stroke: #777; stroke-width: 0.8; stroke-dasharray: 10 3 2 3; }\n"
    ".station { stroke: #333; stroke-width: 1; }\n"
    ".dial { fill: white; stroke: #555; stroke-width: 1; }\n"
    ".unbalance-arm { stroke: #c0392b; stroke-width: 1.5; }\n"
    ".unbalance-mass { fill: #c0392b; stroke: none; }\n"
    ".leader { stroke: #aaa; stroke-width: 0.8; stroke-dasharray: 2 2; }\n"
    ".support { fill: none; stroke: #2e6b3a; stroke-width: 1.3; }\n"
    ".seal-spring { fill: none; stroke: #8e44ad; stroke-width: 1.3; }\n"
    ".housing { fill: #e8d9b0; stroke: #6b5a2e; stroke-width: 1; }\n"
    ".ground { stroke: #333; stroke-width: 1.2; }\n"
    "</style>\n";

}  // namespace

// Only the characters that could end a double-quoted attribute or start markup are replaced;
// single quotes pass through, since every attribute written here uses double quotes. Example: a<b
// & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string svg_escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string px(double value) { return number_fixed(value, 2); }

std::string tick_label(double value) {
  // Negative zero and vanishingly small values both print as "0" rather than "-0" or an exponent
  // near -300.
  if (std::fabs(value) < 1e-300) return "0";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  // On a conversion error the label becomes "?" instead of the call throwing.
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}

// The width and height give both the pixel size and the viewBox, so one user unit is one pixel and
// every later coordinate is in pixels.
Svg::Svg(double width, double height, std::string_view title) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(width) + "\" height=\"" + px(height) +
          "\" viewBox=\"0 0 " + px(width) + " " + px(height) + "\">\n";
  out_ += "<title>" + svg_escape(title) + "</title>\n";
  out_ += kStyle;
  // Written before any drawing so that it lies beneath every later element.
  out_ += "<rect x=\"0\" y=\"0\" width=\"" + px(width) + "\" height=\"" + px(height) + "\" fill=\"white\"/>\n";
}

// css_class is inserted unescaped, so it must not contain a double quote.
void Svg::line(Point2 a, Point2 b, std::string_view css_class) {
  out_ += "<line class=\"" + std::string(css_class) + "\" x1=\"" + px(a.x) + "\" y1=\"" + px(a.y) + "\" x2=\"" +
          px(b.x) + "\" y2=\"" + px(b.y) + "\"/>\n";
}

// Example: the points (0,0), (1,1), (NaN,0), (2,2) give d="M0.00 0.00 L1.00 1.00 M2.00 2.00". A
// NaN point lifts the pen, so the next finite point starts a new subpath with M.
void Svg::path(const std::vector<Point2>& points, bool closed, std::string_view css_class, std::string_view id) {
  std::string d;
  bool pen_down = false;
  for (const Point2& p : points) {
    if (std::isnan(p.x) || std::isnan(p.y)) {
      pen_down = false;
      continue;
    }
    // A space separates commands; none comes before the first one.
    if (!d.empty()) d += ' ';
    d += pen_down ? "L" : "M";
    d += px(p.x) + " " + px(p.y);
    pen_down = true;
  }
  // With no finite point, no element is written at all rather than an empty path.
  if (d.empty()) return;
  // Z closes only the last piece, the one begun after the final NaN break.
  if (closed) d += " Z";
  out_ += "<path class=\"" + std::string(css_class) + "\"";
  if (!id.empty()) out_ += " id=\"" + svg_escape(id) + "\"";
  out_ += " d=\"" + d + "\"/>\n";
}

void Svg::circle(Point2 centre, double radius, std::string_view css_class) {
  out_ += "<circle class=\"" + std::string(css_class) + "\" cx=\"" + px(centre.x) + "\" cy=\"" + px(centre.y) +
          "\" r=\"" + px(radius) + "\"/>\n";
}

void Svg::text(Point2 at, std::string_view content, std::string_view css_class, std::string_view anchor) {
  // Appended piece by piece (a temporary "..." + std::string here trips a
  // false -Wrestrict of GCC 12 at -O2).
  out_ += "<text";
  // An empty class leaves the attribute out.
  if (!css_class.empty()) {
    out_ += " class=\"";
    out_ += css_class;
    out_ += '"';
  }
  out_ += " x=\"";
  out_ += px(at.x);
  out_ += "\" y=\"";
  out_ += px(at.y);
  out_ += '"';
  // "start" is SVG's default text-anchor, so the attribute is written only for other anchors,
  // exactly as given.
  if (anchor != "start") {
    out_ += " text-anchor=\"";
    out_ += anchor;
    out_ += '"';
  }
  out_ += '>';
  out_ += svg_escape(content);
  out_ += "</text>\n";
}

// The element goes in unchanged, so any text inside it must already be escaped, as draw_frame does
// for its y caption.
void Svg::raw(std::string_view element) {
  out_ += element;
  out_ += '\n';
}

// Returns a copy and leaves out_ without the closing tag, so more elements can still be added and
// finish called again.
std::string Svg::finish() { return out_ + "</svg>\n"; }

std::vector<double> nice_ticks(double lo, double hi, int target) {
  // A bound that is not a number or infinite gives no scale: the unit range
  // stands in (the values themselves are left out of the plot by the caller).
  if (!std::isfinite(lo) || !std::isfinite(hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  if (target < 1) target = 1;
  // For equal or reversed bounds the range is widened by half of |lo| on each side, or by 1 when
  // lo is 0. For example, 4..4 becomes 2..6 and 0..0 becomes -1..1.
  if (!(hi > lo)) {
    const double half = lo == 0.0 ? 1.0 : std::fabs(lo) * 0.5;
    lo -= half;
    hi += half;
  }
  // Halved first: the difference of two values near the largest double overflows.
  const double raw = (hi * 0.5 - lo * 0.5) / target * 2.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  // norm lies in [1, 10); it snaps to the nearest of 1, 2, 5 or 10.
  const double m = norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0;
  const double step = m * magnitude;
  const std::vector<double> bounds{lo, hi};  // when no round steps fit (an underflow, an overflow)
  if (!std::isfinite(step) || !(step > 0.0)) return bounds;
  // The 1e-12 nudges make a bound that misses a multiple of step only by rounding count as lying
  // on it, so no extra tick appears past it. In the example, first = 0 and last = ceil(4.85) = 5.
  const double first = std::floor(lo / step * (1.0 + 1e-12));
  const double last = std::ceil(hi / step * (1.0 - 1e-12));
  // Written as a negation so that a NaN count also returns the bounds; at most 2 * target + 4
  // intervals are accepted.
  if (!(last - first <= 2.0 * target + 4.0)) return bounds;
  std::vector<double> ticks;
  // The index is a double so that huge ratios need no integer conversion; the extra 0.5 keeps the
  // last index despite rounding. The example gives 0, 20, 40, 60, 80, 100.
  for (double i = first; i <= last + 0.5; i += 1.0) {
    ticks.push_back(i * step);
    // i * step can still overflow near the largest double even when step is finite.
    if (!std::isfinite(ticks.back())) return bounds;
  }
  return ticks;
}

void draw_frame(Svg& svg, const Frame& f, const std::vector<double>& x_ticks, const std::vector<double>& y_ticks,
                std::string_view x_caption, std::string_view y_caption) {
  // Each x tick gets a full-height grid line and a label centred 15 px below the frame.
  for (double x : x_ticks) {
    const double p = f.map_x(x);
    svg.line({p, f.top}, {p, f.top + f.height}, "grid");
    svg.text({p, f.top + f.height + 15}, tick_label(x), "small", "middle");
  }
  for (double y : y_ticks) {
    const double p = f.map_y(y);
    svg.line({f.left, p}, {f.left + f.width, p}, "grid");
    // Labels end 5 px left of the frame and sit 4 px lower, so their text lines up roughly on the
    // grid line.
    svg.text({f.left - 5, p + 4}, tick_label(y), "small", "end");
  }
  // The border is drawn after the grid so that it stays on top of the grid lines.
  svg.raw("<rect class=\"frame\" x=\"" + px(f.left) + "\" y=\"" + px(f.top) + "\" width=\"" + px(f.width) +
          "\" height=\"" + px(f.height) + "\"/>");
  if (!x_caption.empty()) svg.text({f.left + f.width / 2, f.top + f.height + 32}, x_caption, "", "middle");
  if (!y_caption.empty()) {
    // Written through raw because text has no transform. The caption is rotated -90 degrees about
    // a point 52 px left of the frame at half its height, and is escaped here by hand.
    svg.raw("<text x=\"0\" y=\"0\" text-anchor=\"middle\" transform=\"translate(" + px(f.left - 52) + "," +
            px(f.top + f.height / 2) + ") rotate(-90)\">" + svg_escape(y_caption) + "</text>");
  }
}

}  // namespace kormal::plots
