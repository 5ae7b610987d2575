// The example case end to end, checked by means that do not come from the
// program's own output: the layouts' line lengths, the ellipse axes against
// the singular values of the printed coefficients, the orbit files against
// their node blocks, the amplitude rows against the axes they sample.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "tests/support/scratch_case.h"

namespace kormal::testing {
namespace {

double number_after(const std::string& line, const std::string& label) {
  const auto at = line.find(label);
  EXPECT_NE(at, std::string::npos) << label << " in " << line;
  return std::strtod(line.c_str() + at + label.size(), nullptr);
}

struct Block {
  bool fixed = false;
  double ael = 0, bel = 0, a = 0, b = 0, c = 0, d = 0;
};

// Semi-major axis of x = a sin t + b cos t, y = c sin t + d cos t: the largest
// singular value of [[a, b], [c, d]].
double semi_major(double a, double b, double c, double d) {
  const double s = a * a + b * b + c * c + d * d;
  const double det = a * d - b * c;
  return std::sqrt((s + std::sqrt(std::max(0.0, s * s - 4 * det * det))) / 2);
}

class ExampleCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new ScratchCase("example");
    run_->copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
    status_ = run_->run();
    results_ = new std::map<std::string, std::string>(run_->results());
  }
  static void TearDownTestSuite() {
    delete results_;
    delete run_;
  }
  static const std::string& result(const std::string& name) {
    EXPECT_TRUE(results_->count(name)) << name;
    static const std::string empty;
    return results_->count(name) ? results_->at(name) : empty;
  }

  // Node blocks of the report by node number.
  static std::map<int, Block> blocks() {
    std::map<int, Block> found;
    const auto lines = split_lines(result("rotor001.tra"));
    for (std::size_t i = 9; i < lines.size(); ++i) {
      if (lines[i].find("NUMER WEZLA =") == std::string::npos) continue;
      const int node = static_cast<int>(number_after(lines[i], "NUMER WEZLA ="));
      Block b;
      if (lines[i + 1].find("WEZEL UNIERUCHOMIONY") != std::string::npos) {
        b.fixed = true;
      } else {
        b.ael = number_after(lines[i + 1], "AEL=");
        b.bel = number_after(lines[i + 1], "BEL=");
        b.a = number_after(lines[i + 4], "A=");
        b.b = number_after(lines[i + 4], "B=");
        b.c = number_after(lines[i + 4], "C=");
        b.d = number_after(lines[i + 4], "D=");
      }
      found[node] = b;
    }
    return found;
  }

  static std::map<int, double> amplitude_rows(bool bearings) {
    std::map<int, double> rows;
    bool in_bearings = false;
    for (const auto& line : split_lines(result("rotor001.amp"))) {
      if (line.find("Nr podp.") != std::string::npos) in_bearings = true;
      if (line.size() != 39) continue;
      if (in_bearings == bearings) rows[std::atoi(line.substr(12, 4).c_str())] = std::strtod(line.c_str() + 24, nullptr);
    }
    return rows;
  }

  static ScratchCase* run_;
  static int status_;
  static std::map<std::string, std::string>* results_;
};

ScratchCase* ExampleCase::run_ = nullptr;
int ExampleCase::status_ = -1;
std::map<std::string, std::string>* ExampleCase::results_ = nullptr;

const std::string kBanner =
    "\n\n\n\n************        PROGRAM  KORMAL-W         ************\n\n";
const std::string kCompletion = " ***********  OBLICZENIA ZAKONCZONO POPRAWNIE ************  \n";

TEST_F(ExampleCase, CompletesWithBannerAndCompletionLine) {
  EXPECT_EQ(status_, 0) << run_->errors();
  EXPECT_EQ(run_->console(), kBanner + kCompletion);
  EXPECT_EQ(result("rotor001.sld"), kBanner + kCompletion);
  EXPECT_EQ(results_->size(), 10u);  // .tra .sld .amp, 2 bearing files, 5 node files
}

TEST_F(ExampleCase, ReportLinesHaveTheirLayoutLengths) {
  const auto lines = split_lines(result("rotor001.tra"));
  ASSERT_GT(lines.size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[8], "     BELKA TIMOSHENKI   ");
  std::size_t i = 9;
  int expected_node = 1;
  while (i < lines.size()) {
    ASSERT_EQ(lines[i], "") << i;
    const bool fixed = lines[i + 2] == "     WEZEL UNIERUCHOMIONY";
    const std::vector<std::size_t> lengths =
        fixed ? std::vector<std::size_t>{64, 25} : std::vector<std::size_t>{73, 72, 71, 56, 62, 24};
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      EXPECT_EQ(lines[i + 1 + k].size(), lengths[k]) << "line " << i + 2 + k;
    }
    EXPECT_EQ(static_cast<int>(number_after(lines[i + 1], "NUMER WEZLA =")), expected_node);
    ++expected_node;
    i += 1 + lengths.size();
  }
  EXPECT_EQ(expected_node - 1, 22);  // every node of the model, in order
}

TEST_F(ExampleCase, EllipseAxesAreTheSingularValuesOfTheCoefficients) {
  int moving = 0;
  for (const auto& [node, b] : blocks()) {
    if (b.fixed) continue;
    ++moving;
    // A..D and AEL carry 4 significant digits.
    EXPECT_NEAR(b.ael, semi_major(b.a, b.b, b.c, b.d), 1e-3 * b.ael) << "node " << node;
  }
  EXPECT_EQ(moving, 22 - 3);  // all but the three ground nodes
}

TEST_F(ExampleCase, NodeOrbitFilesStartAtTheirBlocksPoint) {
  const auto all = blocks();
  for (int node : {1, 8, 12, 15, 22}) {
    const auto lines = split_lines(result("rotor001." + std::to_string(node)));
    ASSERT_EQ(lines.size(), 145u) << node;
    for (const auto& line : lines) EXPECT_EQ(line.size(), 48u) << node;
    // At tau = 0 the node is at (B, D).
    const Block& b = all.at(node);
    const double x = std::strtod(lines[0].c_str() + 12, nullptr);
    const double y = std::strtod(lines[0].c_str() + 24, nullptr);
    EXPECT_NEAR(x, b.b, 1e-3 * std::fabs(b.b)) << node;
    EXPECT_NEAR(y, b.d, 1e-3 * std::fabs(b.d)) << node;
  }
}

// Half the largest chord of 145 samples of an ellipse lies within
// 1 - cos(1.25 degrees) = 2.4e-4 of its semi-major axis; AEL is printed with
// 4 digits: 5e-4 covers both.
TEST_F(ExampleCase, AmplitudeRowsSampleTheSemiMajorAxes) {
  const auto all = blocks();
  const auto rows = amplitude_rows(false);
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& [node, amplitude] : rows) {
    EXPECT_NEAR(amplitude, all.at(node).ael, 5e-4 * all.at(node).ael) << "node " << node;
  }
  // Bearing rows: the journal's orbit relative to its housing (3/4 and 18/19).
  const auto bearing_rows = amplitude_rows(true);
  ASSERT_EQ(bearing_rows.size(), 2u);
  const std::pair<int, int> bearings[2] = {{3, 4}, {18, 19}};
  for (int k = 1; k <= 2; ++k) {
    const Block& j = all.at(bearings[k - 1].first);
    const Block& h = all.at(bearings[k - 1].second);
    const double expected = semi_major(j.a - h.a, j.b - h.b, j.c - h.c, j.d - h.d);
    EXPECT_NEAR(bearing_rows.at(k), expected, 5e-3 * expected) << "bearing " << k;
  }
}

}  // namespace
}  // namespace kormal::testing
