// Layouts: parsing of the item list and its application to a list of values.

#include "textio/layout.h"

#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "textio/text_editing.h"

namespace kormal {

namespace {

[[noreturn]] void malformed(std::string_view text, std::size_t pos, const char* what) {
  throw std::invalid_argument("layout \"" + std::string(text) + "\", column " +
                              std::to_string(pos + 1) + ": " + what);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned number (blanks between its digits are ignored); -1 when none.
int read_number(std::string_view text, std::size_t& pos) {
  skip_blanks(text, pos);
  if (pos >= text.size() || !is_digit(text[pos])) return -1;
  long long n = 0;
  while (pos < text.size() && (is_digit(text[pos]) || is_blank(text[pos]))) {
    if (is_digit(text[pos])) {
      n = n * 10 + (text[pos] - '0');
      if (n > 1000000) malformed(text, pos, "number too large");
    }
    ++pos;
  }
  return static_cast<int>(n);
}

bool is_value_item(const Layout::Item& item) {
  return item.kind == Layout::Item::Kind::kInteger || item.kind == Layout::Item::Kind::kFixed ||
         item.kind == Layout::Item::Kind::kExponent || item.kind == Layout::Item::Kind::kTextValue;
}

// Appends the value as the value item edits it; throws when the value is not
// of the item's kind.
void append_value(std::string& out, const Layout::Item& item, const LayoutValue& value) {
  if (item.kind == Layout::Item::Kind::kTextValue && item.w == 0) {
    const auto& v = value.get();
    if (!std::holds_alternative<std::string_view>(v)) {
      throw std::invalid_argument("layout: A item given a value that is not a text");
    }
    out.append(std::get<std::string_view>(v));
    return;
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(item.w));
  put_value(out.data() + at, item, value);
}

// The write position over the items: `column` is where the next item writes
// (0-based), `written` the length of the line so far; the columns between them
// become blanks only when written over.
struct LineCursor {
  std::size_t column = 0;
  std::size_t written = 0;

  // Moves over a skip, a line end or a text, appending what it writes to
  // `out`; false for a value item, which the caller edits.
  bool place_fixed(const Layout::Item& item, std::string& out) {
    switch (item.kind) {
      case Layout::Item::Kind::kSkip:
        column += static_cast<std::size_t>(item.w);
        return true;
      case Layout::Item::Kind::kSlash:
        out.push_back('\n');
        column = written = 0;
        return true;
      case Layout::Item::Kind::kText:
        out.append(column - written, ' ');
        out.append(item.text);
        column += item.text.size();
        written = column;
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void put_value(char* field, const Layout::Item& item, const LayoutValue& value) {
  const auto& v = value.get();
  switch (item.kind) {
    case Layout::Item::Kind::kInteger:
      if (!std::holds_alternative<long long>(v)) {
        throw std::invalid_argument("layout: I item given a value that is not an integer");
      }
      put_i(field, std::get<long long>(v), item.w);
      break;
    case Layout::Item::Kind::kFixed:
    case Layout::Item::Kind::kExponent:
      if (!std::holds_alternative<double>(v)) {
        throw std::invalid_argument("layout: F or E item given a value that is not a real");
      }
      if (item.kind == Layout::Item::Kind::kFixed) {
        put_f(field, std::get<double>(v), item.w, item.d);
      } else {
        put_e(field, std::get<double>(v), item.w, item.d);
      }
      break;
    case Layout::Item::Kind::kTextValue:
      if (!std::holds_alternative<std::string_view>(v)) {
        throw std::invalid_argument("layout: A item given a value that is not a text");
      }
      put_a(field, std::get<std::string_view>(v), item.w);
      break;
    default:
      throw std::invalid_argument("layout: a value given to an item that takes none");
  }
}

Layout::Layout(std::string_view items) {
  std::size_t pos = 0;
  skip_blanks(items, pos);
  // A list written in its own brackets, "(I1)", is the list itself.
  std::string_view body = items;
  if (pos < items.size() && items[pos] == '(') {
    int depth = 0;
    bool quoted = false;
    char quote = 0;
    std::size_t close = std::string_view::npos;
    for (std::size_t i = pos; i < items.size(); ++i) {
      const char c = items[i];
      if (quoted) {
        if (c == quote) quoted = false;
        continue;
      }
      if (c == '\'' || c == '"') {
        quoted = true;
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          close = i;
          break;
        }
      }
    }
    std::size_t after = close == std::string_view::npos ? close : close + 1;
    if (after != std::string_view::npos) skip_blanks(items, after);
    if (after == items.size()) body = items.substr(pos + 1, close - pos - 1);
  }
  std::size_t p = 0;
  parse_list(body, p, true, '\0');
  for (std::size_t i = reversion_; i < items_.size(); ++i) {
    if (is_value_item(items_[i])) reversion_has_values_ = true;
  }
  plan_one_pass();
}

// The pass of apply() over the items with the columns counted from the end
// of the last value: apply() moves `column` and `written` together over a
// value, so only their difference carries from one value to the next.
void Layout::plan_one_pass() {
  LineCursor at;
  std::string text;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (at.place_fixed(items_[i], text)) continue;
    steps_.push_back(ValueStep{std::move(text), at.column - at.written, i});
    text.clear();
    at = LineCursor{};
  }
  after_last_ = std::move(text);
}

void Layout::parse_list(std::string_view text, std::size_t& pos, bool top_level, char close) {
  for (;;) {
    // Items are separated by commas; blanks anywhere between items are ignored.
    while (pos < text.size() && (is_blank(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) {
      if (close != '\0') malformed(text, pos, "missing ')'");
      return;
    }
    if (text[pos] == close) {
      ++pos;
      return;
    }
    const char c = text[pos];
    if (c == '\'' || c == '"') {
      // A literal; the quote doubled inside it stands for itself.
      Item item{Item::Kind::kText, 0, 0, std::string()};
      ++pos;
      for (;;) {
        if (pos >= text.size()) malformed(text, pos, "unterminated text");
        if (text[pos] == c) {
          if (pos + 1 < text.size() && text[pos + 1] == c) {
            item.text.push_back(c);
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item.text.push_back(text[pos++]);
      }
      items_.push_back(std::move(item));
      continue;
    }
    const std::size_t start = pos;
    int count = read_number(text, pos);
    if (count == 0) malformed(text, start, "zero repeat count");
    skip_blanks(text, pos);
    if (pos >= text.size()) malformed(text, pos, "item expected");
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
    ++pos;
    if (k == '(') {
      const int n = count < 0 ? 1 : count;
      const std::size_t group_start = items_.size();
      parse_list(text, pos, false, ')');
      const std::size_t group_end = items_.size();
      for (int r = 1; r < n; ++r) {
        for (std::size_t i = group_start; i < group_end; ++i) items_.push_back(items_[i]);
      }
      if (top_level) reversion_ = group_start;
      continue;
    }
    if (k == 'X') {
      items_.push_back(Item{Item::Kind::kSkip, count < 0 ? 1 : count, 0, std::string()});
      continue;
    }
    if (k == '/') {
      for (int r = 0; r < (count < 0 ? 1 : count); ++r) {
        items_.push_back(Item{Item::Kind::kSlash, 0, 0, std::string()});
      }
      continue;
    }
    Item item{Item::Kind::kText, 0, 0, std::string()};
    if (k == 'I' || k == 'F' || k == 'E') {
      item.kind = k == 'I' ? Item::Kind::kInteger : (k == 'F' ? Item::Kind::kFixed : Item::Kind::kExponent);
      item.w = read_number(text, pos);
      if (item.w <= 0) malformed(text, pos, "field width expected");
      if (k != 'I') {
        skip_blanks(text, pos);
        if (pos >= text.size() || text[pos] != '.') malformed(text, pos, "'.' expected");
        ++pos;
        item.d = read_number(text, pos);
        if (item.d < 0 || (k == 'E' && item.d == 0)) malformed(text, pos, "decimals expected");
      }
    } else if (k == 'A') {
      item.kind = Item::Kind::kTextValue;
      const int w = read_number(text, pos);
      item.w = w < 0 ? 0 : w;  // 0: the text in full
    } else {
      malformed(text, start, "unknown item");
    }
    for (int r = 0; r < (count < 0 ? 1 : count); ++r) items_.push_back(item);
  }
}

void Layout::apply(std::string& out, std::initializer_list<LayoutValue> values) const {
  apply(out, std::span<const LayoutValue>(values.begin(), values.size()));
}

void Layout::apply(std::string& out, std::span<const LayoutValue> values) const {
  if (values.size() <= steps_.size()) {
    // No value left over for a second pass: the planned pass.
    std::size_t k = 0;
    for (const LayoutValue& value : values) {
      const ValueStep& step = steps_[k++];
      out.append(step.before);
      out.append(step.blanks, ' ');
      append_value(out, items_[step.item], value);
    }
    out.append(k < steps_.size() ? steps_[k].before : after_last_);
    out.push_back('\n');
    return;
  }
  const LayoutValue* next = values.data();
  const LayoutValue* const end = values.data() + values.size();
  LineCursor at;
  std::size_t i = 0;
  for (;;) {
    if (i == items_.size()) {
      if (next == end || !reversion_has_values_) break;
      // Values left over: a new line, the items again from the reversion point.
      out.push_back('\n');
      at = LineCursor{};
      i = reversion_;
    }
    const Item& item = items_[i++];
    if (at.place_fixed(item, out)) continue;
    if (next == end) break;  // output stops at the first value item without a value
    out.append(at.column - at.written, ' ');
    const std::size_t before = out.size();
    append_value(out, item, *next++);
    at.column += out.size() - before;
    at.written = at.column;
  }
  out.push_back('\n');
}

Layout::BlankPass Layout::blank_pass() const {
  BlankPass pass;
  for (const ValueStep& step : steps_) {
    const Item& item = items_[step.item];
    if (item.w <= 0) throw std::invalid_argument("layout: a value item of no fixed width");
    pass.text.append(step.before);
    pass.text.append(step.blanks, ' ');
    pass.fields.push_back(Field{pass.text.size(), item});
    pass.text.append(static_cast<std::size_t>(item.w), ' ');
  }
  pass.text.append(after_last_);
  pass.text.push_back('\n');
  return pass;
}

std::string Layout::apply(std::initializer_list<LayoutValue> values) const {
  std::string out;
  apply(out, values);
  return out;
}

std::string Layout::apply_to_variable(int length, std::initializer_list<LayoutValue> values) const {
  std::string out;
  apply(out, values);
  out.resize(out.find('\n'));
  out.resize(length < 0 ? 0 : static_cast<std::size_t>(length), ' ');
  return out;
}

std::string free_format_line(std::initializer_list<std::string_view> items) {
  std::size_t length = 1;
  for (std::string_view item : items) length += item.size();
  std::string line;
  line.reserve(length);
  line.push_back(' ');
  for (std::string_view item : items) line.append(item);
  return line;
}

}  // namespace kormal
