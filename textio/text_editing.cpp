// Editing of single values into fixed-width fields (Iw, Fw.d, Ew.d, Aw).
//
// Decimal conversion gives the correctly rounded decimal form of the binary
// double (ties of the decimal expansion go to even), independent of the
// locale: std::to_chars, or, for the E and F edits of moderate values, one
// scaling by an exact power of ten where that provably gives the same digits. A
// field is written in place, at a position of the caller's buffer, so editing a
// value allocates nothing beyond the growth of the caller's string.

#include "textio/text_editing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kormal {

namespace {

// Every edit below fills exactly w columns at `field` (w > 0).

void put_stars(char* field, int w) { std::memset(field, '*', static_cast<std::size_t>(w)); }

// `text` right-aligned in w columns, or w asterisks when it does not fit.
void put_right(char* field, std::string_view text, int w) {
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) {
    put_stars(field, w);
    return;
  }
  std::memset(field, ' ', width - text.size());
  std::memcpy(field + (width - text.size()), text.data(), text.size());
}

// An infinity or a not-a-number in a real field: the long word when it fits,
// else the short one, else asterisks.
void put_non_finite(char* field, double value, int w) {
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
    put_right(field, long_form, w);
  } else {
    put_right(field, short_form, w);
  }
}

// Largest field the stack buffers take; the program's fields are far narrower.
constexpr int kMaxField = 120;

// The d significant digits of a > 0 (finite), rounded correctly from the exact
// binary value (a decimal tie to the even digit), into digits[0..d), and the
// decimal exponent of the form d.dd..d times ten to `sci`; to_chars carries the
// rounding into the exponent (0.99996 -> 1.000e+00). False when to_chars fails.
bool exact_significant_digits(double a, int d, char* digits, int& sci) {
  std::array<char, kMaxField + 16> buf;
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a,
                                 std::chars_format::scientific, d - 1);
  if (res.ec != std::errc()) return false;
  // d.ddd e+XX: the digits without the point, then the exponent after 'e'.
  digits[0] = buf[0];
  for (int i = 1; i < d; ++i) digits[i] = buf[static_cast<std::size_t>(i) + 1];
  const char* e = buf.data() + (d > 1 ? d + 2 : 2);  // after 'e'
  const bool exp_negative = *e == '-';
  ++e;
  int magnitude = 0;
  std::from_chars(e, res.ptr, magnitude);
  sci = exp_negative ? -magnitude : magnitude;
  return true;
}

// Powers of ten that a double holds exactly: 10^0 .. 10^22.
constexpr int kExactPowers = 23;
constexpr std::array<double, kExactPowers> kPowerOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Number of significant digits the scaled form below handles.
constexpr int kMaxScaledDigits = 14;

