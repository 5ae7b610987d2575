// Lines of fixed-width fields filled in place.

#include "textio/line_template.h"

#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kormal {

namespace {

// A value of the field's kind that shows every digit position of the field
// it can: negative, with a non-zero digit in each decimal place.
LayoutValue sample_value(const Layout::Item& item) {
  switch (item.kind) {
    case Layout::Item::Kind::kInteger:
      return -7;
    case Layout::Item::Kind::kTextValue:
      return std::string_view("A");
    default:
      return -0.123456789;
  }
}

}  // namespace

LineTemplate::LineTemplate(const Layout& layout) {
  Layout::BlankPass pass = layout.blank_pass();
  text_ = std::move(pass.text);
  fields_ = std::move(pass.fields);

  // The template and the layout are one description only if they write the
  // same lines: checked once, on values of every field's kind.
  std::vector<LayoutValue> samples;
  for (const Layout::Field& field : fields_) samples.push_back(sample_value(field.item));
  std::string from_layout;
  layout.apply(from_layout, samples);
  std::string filled(text_.size(), ' ');
  const char* end = put(filled.data(), samples);
  if (static_cast<std::size_t>(end - filled.data()) != text_.size() || filled != from_layout) {
    throw std::logic_error("line template differs from its layout");
  }
}

char* LineTemplate::put(char* out, std::initializer_list<LayoutValue> values) const {
  return put(out, std::span<const LayoutValue>(values.begin(), values.size()));
}

char* LineTemplate::put(char* out, std::span<const LayoutValue> values) const {
  if (values.size() != fields_.size()) throw std::invalid_argument("line template: one value for every field");
  std::memcpy(out, text_.data(), text_.size());
  const Layout::Field* field = fields_.data();
  for (const LayoutValue& value : values) {
    put_value(out + field->column, field->item, value);
    ++field;
  }
  return out + text_.size();
}

}  // namespace kormal
