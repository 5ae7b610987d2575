#pragma once
// Text labels of a picture kept apart: each label's box is estimated from its
// length and font size, and a label that would overlap one placed before is
// moved down (or up) by a line until it is free.

#include <string>
#include <string_view>
#include <vector>

#include "plots/svg.h"

namespace kormal::plots {

struct TextBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const TextBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

// The box of `text` in a sans-serif font of `size` px with its baseline at
// `at`, anchored "start", "middle" or "end": 0.62 em per character, which no
// character of these labels exceeds on average, the height one em.
TextBox text_box(Point2 at, std::string_view text, double size, std::string_view anchor);

class LabelPlacer {
 public:
  // Boxes that labels must also keep clear of (other texts of the picture).
  void reserve(const TextBox& box) { placed_.push_back(box); }

  // Writes `text` at the first free position from `at` in steps of one line
  // in direction `step` (+1 down, -1 up), at most 12 lines away; returns where.
  Point2 place(Svg& svg, Point2 at, std::string_view text, std::string_view css_class, double size,
               std::string_view anchor = "start", int step = +1);

  // Writes `text` beside the point `near`: at the first free place of eight
  // around it (right above, right below, left above, left below, above,
  // below, right, left), each `gap` px from the point and inside `bounds`;
  // where all are taken, at the nearest free place further out with a
  // leader line back to the point. Returns the box.
  TextBox place_beside(Svg& svg, Point2 near, std::string_view text, std::string_view css_class, double size,
                       const TextBox& bounds, double gap = 6.0);

 private:
  std::vector<TextBox> placed_;
};

}  // namespace kormal::plots
