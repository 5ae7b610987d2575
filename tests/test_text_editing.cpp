// Editing of single values into fields: Iw, Fw.d, Ew.d, Aw.

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "textio/text_editing.h"

namespace kormal {
namespace {

// Random values compared with the reference: a few million in the optimised
// build, fewer under the sanitizers.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int kRandomValues = 200000;
#else
constexpr int kRandomValues = 3000000;
#endif

struct RealCase {
  double value;
  int w;
  int d;
  const char* expected;
};

TEST(EditF, FieldsOfTheReport) {
  const RealCase cases[] = {
      {2.694, 7, 2, "   2.69"},
      {-17.5495, 7, 2, " -17.55"},
      {-0.5, 7, 2, "  -0.50"},
      {360.0, 7, 2, " 360.00"},
      {-0.001, 7, 2, "   0.00"},   // rounds to zero: no minus sign
      {-0.0, 7, 2, "   0.00"},
      {10000.0, 7, 2, "*******"},   // 10000.00 needs 8 columns
      {-999.99, 7, 2, "-999.99"},   // just fits
      {9999.99, 7, 2, "9999.99"},
      {90.0, 7, 2, "  90.00"},
      {-90.0, 7, 2, " -90.00"},
      // 0.005 is stored as 0.005000000000000000104..., so it rounds away from zero.
      {-0.005, 7, 2, "  -0.01"},
      {0.125, 5, 2, " 0.12"},      // an exact decimal tie goes to the even digit
      {0.5, 4, 2, "0.50"},
      {0.5, 3, 2, ".50"},           // no column to spare for the 0
      {-0.5, 4, 2, "-.50"},
      {-0.5, 3, 2, "***"},
      {3.0, 5, 0, "   3."},
      {0.994, 4, 2, "0.99"},
      {0.996, 4, 2, "1.00"},        // rounding carries into the integer part
      {99.996, 5, 2, "*****"},      // 100.00 no longer fits
      {1.0e300, 7, 2, "*******"},
      {-1.0e300, 20, 2, "********************"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_f(c.value, c.w, c.d), c.expected) << c.value << " F" << c.w << "." << c.d;
  }
}

TEST(EditE, FieldsOfTheReportAndOrbitFiles) {
  const RealCase cases[] = {
      {2.0016635e-5, 10, 4, "0.2002E-04"},
      {-4.1614684e-6, 10, 4, "-.4161E-05"},  // sign, point and 4 digits fill 6 columns
      {0.0, 10, 4, "0.0000E+00"},
      {-0.0, 10, 4, "0.0000E+00"},
      {1.0e-120, 10, 4, "0.1000-119"},       // three-digit exponent without the letter
      {-1.0e-120, 11, 4, "-0.1000-119"},
      {1.0e120, 10, 4, "0.1000+121"},
      {1.0e-100, 10, 4, "0.1000E-99"},
      {1.0e99, 10, 4, "0.1000+100"},
      {0.99996, 10, 4, "0.1000E+01"},        // the mantissa rounding carries
      {0.99994, 10, 4, "0.9999E+00"},
      {1.0, 10, 4, "0.1000E+01"},
      {-123456.0, 10, 4, "-.1235E+06"},
      {1.2345e-5, 11, 5, "0.12345E-04"},
      {-1.2345e-5, 11, 5, "-.12345E-04"},
      {0.0, 11, 5, "0.00000E+00"},
      {2.5, 11, 5, "0.25000E+01"},
      {360.0, 11, 5, "0.36000E+03"},
      {2.00162043e-5, 15, 9, "0.200162043E-04"},
      {0.0, 15, 9, "0.000000000E+00"},
      {1.0, 9, 4, ".1000E+01"},
      {-1.0, 9, 4, "*********"},
      {1.0, 8, 4, "********"},
      {0.0, 9, 4, ".0000E+00"},
      {7.0, 8, 1, " 0.7E+01"},
      {1.0e-320, 10, 4, "0.1000-319"},     // subnormal: 9.99988...E-321
      {std::numeric_limits<double>::max(), 10, 4, "0.1798+309"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_e(c.value, c.w, c.d), c.expected) << c.value << " E" << c.w << "." << c.d;
  }
}

// The Ew.d field built directly from std::to_chars's correctly rounded
// scientific form, in a field wide enough for a sign, the 0 and a three-digit
// exponent: the reference the editing must reproduce byte for byte.
std::string to_chars_e_field(double value, int d) {
  const int w = d + 7;
  std::string mantissa = value < 0.0 ? "-0." : "0.";
  int exponent = 0;
  if (value == 0.0) {
    mantissa.append(static_cast<std::size_t>(d), '0');
  } else {
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                                   std::chars_format::scientific, d - 1);
    const std::string text(buf.data(), res.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
      if (text[i] != '.') mantissa.push_back(text[i]);
    }
    exponent = std::stoi(text.substr(e + 1)) + 1;
  }
  const int magnitude = std::abs(exponent);
  std::string field = mantissa;
  if (magnitude <= 99) field.push_back('E');
  field.push_back(exponent < 0 ? '-' : '+');
  if (magnitude > 99) field.push_back(static_cast<char>('0' + magnitude / 100));
  field.push_back(static_cast<char>('0' + magnitude / 10 % 10));
  field.push_back(static_cast<char>('0' + magnitude % 10));
  field.insert(0, static_cast<std::size_t>(w) - field.size(), ' ');
  return field;
}

// Values at the edges of the decimal rounding, for each number of digits.
std::vector<double> hard_values(int d) {
  std::vector<double> values = {
      0.125, 0.375, 2.5, 3.5, 0.0625, 12.5, 1.35, 9.9995, 0.99995, 9.99949999, 99999.5, 9999.5,
      std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min() * (1.0 - 0x1p-52),
      2.0016635e-5, 4.1614684e-6, 0x1p-60, 0x1p60, 0x1p-75, 0x1p75};
  // Powers of ten across the range where one scaling is exact, and beyond it.
  for (int p = -40; p <= 40; ++p) values.push_back(std::pow(10.0, p));
  // Exact decimal ties in the last of d digits: N + 1/2 and (10 N + 5) 10^p for
  // an N of d digits, even and odd, up to 10^d - 1 (which rounds into the next
  // exponent).
  const double lowest = std::pow(10.0, d - 1);
  for (const double n : {lowest, lowest + 1.0, lowest * 5.0 + 2.0, lowest * 10.0 - 2.0, lowest * 10.0 - 1.0}) {
    if (n + 0.5 < 0x1p52) values.push_back(n + 0.5);
    for (const double p : {1.0, 10.0, 1000.0}) {
      if ((10.0 * n + 5.0) * p < 0x1p53) values.push_back((10.0 * n + 5.0) * p);
    }
  }
  // The neighbours of each value on both sides, and their negatives.
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    const double above = std::nextafter(values[i], std::numeric_limits<double>::infinity());
    if (std::isfinite(above)) values.push_back(above);
  }
  const std::size_t with_neighbours = values.size();
  for (std::size_t i = 0; i < with_neighbours; ++i) values.push_back(-values[i]);
  return values;
}

