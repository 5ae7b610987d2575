#pragma once
// Layouts: a line set described by a list of items, applied left to right and
// consuming the output values in order.
//
//   'text'   the text as it stands          nX      move n columns right
//   /        end the line, start the next   n(...)  the items n times over
//   Iw Fw.d Ew.d   edited values (text_editing.h)
//   A Aw     a text value, in full or in w columns
//
// A line is as long as its last written column: skipped columns are blanks only
// when something is written after them, so a trailing nX writes nothing.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kormal {

class LayoutValue {
 public:
  LayoutValue(int v) : value_(static_cast<long long>(v)) {}
  LayoutValue(long long v) : value_(v) {}
  LayoutValue(double v) : value_(v) {}
  LayoutValue(std::string_view v) : value_(v) {}
  LayoutValue(const char* v) : value_(std::string_view(v)) {}
  LayoutValue(const std::string& v) : value_(std::string_view(v)) {}

  const std::variant<long long, double, std::string_view>& get() const { return value_; }

 private:
  std::variant<long long, double, std::string_view> value_;
};

class Layout {
 public:
  // Parses the item list once; repeat groups are expanded here.
  // Throws std::invalid_argument on a malformed layout (a programming error).
  explicit Layout(std::string_view items);

  // The lines produced, each ended by '\n', appended to out. Output stops at the
  // first value item for which no value is left.
  void apply(std::string& out, std::initializer_list<LayoutValue> values) const;
  std::string apply(std::initializer_list<LayoutValue> values) const;

  // Applied into a text variable of the given length: the first line, padded
  // with blanks or cut to that length.
  std::string apply_to_variable(int length, std::initializer_list<LayoutValue> values) const;

  struct Item {
    enum Kind { kText, kSkip, kSlash, kInteger, kFixed, kExponent, kText_A } kind;
    int w = 0;
    int d = 0;
    std::string text;
  };

 private:
  std::vector<Item> items_;
};

// Free-format output of text items: one blank, then every item in full.
std::string free_format_line(std::initializer_list<std::string_view> items);

}  // namespace kormal
