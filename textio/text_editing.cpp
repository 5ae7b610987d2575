// Editing of single values into fixed-width fields (Iw, Fw.d, Ew.d, Aw).
//
// All decimal conversion goes through std::to_chars, which gives the correctly
// rounded decimal form of the binary double (ties of the decimal expansion go to
// even), independent of the locale. Fields are built in a small stack buffer and
// appended to the caller's string, so editing a value allocates nothing beyond
// the growth of that string.

#include "textio/text_editing.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace kormal {

namespace {

void append_stars(std::string& out, int w) {
  if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

// `text` right-aligned in w columns, or w asterisks when it does not fit.
void append_right(std::string& out, std::string_view text, int w) {
  if (w <= 0) return;
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) {
    append_stars(out, w);
    return;
  }
  out.append(width - text.size(), ' ');
  out.append(text);
}

// An infinity or a not-a-number in a real field: the long word when it fits,
// else the short one, else asterisks.
void append_non_finite(std::string& out, double value, int w) {
  std::string_view long_form;
  std::string_view short_form;
  if (std::isnan(value)) {
    long_form = "NaN";
    short_form = "NaN";
  } else if (value < 0.0) {
    long_form = "-Infinity";
    short_form = "-Inf";
  } else {
    long_form = "Infinity";
    short_form = "Inf";
  }
  if (w >= static_cast<int>(long_form.size())) {
    append_right(out, long_form, w);
  } else {
    append_right(out, short_form, w);
  }
}

// Largest field the stack buffers take; the program's fields are far narrower.
constexpr int kMaxField = 120;

}  // namespace

void append_i(std::string& out, long long value, int w) {
  std::array<char, 24> buf;
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  append_right(out, std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())), w);
}

void append_f(std::string& out, double value, int w, int d) {
  if (w <= 0) return;
  if (!std::isfinite(value)) {
    append_non_finite(out, value, w);
    return;
  }
  if (d < 0 || w > kMaxField || d > kMaxField) {
    append_stars(out, w);
    return;
  }
  // A value whose fixed form overflows this buffer has more than w digits
  // before the point and would not fit the field anyway.
  std::array<char, 2 * kMaxField + 8> buf;
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                 std::chars_format::fixed, d);
  if (res.ec != std::errc()) {
    append_stars(out, w);
    return;
  }
  const char* first = buf.data();
  const char* last = res.ptr;
  bool negative = false;
  if (*first == '-') {
    negative = true;
    ++first;
  }
  // first..last now holds "digits" or "digits.decimals".
  std::string_view digits(first, static_cast<std::size_t>(last - first));
  bool all_zero = true;
  for (char c : digits) {
    if (c >= '1' && c <= '9') {
      all_zero = false;
      break;
    }
  }
  if (all_zero) negative = false;  // -0.001 in F7.2 is 0.00, no sign
  const std::size_t point = digits.find('.');
  std::string_view int_part = digits.substr(0, point);
  std::string_view frac_part;
  if (point != std::string_view::npos) frac_part = digits.substr(point + 1);

  // Full form: [-] int_part . frac_part; the lone leading 0 goes first when short of room.
  std::size_t length = (negative ? 1 : 0) + int_part.size() + 1 + frac_part.size();
  const auto width = static_cast<std::size_t>(w);
  if (length > width && int_part == "0") {
    int_part = std::string_view();
    --length;
  }
  if (length > width) {
    append_stars(out, w);
    return;
  }
  out.append(width - length, ' ');
  if (negative) out.push_back('-');
  out.append(int_part);
  out.push_back('.');
  out.append(frac_part);
}

void append_e(std::string& out, double value, int w, int d) {
  if (w <= 0) return;
  if (!std::isfinite(value)) {
    append_non_finite(out, value, w);
    return;
  }
  if (d < 1 || d > kMaxField) {
    append_stars(out, w);
    return;
  }
  const auto width = static_cast<std::size_t>(w);
  bool negative = false;
  int exponent = 0;  // of the form 0.d1d2..dd times ten to `exponent`
  std::array<char, kMaxField + 16> buf;
  const char* mantissa = nullptr;  // the d significant digits
  std::array<char, kMaxField + 1> zeros;
  if (value == 0.0) {
    // Zero of either sign: 0.00..0E+00.
    zeros.fill('0');
    mantissa = zeros.data();
  } else {
    negative = value < 0.0;
    // Scientific form d.ddd e+XX of |value| rounded to d significant digits;
    // to_chars carries the rounding into the exponent (0.99996 -> 1.000e+00).
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, d - 1);
    if (res.ec != std::errc()) {
      append_stars(out, w);
      return;
    }
    // Collect the digits in place: drop the point after the first digit.
    char* p = buf.data();
    if (d > 1) {
      for (int i = 1; i < d; ++i) p[i] = p[i + 1];
    }
    const char* e = p + (d > 1 ? d + 1 : 1);  // at 'e'
    ++e;
    const bool exp_negative = *e == '-';
    ++e;
    int sci = 0;
    std::from_chars(e, res.ptr, sci);
    if (exp_negative) sci = -sci;
    exponent = sci + 1;
    mantissa = p;
  }

  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) {
    append_stars(out, w);
    return;
  }
  // Mantissa part: [-][0].digits in the w-4 columns before the exponent part.
  const auto dd = static_cast<std::size_t>(d);
  std::size_t length = (negative ? 1 : 0) + 1 + dd;
  if (length + 4 > width) {
    append_stars(out, w);
    return;
  }
  const bool lead_zero = length + 5 <= width;
  if (lead_zero) ++length;
  out.append(width - 4 - length, ' ');
  if (negative) out.push_back('-');
  if (lead_zero) out.push_back('0');
  out.push_back('.');
  out.append(mantissa, dd);
  std::array<char, 4> ex;
  if (magnitude <= 99) {
    ex[0] = 'E';
    ex[1] = exponent < 0 ? '-' : '+';
    ex[2] = static_cast<char>('0' + magnitude / 10);
    ex[3] = static_cast<char>('0' + magnitude % 10);
  } else {
    ex[0] = exponent < 0 ? '-' : '+';
    ex[1] = static_cast<char>('0' + magnitude / 100);
    ex[2] = static_cast<char>('0' + magnitude / 10 % 10);
    ex[3] = static_cast<char>('0' + magnitude % 10);
  }
  out.append(ex.data(), ex.size());
}

std::string edit_i(long long value, int w) {
  std::string out;
  append_i(out, value, w);
  return out;
}

std::string edit_f(double value, int w, int d) {
  std::string out;
  append_f(out, value, w, d);
  return out;
}

std::string edit_e(double value, int w, int d) {
  std::string out;
  append_e(out, value, w, d);
  return out;
}

std::string edit_a(std::string_view text, int w) {
  if (w <= 0) return std::string();
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) return std::string(text.substr(0, width));
  std::string out(width - text.size(), ' ');
  out.append(text);
  return out;
}

}  // namespace kormal
