// Support coefficients against speed: reading the tables, interpolating in
// them, and the model at a speed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "model/speed_coefficients.h"
#include "tests/support/jeffcott.h"

namespace kormal::testing {
namespace {

using ::testing::HasSubstr;

// Eight names, one for each value of a bearing's record in order, so a record for two bearings
// holds 16 values after its speed.
const CoefficientNames kNames{"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};

std::string headers() {
  std::string text;
  for (int i = 1; i <= 9; ++i) text += "title line " + std::to_string(i) + " 1000 2000\n";
  return text;
}

// The file name given here is the one that error messages and tables_not_covering report; items is
// the number of bearings in each record.
CoefficientTable table_from(const std::string& text, int items) {
  InputFile file = InputFile::from_text("dan/a.gabv", headers() + text);
  return read_coefficient_table(file, items, kNames);
}

// Two bearings, two speeds; the second record runs over two lines and has a comment.
const char* const kTwoBearings =
    "2\n"
    "1000  -1e8 0 0 -1e8 -1e3 0 0 -1e3   -2e8 0 0 -2e8 -2e3 0 0 -2e3\n"
    "3000  -3e8 1e7 -1e7 -3e8 -3e3 0 0 -3e3\n"
    "      -6e8 0 0 -6e8 -6e3 0 0 -6e3  last value, then a comment\n";

TEST(SpeedCoefficients, InterpolatesLinearlyAndHoldsTheEndValuesOutside) {
  // The second record runs over two lines, and the text after its sixteenth value is not read as
  // data.
  const CoefficientTable t = table_from(kTwoBearings, 2);
  ASSERT_EQ(t.rpm, (std::vector<double>{1000, 3000}));
  // Halfway: the mean of the two records.
  const std::vector<double> mid = coefficients_at(t, 2000);
  // At 2000 rpm, halfway from 1000 to 3000: mid[0] = (-1e8 - 3e8) / 2 = -2e8, mid[1] = (0 + 1e7) /
  // 2 = 0.5e7, mid[8] = (-2e8 - 6e8) / 2 = -4e8.
  ASSERT_EQ(mid.size(), 16u);
  EXPECT_DOUBLE_EQ(mid[0], -2e8);
  EXPECT_DOUBLE_EQ(mid[1], 0.5e7);
  EXPECT_DOUBLE_EQ(mid[8], -4e8);
  EXPECT_DOUBLE_EQ(mid[15], -4e3);
  // A quarter of the way.
  EXPECT_DOUBLE_EQ(coefficients_at(t, 1500)[0], -1.5e8);
  // At the speeds of the table and outside it, the records themselves.
  EXPECT_EQ(coefficients_at(t, 1000)[8], -2e8);
  EXPECT_EQ(coefficients_at(t, 3000)[8], -6e8);
  // Outside the table the end records hold, with no extrapolation: 10 rpm gives the 1000 rpm
  // record, 9000 rpm the 3000 rpm record.
  EXPECT_EQ(coefficients_at(t, 10)[0], -1e8);
  EXPECT_EQ(coefficients_at(t, 9000)[0], -3e8);
  // The table covers only speeds from its first to its last; 3000.5 lies past the last.
  EXPECT_TRUE(table_covers(t, 1000));
  EXPECT_FALSE(table_covers(t, 3000.5));
}

struct BadTable {
  const char* name;
  const char* text;
  const char* message;  // expected part of the message
};

class SpeedCoefficientsRefused : public ::testing::TestWithParam<BadTable> {};

// Each bad table must throw InputError whose message contains the expected part; a table that is
// accepted fails the test.
TEST_P(SpeedCoefficientsRefused, NamesFileAndLine) {
  try {
    table_from(GetParam().text, 1);
    FAIL() << "accepted";
  } catch (const InputError& e) {
    EXPECT_THAT(e.what(), HasSubstr(GetParam().message));
  }
}

// "8*1" stands for eight values of 1; the speeds must be finite and strictly rising, the count of
// speeds above zero, and every value a number.
INSTANTIATE_TEST_SUITE_P(
    Tables, SpeedCoefficientsRefused,
    ::testing::Values(
        BadTable{"Descending", "2\n3000 8*1\n2000 8*1\n", "plik dan/a.gabv, wiersz 12: rpm(2)=2000"},
        BadTable{"Repeated", "2\n3000 8*1\n3000 8*1\n", "wiersz 12: rpm(2)=3000, oczekiwano predkosci skonczonej i wiekszej niz 3000"},
        BadTable{"NaNSpeed", "1\nNaN 8*1\n",
                 "wiersz 11: oczekiwano skonczonej liczby rzeczywistej (rpm 1), jest \"NaN\""},
        BadTable{"NoSpeeds", "0\n", "wiersz 10: liczba predkosci 0 poza zakresem"},
        BadTable{"EndsEarly", "2\n1000 8*1\n2000 1 2 3\n", "koniec pliku"},
        BadTable{"Text", "1\n1000 1 2 x 4 5 6 7 8\n", "wiersz 11"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeedCoefficients, ModelAtSpeedReplacesOnlyWhatATableGives) {
  const RotorModel base = Jeffcott::model(3000.0);
  SpeedTables tables;
  tables.films = table_from("2\n0 -1e8 0 0 -1e8 4*0 -1e8 0 0 -1e8 4*0\n4000 -3e8 0 0 -3e8 4*0 -3e8 0 0 -3e8 4*0\n", 2);
  // At 2000 rpm, halfway from 0 to 4000, kxx = -1e8 + 0.5 * (-3e8 + 1e8) = -2e8; only the film
  // coefficients come from the table.
  const RotorModel m = model_at_speed(base, tables, 2000.0);
  EXPECT_EQ(m.rpm, 2000.0);
  EXPECT_DOUBLE_EQ(m.kxx(1), -2e8);
  EXPECT_DOUBLE_EQ(m.kyy(2), -2e8);
  EXPECT_EQ(m.fkxx(1), base.fkxx(1));  // no foundation table
  const RotorModel same = model_at_speed(base, SpeedTables{}, 2000.0);
  EXPECT_EQ(same.kxx(1), base.kxx(1));
  // The film table spans 0 to 4000 rpm, so only a range ending past 4000 names its file.
  EXPECT_EQ(tables_not_covering(tables, 0, 4000).size(), 0u);
  EXPECT_EQ(tables_not_covering(tables, 0, 4500), std::vector<std::string>{"dan/a.gabv"});
}

}  // namespace
}  // namespace kormal::testing
