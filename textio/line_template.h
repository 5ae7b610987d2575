#pragma once
// The lines of a layout whose every value field has a width of its own, as a
// template: the whole text is copied once and the fields are edited in place.
// A long run of such lines (the report's node blocks) is thereby formatted
// straight into a buffer of its final length instead of by many small appends.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "textio/layout.h"

namespace kormal {

class LineTemplate {
 public:
  // Throws std::invalid_argument when a value item of the layout has no fixed
  // width, and std::logic_error when the template, filled with sample values,
  // differs from what the layout writes for them.
  explicit LineTemplate(const Layout& layout);

  // The length of the lines, line ends included.
  std::size_t size() const { return text_.size(); }
  std::size_t fields() const { return fields_.size(); }

  // Writes the lines for `values` (one for every field) at `out`, which has
  // room for size() characters; returns the end. The same characters as
  // Layout::apply for these values.
  char* put(char* out, std::initializer_list<LayoutValue> values) const;
  char* put(char* out, std::span<const LayoutValue> values) const;

 private:
  std::string text_;
  std::vector<Layout::Field> fields_;
};

}  // namespace kormal
