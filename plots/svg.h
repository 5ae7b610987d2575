#pragma once
// A plain SVG document written as text: elements one per line, coordinates in
// pixels with two decimals, the styles in one <style> element of its own, so
// that a file is self-contained and readable in an editor.

#include <string>
#include <string_view>
#include <vector>

namespace kormal::plots {

struct Point2 {
  double x = 0, y = 0;
};

// Text with &, <, > and " escaped for XML.
std::string svg_escape(std::string_view text);
// A pixel coordinate: fixed point, two decimals.
std::string px(double value);
// A tick label: at most 6 significant digits ("2e-05", "4500", "0.25").
std::string tick_label(double value);

class Svg {
 public:
  Svg(double width, double height, std::string_view title);

  void line(Point2 a, Point2 b, std::string_view css_class);
  // A polyline (closed with Z when asked); a point with a NaN coordinate breaks
  // the line, so that one path can hold several pieces.
  void path(const std::vector<Point2>& points, bool closed, std::string_view css_class,
            std::string_view id = {});
  void circle(Point2 centre, double radius, std::string_view css_class);
  void text(Point2 at, std::string_view content, std::string_view css_class, std::string_view anchor = "start");
  void raw(std::string_view element);  // an element already written, one line

  std::string finish();  // the document with its closing tag

 private:
  std::string out_;
};

// A rectangle of the drawing with the data range it shows.
struct Frame {
  double left = 0, top = 0, width = 0, height = 0;  // pixels
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;            // data at the edges
  double map_x(double x) const { return left + (x - x0) / (x1 - x0) * width; }
  double map_y(double y) const { return top + height - (y - y0) / (y1 - y0) * height; }
  Point2 map(double x, double y) const { return Point2{map_x(x), map_y(y)}; }
};

// Round tick values 1, 2 or 5 times a power of ten covering lo..hi with about
// `target` intervals; the first and last tick enclose the range. Never
// empty: a range without round steps (beyond the largest double, below the
// smallest) gives its two bounds, a non-finite one the unit range.
std::vector<double> nice_ticks(double lo, double hi, int target);

// Frame border, grid lines and labelled ticks, axis captions.
void draw_frame(Svg& svg, const Frame& frame, const std::vector<double>& x_ticks,
                const std::vector<double>& y_ticks, std::string_view x_caption, std::string_view y_caption);

}  // namespace kormal::plots
