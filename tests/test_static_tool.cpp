// kormalw-static run as a user runs it: its exit statuses, the headers and
// rows of its two tables against the closed forms of the shafts it is given,
// the console lines, and what a failed run leaves.

#include <gtest/gtest.h>

#ifdef KORMAL_STATIC_BUILT

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/beam_on_supports.h"
#include "tests/support/scratch_case.h"
#include "model/case_writer.h"

namespace kormal::programs {
namespace {

namespace fs = std::filesystem;
using kormal::testing::BeamOnSupports;
using kormal::testing::read_file;
using kormal::testing::ScratchCase;
using kormal::testing::split_lines;

constexpr double kPi = 3.14159265358979323846;
constexpr double kG = 9.80665;
const std::string kName = "beam0001";

// Two equal spans of 1 m on three bearings whose films and foundations
// deflect about as much as the shaft bends.
BeamOnSupports two_spans() {
  BeamOnSupports b;
  b.nelem = 20;
  b.length = 2.0;
  b.journals = {1, 11, 21};
  b.film = 1.0e7;
  b.foundation = 2.0e7;
  return b;
}

int run(ScratchCase& scratch, const RotorModel& model, const std::string& arguments) {
  write_case(scratch.root().string(), kName, model, "a shaft for kormalw-static");
  return scratch.run(KORMAL_STATIC_EXE, arguments);
}

std::vector<double> column(const std::string& csv, std::size_t index) {
  std::vector<double> out;
  const std::vector<std::string> lines = split_lines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::size_t start = 0;
    for (std::size_t f = 0; f < index; ++f) start = lines[i].find(',', start) + 1;
    out.push_back(std::strtod(lines[i].c_str() + start, nullptr));
  }
  return out;
}

// The exit status and a text the console or the error stream must hold, for
// every kind of ending.
TEST(StaticTool, ExitStatuses) {
  struct Case {
    const char* label;
    std::string arguments;
    void (*change)(RotorModel&);
    int status;
    const char* says;  // in stdout or stderr
  };
  const Case cases[] = {
      {"help", "--help", nullptr, 0, "usage: kormalw-static"},
      {"version", "--version", nullptr, 0, "kormalw-static "},
      {"unknown option", "--gravity 9.81", nullptr, 2, "unexpected argument '--gravity'"},
      {"unknown model", "--model fancy", nullptr, 2, "--model: expected legacy or textbook"},
      {"stray argument", "now", nullptr, 2, "unexpected argument 'now'"},
      {"flexible supports", "", nullptr, 0, "total weight"},
      {"rigid supports, textbook model", "--rigid-supports --model textbook", nullptr, 0,
       "textbook element model, rigid supports"},
      {"a film of negative stiffness", "", [](RotorModel& m) { m.kyy(2) = 5.0e8; }, 2,
       "bearing 2: the oil film's kyy = 5e+08 is a negative spring"},
      {"a shaft broken by an element without stiffness", "--rigid-supports",
       [](RotorModel& m) {
         m.dzb(5) = 0.0;
         m.dzb(6) = 0.0;
       },
       3, "not held"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchCase scratch("static-status");
    RotorModel m = two_spans().model();
    if (c.change) c.change(m);
    EXPECT_EQ(run(scratch, m, c.arguments), c.status) << scratch.errors();
    EXPECT_NE((scratch.console() + scratch.errors()).find(c.says), std::string::npos)
        << scratch.console() << scratch.errors();
    const bool written = fs::exists(scratch.root() / "wyn" / (kName + ".static.csv"));
    EXPECT_EQ(written, c.status == 0 && c.arguments.rfind("--help", 0) != 0 && c.arguments.rfind("--version", 0) != 0);
  }
}

// Two equal spans L on three supports of stiffness k each (film and
// foundation in series). Compatibility of the middle support's deflection
// with that of the simply supported span 2L under w and the middle load R:
//   R/k - (wL - R/2)/k = 5w(2L)^4/384EI - R(2L)^3/48EI,
// so R = (5wL^4/24EI + wL/k) / (3/2k + L^3/6EI) and each end carries wL - R/2;
// with rigid supports (k infinite) 10wL/8 and 3wL/8. The tables have their
// headers and one row per node or bearing.
TEST(StaticTool, TablesOfTheContinuousShaft) {
  const BeamOnSupports b = two_spans();
  const double w = b.ro * kG * kPi * b.diameter * b.diameter / 4.0, wl = w * 1.0;
  const double ei = b.emod * kPi * std::pow(b.diameter, 4) / 64.0;
  const double k = b.film * b.foundation / (b.film + b.foundation);
  for (const bool rigid : {false, true}) {
    SCOPED_TRACE(rigid ? "rigid" : "flexible");
    const double middle = rigid ? 10.0 * wl / 8.0 : (5.0 * wl / (24.0 * ei) + wl / k) / (1.5 / k + 1.0 / (6.0 * ei));
    const double expected[] = {wl - middle / 2.0, middle, wl - middle / 2.0};
    ScratchCase scratch("static-tables");
    ASSERT_EQ(run(scratch, b.model(), rigid ? "--rigid-supports" : ""), 0) << scratch.errors();
    const std::string loads = read_file(scratch.root() / "wyn" / (kName + ".loads.csv"));
    const std::string line = read_file(scratch.root() / "wyn" / (kName + ".static.csv"));
    ASSERT_EQ(split_lines(loads).front(), "bearing,node,load_n");
    ASSERT_EQ(split_lines(line).front(), "node,axial_position_m,deflection_m,slope_rad,shear_n,moment_n_m");
    const std::vector<double> bearing = column(loads, 0), node = column(loads, 1), load = column(loads, 2);
    ASSERT_EQ(load.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(bearing[i], static_cast<double>(i + 1));
      EXPECT_EQ(node[i], static_cast<double>(b.journals[i]));
      EXPECT_NEAR(load[i], expected[i], 1e-9 * wl);
    }
    const std::vector<double> z = column(line, 1);
    ASSERT_EQ(z.size(), 21u);
    EXPECT_DOUBLE_EQ(z.back(), 2.0);
    const std::string svg = read_file(scratch.root() / "wyn" / (kName + ".static.svg"));
    for (const char* caption : {"axial position [m]", "deflection [µm]", "bending moment [N·m]", ">B3<"}) {
      EXPECT_NE(svg.find(caption), std::string::npos) << caption;
    }
  }
}

// An overhung disk pulls the far bearing down: the console says so on that
// bearing's line, and the total weight equals the sum of the loads printed.
TEST(StaticTool, NegativeLoadIsReported) {
  BeamOnSupports b;
  b.nelem = 9;
  b.length = 0.9;
  b.mass_diameter = 0.0;
  b.journals = {1, 7};
  b.disks = {{10, 0.5, 0.0, 0.05}};
  ScratchCase scratch("static-overhung");
  ASSERT_EQ(run(scratch, b.model(), "--rigid-supports"), 0) << scratch.errors();
  const double weight = kPi * 7850.0 * 0.25 * 0.05 / 4.0 * kG;
  const std::vector<std::string> lines = split_lines(scratch.console());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines[1].find("bearing 1, journal node 1: load -"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("negative: the shaft pulls this bearing down"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].find("negative"), std::string::npos) << lines[2];
  const std::vector<double> load = column(read_file(scratch.root() / "wyn" / (kName + ".loads.csv")), 2);
  ASSERT_EQ(load.size(), 2u);
  EXPECT_NEAR(load[0], -weight / 2.0, 1e-9 * weight);
  EXPECT_NEAR(load[1], 1.5 * weight, 1e-9 * weight);
  EXPECT_NE(lines[3].find("total weight"), std::string::npos) << lines[3];
}

// The position (x, y) of the label TEXT in a picture, or (-1, -1).
std::pair<double, double> label_at(const std::string& svg, const std::string& text) {
  const std::size_t end = svg.find(">" + text + "</text>");
  if (end == std::string::npos) return {-1.0, -1.0};
  const std::size_t start = svg.rfind("<text", end);
  const std::size_t x = svg.find(" x=\"", start), y = svg.find(" y=\"", start);
  return {std::strtod(svg.c_str() + x + 4, nullptr), std::strtod(svg.c_str() + y + 4, nullptr)};
}

// A disk on a journal: the labels of the bearing and of the disk stand at the
// same axial position, one row above the other, and the disk's weight goes
// straight into that bearing (rigid supports: the other loads do not change).
TEST(StaticTool, LabelsOfADiskOnAJournalDoNotOverlap) {
  BeamOnSupports b = two_spans();
  b.disks = {{11, 0.3, 0.0, 0.04}};
  ScratchCase scratch("static-labels");
  ASSERT_EQ(run(scratch, b.model(), "--rigid-supports"), 0) << scratch.errors();
  const std::string svg = read_file(scratch.root() / "wyn" / (kName + ".static.svg"));
  const auto bearing = label_at(svg, "B2"), disk = label_at(svg, "D1");
  ASSERT_GT(bearing.first, 0.0);
  EXPECT_DOUBLE_EQ(bearing.first, disk.first);
  EXPECT_GE(std::abs(bearing.second - disk.second), 10.0) << "labels of 10 px type on one line";
  const double w = b.ro * kG * kPi * b.diameter * b.diameter / 4.0;
  const double disk_weight = kPi * b.rod * 0.3 * 0.3 * 0.04 / 4.0 * kG;
  const std::vector<double> load = column(read_file(scratch.root() / "wyn" / (kName + ".loads.csv")), 2);
  ASSERT_EQ(load.size(), 3u);
  EXPECT_NEAR(load[0], 3.0 * w / 8.0, 1e-9 * w);
  EXPECT_NEAR(load[1], 10.0 * w / 8.0 + disk_weight, 1e-9 * disk_weight);
}

// A run that fails removes the results of an earlier one, so that they are
// never taken for its own.
TEST(StaticTool, FailedRunLeavesNoEarlierResults) {
  ScratchCase scratch("static-stale");
  RotorModel m = two_spans().model();
  ASSERT_EQ(run(scratch, m, ""), 0) << scratch.errors();
  m.fkyy(1) = 0.0;
  EXPECT_EQ(run(scratch, m, ""), 2);
  EXPECT_NE(scratch.errors().find("hang"), std::string::npos) << scratch.errors();
  EXPECT_TRUE(scratch.results().empty());
}

}  // namespace
}  // namespace kormal::programs

#endif  // KORMAL_STATIC_BUILT
