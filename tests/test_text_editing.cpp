// Editing of single values into fields: Iw, Fw.d, Ew.d, Aw.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "textio/text_editing.h"

namespace kormal {
namespace {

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

TEST(AppendEditing, AppendsToWhatIsThere) {
  std::string out = "x=";
  append_i(out, 42, 4);
  append_f(out, -1.25, 6, 3);
  append_e(out, 1.0, 12, 5);
  EXPECT_EQ(out, "x=  42-1.250 0.10000E+01");
}

}  // namespace
}  // namespace kormal