// The same digits and exponent as exact_significant_digits, taken from one
// scaling s = a * 10^k (or a / 10^-k) by an exact power of ten, |k| <= 22,
// chosen so that s lies in [10^(d-1), 10^d). False, leaving the work to the
// exact conversion, wherever the argument below does not hold.
//
// Let x = a * 10^k exactly. The scaling rounds once, to nearest, in the normal
// range (1 <= s < 10^14), so |s - x| <= 2^-53 |x| < 2^-52 s < bound = 2^-51 * 10^d.
// The d digits are the integer nearest x, m (carried to 10^(d-1) with the
// exponent one higher when m = 10^d). Rounding to the nearest integer changes
// only at the half-way points j + 1/2; when s lies farther than `bound` from
// the nearest of them, x lies on the same side of it, strictly between the
// same two half-way points, and rounds to the same integer as s. An exact tie
// (x = j + 1/2 exactly) is never taken: s then lies within `bound` of it.
// The exponent is decided by the powers of ten: with s in [10^(d-1), 10^d), x
// may still lie just outside that interval by less than `bound`.
// - x < 10^(d-1) <= s: x has one digit position less, and 10x lies in
//   (10^d - 10 bound, 10^d); 10 bound < 1/2 (d <= 14), so 10x rounds up to
//   10^d, the digits 10..0 with the exponent of 10^(d-1): s rounds to m =
//   10^(d-1), the same.
// - s < 10^d <= x: x/10 lies in [10^(d-1), 10^(d-1) + bound/10) and rounds to
//   10^(d-1) with the exponent of 10^d: s lies within `bound` below 10^d, is
//   rounded to m = 10^d and carried, the same.
bool scaled_significant_digits(double a, int d, char* digits, int& sci) {
  if (d > kMaxScaledDigits) return false;
  // a = f 2^e, f in [1/2, 1): a lies in [2^(e-1), 2^e), so its decimal exponent
  // is floor((e-1) log10 2) or one more; 78913 / 2^18 approximates log10 2, and
  // the checks on s move k by one where the estimate is off.
  int e = 0;
  std::frexp(a, &e);
  const int estimate = ((e - 1) * 78913) >> 18;
  const double top = kPowerOfTen[static_cast<std::size_t>(d)];
  const double bottom = kPowerOfTen[static_cast<std::size_t>(d - 1)];
  int k = d - 1 - estimate;
  double s = 0.0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (k > kExactPowers - 1 || k < -(kExactPowers - 1)) return false;
    s = k >= 0 ? a * kPowerOfTen[static_cast<std::size_t>(k)]
               : a / kPowerOfTen[static_cast<std::size_t>(-k)];
    if (s >= top) {
      --k;
    } else if (s < bottom) {
      ++k;
    } else {
      break;
    }
  }
  if (s < bottom || s >= top) return false;
  const double bound = top * 0x1p-51;
  auto m = static_cast<std::uint64_t>(s);  // s < 2^53: the integer part exactly
  const double fraction = s - static_cast<double>(m);  // exact
  const double from_half = fraction - 0.5;            // exact
  if (from_half <= bound && from_half >= -bound) return false;
  if (from_half > 0.0) ++m;
  sci = d - 1 - k;
  if (static_cast<double>(m) == top) {
    m /= 10;
    ++sci;
  }
  for (int i = d - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + m % 10);
    m /= 10;
  }
  return true;
}

// The fixed form with d decimals that to_chars gives ("[-]digits[.decimals]"),
// written at `out` from one scaling s = |value| * 10^d, d <= 15; its end, or
// null where the argument below does not hold. With x = |value| * 10^d
// exactly, the scaling rounds once: |s - x| <= 2^-52 s where x is normal and
// at most 2^-1075 where it is not, both below bound = 2^-51 s + 2^-1000. As
// in the E edit, when s lies farther than `bound` from the nearest half-way
// point j + 1/2, x rounds to the same integer m as s (an exact tie is never
// taken); m's digits with the point d places from the right are the form.
char* scaled_fixed_form(double value, int d, char* out) {
  constexpr int kMaxScaledDecimals = 15;
  if (d > kMaxScaledDecimals) return nullptr;
  const double s = std::fabs(value) * kPowerOfTen[static_cast<std::size_t>(d)];
  if (!(s < 0x1p52)) return nullptr;
  const double bound = s * 0x1p-51 + 0x1p-1000;
  auto m = static_cast<std::uint64_t>(s);
  // Exact for s >= 1/4; below, s is far from 1/2 anyway.
  const double from_half = (s - static_cast<double>(m)) - 0.5;
  if (from_half <= bound && from_half >= -bound) return nullptr;
  if (from_half > 0.0) ++m;
  if (std::signbit(value)) *out++ = '-';
  const auto scale = static_cast<std::uint64_t>(kPowerOfTen[static_cast<std::size_t>(d)]);
  out = std::to_chars(out, out + 24, m / scale).ptr;
  if (d == 0) return out;
  *out++ = '.';
  std::uint64_t decimals = m % scale;
  for (int i = d - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return out + d;
}

}  // namespace