TEST(EditE, SameDigitsAsToCharsAtRoundingEdges) {
  for (int d = 1; d <= 17; ++d) {
    for (const double v : hard_values(d)) {
      ASSERT_EQ(edit_e(v, d + 7, d), to_chars_e_field(v, d)) << std::hexfloat << v << " E" << d + 7 << "." << d;
    }
  }
}

TEST(EditE, ExactTiesGoToTheEvenDigit) {
  const RealCase cases[] = {
      {2.5, 7, 1, "0.2E+01"},
      {3.5, 7, 1, "0.4E+01"},
      {0.125, 8, 2, "0.12E+00"},
      {0.375, 8, 2, "0.38E+00"},
      {12.5, 8, 2, "0.12E+02"},
      {13.5, 8, 2, "0.14E+02"},
      {1234.5, 10, 4, "0.1234E+04"},
      {12345.0, 10, 4, "0.1234E+05"},
      {12355.0, 10, 4, "0.1236E+05"},
      {9999.5, 10, 4, "0.1000E+05"},   // the even neighbour is 10000: one more exponent
      {1.03125, 11, 5, "0.10312E+01"},
      {123456788.5, 15, 9, "0.123456788E+09"},
      {123456789.5, 15, 9, "0.123456790E+09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(edit_e(c.value, c.w, c.d), c.expected) << c.value << " E" << c.w << "." << c.d;
  }
}

TEST(EditE, SameDigitsAsToCharsForRandomValues) {
  std::mt19937_64 random(20261215);
  std::uniform_int_distribution<int> digits(1, 17);
  // Half the values over every finite bit pattern, half with binary exponents
  // within 2^-100 .. 2^100, where the scaling by a power of ten applies.
  std::uniform_int_distribution<std::uint64_t> exponent(1023 - 100, 1023 + 100);
  for (int i = 0; i < kRandomValues; ++i) {
    std::uint64_t bits = random();
    if (i % 2 == 1) bits = (bits & 0x800fffffffffffffULL) | (exponent(random) << 52);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const int d = digits(random);
    ASSERT_EQ(edit_e(v, d + 7, d), to_chars_e_field(v, d)) << std::hexfloat << v << " E" << d + 7 << "." << d;
  }
}

// The Fw.d field of a value whose fixed form fits w = 45 columns, built from
// std::to_chars's correctly rounded fixed form: no sign on a value that rounds
// to zero, the point written even without decimals.
std::string to_chars_f_field(double value, int d) {
  std::array<char, 64> buf{};
  const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, d);
  std::string text(buf.data(), res.ptr);
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  if (d == 0) text.push_back('.');
  text.insert(0, 45 - text.size(), ' ');
  return text;
}

