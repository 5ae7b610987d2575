#pragma once
// Rows of text labels along one axis: a label goes into the first row where it
// overlaps no label placed before it.

#include <vector>

namespace kormal::plots {

class LabelLanes {
 public:
  explicit LabelLanes(double gap) : gap_(gap) {}
  // The row (0, 1, ...) for a label spanning left..right pixels.
  int place(double left, double right);
  int rows() const { return static_cast<int>(rows_.size()); }

 private:
  struct Span {
    double left, right;
  };
  double gap_;
  std::vector<std::vector<Span>> rows_;
};

// Width in pixels of a text of `characters` characters at `font_px`: 0.6 of
// the font size per character, more than the digits and most letters of a
// sans-serif font take.
double text_width(std::size_t characters, double font_px);

}  // namespace kormal::plots