void put_i(char* field, long long value, int w) {
  if (w <= 0) return;
  std::array<char, 24> buf;
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  put_right(field, std::string_view(buf.data(), static_cast<std::size_t>(res.ptr - buf.data())), w);
}

void put_f(char* field, double value, int w, int d) {
  if (w <= 0) return;
  if (!std::isfinite(value)) {
    put_non_finite(field, value, w);
    return;
  }
  if (d < 0 || w > kMaxField || d > kMaxField) {
    put_stars(field, w);
    return;
  }
  // A value whose fixed form overflows this buffer has more than w digits
  // before the point and would not fit the field anyway.
  std::array<char, 2 * kMaxField + 8> buf;
  char* last = scaled_fixed_form(value, d, buf.data());
  if (last == nullptr) {
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::fixed, d);
    if (res.ec != std::errc()) {
      put_stars(field, w);
      return;
    }
    last = res.ptr;
  }
  const char* first = buf.data();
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
    put_stars(field, w);
    return;
  }
  char* p = field;
  std::memset(p, ' ', width - length);
  p += width - length;
  if (negative) *p++ = '-';
  p = std::copy(int_part.begin(), int_part.end(), p);
  *p++ = '.';
  std::copy(frac_part.begin(), frac_part.end(), p);
}

void put_e(char* field, double value, int w, int d) {
  if (w <= 0) return;
  if (!std::isfinite(value)) {
    put_non_finite(field, value, w);
    return;
  }
  if (d < 1 || d > kMaxField) {
    put_stars(field, w);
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
    int sci = 0;  // exponent of the form d.dd..d times ten to `sci`
    if (!scaled_significant_digits(std::fabs(value), d, buf.data(), sci) &&
        !exact_significant_digits(std::fabs(value), d, buf.data(), sci)) {
      put_stars(field, w);
      return;
    }
    exponent = sci + 1;
    mantissa = buf.data();
  }

  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) {
    put_stars(field, w);
    return;
  }
  // Mantissa part: [-][0].digits in the w-4 columns before the exponent part.
  const auto dd = static_cast<std::size_t>(d);
  std::size_t length = (negative ? 1 : 0) + 1 + dd;
  if (length + 4 > width) {
    put_stars(field, w);
    return;
  }
  const bool lead_zero = length + 5 <= width;
  if (lead_zero) ++length;
  const std::size_t blanks = width - 4 - length;
  std::memset(field, ' ', blanks);
  char* p = field + blanks;
  if (negative) *p++ = '-';
  if (lead_zero) *p++ = '0';
  *p++ = '.';
  for (std::size_t i = 0; i < dd; ++i) *p++ = mantissa[i];
  if (magnitude <= 99) {
    *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
  } else {
    *p++ = exponent < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + magnitude / 100);
  }
  *p++ = static_cast<char>('0' + magnitude / 10 % 10);
  *p = static_cast<char>('0' + magnitude % 10);
}

namespace {

// Makes room for a field of w columns at the end of out.
char* field_at_end(std::string& out, int w) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w));
  return out.data() + at;
}

}  // namespace

void append_i(std::string& out, long long value, int w) {
  if (w > 0) put_i(field_at_end(out, w), value, w);
}

void append_f(std::string& out, double value, int w, int d) {
  if (w > 0) put_f(field_at_end(out, w), value, w, d);
}

void append_e(std::string& out, double value, int w, int d) {
  if (w > 0) put_e(field_at_end(out, w), value, w, d);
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

void put_a(char* field, std::string_view text, int w) {
  if (w <= 0) return;
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) {
    std::copy_n(text.begin(), width, field);
    return;
  }
  std::memset(field, ' ', width - text.size());
  std::copy(text.begin(), text.end(), field + (width - text.size()));
}

std::string edit_a(std::string_view text, int w) {
  if (w <= 0) return std::string();
  std::string out(static_cast<std::size_t>(w), ' ');
  put_a(out.data(), text, w);
  return out;
}

}  // namespace kormal
