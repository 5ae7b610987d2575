#include "plots/label_placer.h"

namespace kormal::plots {

TextBox text_box(Point2 at, std::string_view text, double size, std::string_view anchor) {
  const double width = 0.62 * size * static_cast<double>(text.size());
  double left = at.x;
  if (anchor == "middle") left -= width / 2;
  if (anchor == "end") left -= width;
  return {left, at.y - 0.8 * size, left + width, at.y + 0.2 * size};
}

Point2 LabelPlacer::place(Svg& svg, Point2 at, std::string_view text, std::string_view css_class, double size,
                          std::string_view anchor, int step) {
  const double line = 1.25 * size;
  Point2 p = at;
  for (int tries = 0; tries < 12; ++tries) {
    const TextBox box = text_box(p, text, size, anchor);
    bool free = true;
    for (const TextBox& other : placed_) free = free && !box.overlaps(other);
    if (free) break;
    p.y += step * line;
  }
  placed_.push_back(text_box(p, text, size, anchor));
  svg.text(p, text, css_class, anchor);
  return p;
}

TextBox LabelPlacer::place_beside(Svg& svg, Point2 near, std::string_view text, std::string_view css_class,
                                  double size, const TextBox& bounds, double gap) {
  const double up = -gap, down = gap + 0.8 * size;  // baselines above and below the point
  struct Spot {
    double dx, dy;
    const char* anchor;
  };
  const auto free_at = [&](Point2 p, std::string_view anchor) {
    const TextBox box = text_box(p, text, size, anchor);
    if (box.left < bounds.left || box.right > bounds.right || box.top < bounds.top || box.bottom > bounds.bottom) {
      return false;
    }
    for (const TextBox& other : placed_) {
      if (box.overlaps(other)) return false;
    }
    return true;
  };
  const auto write = [&](Point2 p, std::string_view anchor) {
    const TextBox box = text_box(p, text, size, anchor);
    placed_.push_back(box);
    svg.text(p, text, css_class, anchor);
    return box;
  };
  for (int ring = 0; ring < 6; ++ring) {
    const double r = 1.0 + ring;  // rings of the gap further out
    const Spot spots[] = {{gap * r, up * r, "start"},  {gap * r, down * r, "start"}, {-gap * r, up * r, "end"},
                          {-gap * r, down * r, "end"}, {0, up * r, "middle"},        {0, down * r, "middle"},
                          {gap * r, 0.4 * size, "start"}, {-gap * r, 0.4 * size, "end"}};
    for (const Spot& s : spots) {
      const Point2 p{near.x + s.dx, near.y + s.dy};
      if (!free_at(p, s.anchor)) continue;
      if (ring > 0) svg.line(near, {p.x, p.y - 0.3 * size}, "leader");
      return write(p, s.anchor);
    }
  }
  // Nowhere free near the point: as place() does, from beside it.
  const Point2 p = place(svg, {near.x + gap, near.y + up}, text, css_class, size);
  svg.line(near, {p.x, p.y - 0.3 * size}, "leader");
  return text_box(p, text, size, "start");
}

}  // namespace kormal::plots
