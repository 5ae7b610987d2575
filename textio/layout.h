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

#include <cstddef>
#include <initializer_list>
#include <span>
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
  void apply(std::string& out, std::span<const LayoutValue> values) const;
  std::string apply(std::initializer_list<LayoutValue> values) const;

  // Applied into a text variable of the given length: the first line, padded
  // with blanks or cut to that length. ("(I1)" of 5 into 3 characters: "5  ".)
  std::string apply_to_variable(int length, std::initializer_list<LayoutValue> values) const;

  struct Item {
    enum class Kind { kText, kSkip, kSlash, kInteger, kFixed, kExponent, kTextValue } kind;
    int w = 0;
    int d = 0;
    std::string text;
  };

  // One pass over the items with a value for every value item, each value
  // field left blank, and where each field begins in that text. Only for a
  // layout whose every value item has a width of its own (Iw, Fw.d, Ew.d, Aw
  // with w > 0): the lines then have the same length and the fields the same
  // columns whatever the values. Throws std::invalid_argument otherwise.
  struct Field {
    std::size_t column = 0;
    Item item;
  };
  struct BlankPass {
    std::string text;
    std::vector<Field> fields;
  };
  BlankPass blank_pass() const;

 private:
  void parse_list(std::string_view text, std::size_t& pos, bool top_level, char close);
  void plan_one_pass();

  std::vector<Item> items_;
  // One pass over the items as fixed text between the value items: what a
  // value item is preceded by (texts, line ends, and the blanks of skips up
  // to its column, written only with the value), and what follows the last
  // one. Where the text between two values falls depends on no value's width.
  struct ValueStep {
    std::string before;
    std::size_t blanks = 0;
    std::size_t item = 0;
  };
  std::vector<ValueStep> steps_;
  std::string after_last_;
  // When values remain at the end of the items, a new line starts and the items
  // are taken again from here: the start of the last top-level repeat group, or
  // the first item when there is none.
  std::size_t reversion_ = 0;
  bool reversion_has_values_ = false;
};

// The value edited as the value item `item` does, in its item.w columns at
// `field` (an A item of no width writes nothing here). Throws
// std::invalid_argument when the value is not of the item's kind.
void put_value(char* field, const Layout::Item& item, const LayoutValue& value);

// Free-format output of text items: one blank, then every item in full. The
// line end is not part of the returned text (TextFile::write_free adds it).
std::string free_format_line(std::initializer_list<std::string_view> items);

}  // namespace kormal