TEST(EditF, SameDigitsAsToCharsAtRoundingEdgesAndForRandomValues) {
  std::vector<double> values = {0.125, 0.375, 2.5, 0.005, 0.015, 0.025, 99.995, 0.0625, 1e-320,
                                0x1p52 / 100.0, 0x1p52, 1e15 + 0.5, 4503599627370495.5, 1.0 / 3.0};
  for (int p = -30; p <= 19; ++p) values.push_back(std::pow(10.0, p));
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], 1e300));
  }
  for (std::size_t i = 0; i < 3 * count; ++i) values.push_back(-values[i]);
  for (int d = 0; d <= 17; ++d) {
    for (const double v : values) {
      ASSERT_EQ(edit_f(v, 45, d), to_chars_f_field(v, d)) << std::hexfloat << v << " F45." << d;
    }
  }
  // Magnitudes 2^-100 .. 2^66, every number of decimals up to 17.
  std::mt19937_64 random(15);
  std::uniform_int_distribution<std::uint64_t> exponent(1023 - 100, 1023 + 65);
  std::uniform_int_distribution<int> decimals(0, 17);
  for (int i = 0; i < kRandomValues; ++i) {
    const std::uint64_t bits = (random() & 0x800fffffffffffffULL) | (exponent(random) << 52);
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    const int d = decimals(random);
    ASSERT_EQ(edit_f(v, 45, d), to_chars_f_field(v, d)) << std::hexfloat << v << " F45." << d;
  }
}

