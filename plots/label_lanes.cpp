#include "plots/label_lanes.h"

namespace kormal::plots {

int LabelLanes::place(double left, double right) {
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    bool free = true;
    for (const Span& s : rows_[r]) {
      if (left < s.right + gap_ && s.left < right + gap_) {
        free = false;
        break;
      }
    }
    if (free) {
      rows_[r].push_back({left, right});
      return static_cast<int>(r);
    }
  }
  rows_.push_back({{left, right}});
  return static_cast<int>(rows_.size()) - 1;
}

double text_width(std::size_t characters, double font_px) {
  return 0.6 * font_px * static_cast<double>(characters);
}

}  // namespace kormal::plots