TEST(EditRealFields, InfinityAndNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(edit_e(inf, 10, 4), "  Infinity");
  EXPECT_EQ(edit_e(-inf, 10, 4), " -Infinity");
  EXPECT_EQ(edit_e(-inf, 9, 4), "-Infinity");
  EXPECT_EQ(edit_e(-inf, 8, 4), "    -Inf");
  EXPECT_EQ(edit_e(nan, 10, 4), "       NaN");
  EXPECT_EQ(edit_f(inf, 8, 2), "Infinity");
  EXPECT_EQ(edit_f(inf, 7, 2), "    Inf");
  EXPECT_EQ(edit_f(-inf, 4, 2), "-Inf");
  EXPECT_EQ(edit_f(-inf, 3, 1), "***");
  EXPECT_EQ(edit_f(nan, 3, 1), "NaN");
  EXPECT_EQ(edit_f(nan, 2, 1), "**");
  EXPECT_EQ(edit_f(-nan, 7, 2), "    NaN");
}

TEST(EditI, RightAlignedOrAsterisks) {
  EXPECT_EQ(edit_i(7, 3), "  7");
  EXPECT_EQ(edit_i(1000, 3), "***");
  EXPECT_EQ(edit_i(-12, 3), "-12");
  EXPECT_EQ(edit_i(-123, 3), "***");
  EXPECT_EQ(edit_i(0, 1), "0");
  EXPECT_EQ(edit_i(9999, 4), "9999");
  EXPECT_EQ(edit_i(10000, 4), "****");
  EXPECT_EQ(edit_i(std::numeric_limits<long long>::min(), 20), "-9223372036854775808");
}

TEST(EditA, RightAlignedOrCut) {
  EXPECT_EQ(edit_a("ab", 4), "  ab");
  EXPECT_EQ(edit_a("abcdef", 4), "abcd");
  EXPECT_EQ(edit_a("abcd", 4), "abcd");
  EXPECT_EQ(edit_a("", 2), "  ");
}

// Editing in place fills exactly the field's w columns, whatever the value
// shows (digits, asterisks, a non-finite word), and nothing at all for w <= 0.
TEST(PutEditing, FillsExactlyTheFieldsColumns) {
  struct Case {
    char kind;  // 'I', 'F', 'E' or 'A'
    double value;
    int w;
    int d;
    const char* expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {'I', 7, 3, 0, "  7"},
      {'I', 1000, 3, 0, "***"},
      {'F', -0.5, 7, 2, "  -0.50"},
      {'F', 99.996, 5, 2, "*****"},
      {'F', -inf, 8, 2, "    -Inf"},
      {'E', -4.1614684e-6, 10, 4, "-.4161E-05"},
      {'E', 0.99996, 10, 4, "0.1000E+01"},
      {'E', 1.0e-120, 10, 4, "0.1000-119"},
      {'E', std::nan(""), 10, 4, "       NaN"},
      {'E', 1.0, 5, 4, "*****"},
      {'A', 0, 4, 0, "  ab"},
      {'A', 0, 1, 0, "a"},
      {'I', 7, 0, 0, ""},
      {'F', 1.0, -3, 1, ""},
      {'E', 1.0, 0, 4, ""},
      {'A', 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << c.w << "." << c.d << " of " << c.value);
    std::string buffer(40, '#');
    char* field = buffer.data() + 8;
    switch (c.kind) {
      case 'I':
        put_i(field, static_cast<long long>(c.value), c.w);
        break;
      case 'F':
        put_f(field, c.value, c.w, c.d);
        break;
      case 'E':
        put_e(field, c.value, c.w, c.d);
        break;
      default:
        put_a(field, "ab", c.w);
    }
    const std::string expected = std::string(8, '#') + c.expected;
    EXPECT_EQ(buffer, expected + std::string(40 - expected.size(), '#'));
  }
}

TEST(AppendEditing, AppendsToWhatIsThere) {
  std::string out = "x=";
  append_i(out, 42, 4);
  append_f(out, -1.25, 6, 3);
  append_e(out, 1.0, 12, 5);
  EXPECT_EQ(out, "x=  42-1.250 0.10000E+01");
}

}  // namespace
}  // namespace kormal
