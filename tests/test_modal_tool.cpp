// kormalw-modal run as a user runs it: on the example case against the peak
// of the speed sweep, the same files whatever the number of threads, and its
// answers to arguments it cannot use.

#include <gtest/gtest.h>

#ifdef KORMAL_MODAL_BUILT

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/example_tables.h"
#include "tests/support/overhung_disk.h"
#include "tests/support/scratch_case.h"
#include "textio/csv.h"

namespace kormal::modal {
namespace {

using kormal::testing::ScratchCase;

const std::string kExample = std::string(KORMAL_EXAMPLES) + "/rotor";

std::vector<std::vector<std::string>> rows_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::vector<std::string> fields;
    for (std::string_view f : csv_fields(std::string_view(text).substr(start, end - start))) fields.emplace_back(f);
    rows.push_back(fields);
    start = end + 1;
  }
  return rows;
}

TEST(ModalTool, CriticalSpeedOfTheExampleLiesAtThePeakOfTheSweep) {
  ScratchCase c("modal-critical");
  c.copy_inputs_from(kExample);
  ASSERT_EQ(c.run(KORMAL_MODAL_EXE, "--rpm 5000:7500:250 --jobs 2"), 0) << c.errors();
  ASSERT_EQ(c.run(KORMAL_SWEEP_EXE, "--rpm 5800:6700:10"), 0) << c.errors();
  const auto files = c.results();
  const auto critical = rows_of(files.at("rotor001.critical.csv"));
  ASSERT_EQ(critical.front(), (std::vector<std::string>{"mode", "critical_rpm", "frequency_hz", "log_dec", "whirl"}));
  // The unbalance drives forward whirl: its peak belongs to the forward mode.
  double forward_rpm = 0.0;
  for (std::size_t i = 1; i < critical.size(); ++i) {
    if (critical[i][4] == "forward") forward_rpm = std::stod(critical[i][1]);
  }
  ASSERT_GT(forward_rpm, 0.0);
  // The sweep's refined peaks of every listed node and bearing.
  const auto summary = rows_of(files.at("rotor001.sweep.summary.csv"));
  int peaks = 0;
  for (std::size_t i = 1; i < summary.size(); ++i) {
    if (summary[i][1] != "critical speed") continue;
    ++peaks;
    EXPECT_NEAR(std::stod(summary[i][2]), forward_rpm, 0.015 * forward_rpm) << summary[i][0];
  }
  EXPECT_GT(peaks, 0);
}

TEST(ModalTool, FilesDoNotDependOnTheNumberOfThreads) {
  std::map<std::string, std::string> first;
  for (const char* jobs : {"1", "3"}) {
    ScratchCase c("modal-jobs");
    c.copy_inputs_from(kExample);
    ASSERT_EQ(c.run(KORMAL_MODAL_EXE, std::string("--rpm 0:12000:3000 --ucs 1e8:1e9:2 --jobs ") + jobs), 0)
        << c.errors();
    const auto files = c.results();
    for (const char* name : {"rotor001.modes.csv", "rotor001.critical.csv", "rotor001.campbell.svg",
                             "rotor001.shapes.csv", "rotor001.shapes.svg", "rotor001.ucs.csv", "rotor001.ucs.svg"}) {
      ASSERT_TRUE(files.count(name)) << name;
    }
    if (first.empty()) {
      first = files;
      EXPECT_EQ(rows_of(files.at("rotor001.modes.csv")).front(),
                (std::vector<std::string>{"rpm", "mode", "frequency_hz", "damping_ratio", "log_dec", "whirl", "branch"}));
      EXPECT_EQ(rows_of(files.at("rotor001.modes.csv")).size(), 1u + 5u * 10u);  // 5 speeds, 10 modes
    } else {
      EXPECT_EQ(files, first);
    }
  }
}

// The overhung-disk example in both element models: the forward critical
// speed is the one of the disk's two-degree-of-freedom model on its supports
// (bearing and foundation of 1e10 N/m in series at each); the light shaft
// damping (beta 2e-4 s, damping ratio about 0.02) lowers omega_d by less
// than 0.5 rpm.
TEST(ModalTool, OverhungDiskForwardCriticalSpeedInBothElementModels) {
  using kormal::testing::OverhungDisk;
  struct Model {
    const char* arguments;
    double critical;
  };
  const Model models[] = {
      {"--model textbook --rpm 1000:2400:200 --jobs 2", OverhungDisk::critical_rpm(OverhungDisk::textbook_inertia(), 5e9)},
      {"--model legacy --rpm 1000:2400:200 --jobs 2", OverhungDisk::critical_rpm(OverhungDisk::legacy_inertia(), 5e9)},
  };
  for (const Model& model : models) {
    SCOPED_TRACE(model.arguments);
    ScratchCase c("modal-overhung");
    c.copy_inputs_from(std::string(KORMAL_EXAMPLES) + "/overhung");
    ASSERT_EQ(c.run(KORMAL_MODAL_EXE, model.arguments), 0) << c.errors();
    const auto critical = rows_of(c.results().at("overhung.critical.csv"));
    double forward_rpm = 0.0;
    for (std::size_t i = 1; i < critical.size(); ++i) {
      if (critical[i][4] == "forward" && forward_rpm == 0.0) forward_rpm = std::stod(critical[i][1]);
    }
    EXPECT_NEAR(forward_rpm, model.critical, 0.5);
  }
}

// The value of attribute `name` in an SVG element's text, as a number.
double attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(" " + name + "=\"");
  if (at == std::string::npos) return std::nan("");
  return std::stod(element.substr(at + name.size() + 3));
}

// Every element of `svg` of CSS class `css` (its whole line).
std::vector<std::string> elements_of_class(const std::string& svg, const std::string& css) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while ((at = svg.find("class=\"" + css + "\"", at)) != std::string::npos) {
    const std::size_t start = svg.rfind('\n', at) + 1;
    out.push_back(svg.substr(start, svg.find('\n', at) - start));
    at += css.size();
  }
  return out;
}

// The frame spans 0..12000 rpm over 640 px from x = 90: a speed N lies at
// 90 + 640 N / 12000, so 5400 rpm at 378, 6000 at 410 and 6300 at 426. In
// cycles per minute the 1x line is frequency = speed, and every critical
// speed's circle sits on it.
TEST(ModalTool, CampbellMarksTheOperatingRangeAndTripInCyclesPerMinute) {
  ScratchCase c("modal-campbell-range");
  c.copy_inputs_from(kExample);
  ASSERT_EQ(c.run(KORMAL_MODAL_EXE, "--rpm 0:12000:250 --min-rpm 5400 --mcs 6000 --trip 6300 --cpm --jobs 2"), 0)
      << c.errors();
  const std::string svg = c.results().at("rotor001.campbell.svg");
  const auto range = elements_of_class(svg, "range");
  ASSERT_EQ(range.size(), 1u) << svg;
  EXPECT_DOUBLE_EQ(attribute(range[0], "x"), 378.0);
  EXPECT_DOUBLE_EQ(attribute(range[0], "width"), 32.0);
  const auto trip = elements_of_class(svg, "trip");
  ASSERT_EQ(trip.size(), 1u);
  EXPECT_DOUBLE_EQ(attribute(trip[0], "x1"), 426.0);
  EXPECT_NE(svg.find(">operating 5400-6000 rpm</text>"), std::string::npos);
  EXPECT_NE(svg.find(">trip 6300 rpm</text>"), std::string::npos);
  EXPECT_NE(svg.find("damped natural frequency [cpm]"), std::string::npos);

  const auto sync = elements_of_class(svg, "sync");  // the 1x line, then the legend's sample
  ASSERT_EQ(sync.size(), 2u);
  const double x1 = attribute(sync[0], "x1"), y1 = attribute(sync[0], "y1");
  const double x2 = attribute(sync[0], "x2"), y2 = attribute(sync[0], "y2");
  const auto circles = elements_of_class(svg, "critical");  // the critical speeds, then the legend's
  ASSERT_GE(circles.size(), 2u);
  for (std::size_t i = 0; i + 1 < circles.size(); ++i) {
    const double cx = attribute(circles[i], "cx"), cy = attribute(circles[i], "cy");
    // Distance of the circle's centre from the 1x line, in pixels.
    const double d = std::fabs((y2 - y1) * cx - (x2 - x1) * cy + x2 * y1 - y2 * x1) / std::hypot(y2 - y1, x2 - x1);
    EXPECT_LT(d, 0.6) << circles[i];
  }
}

// A Campbell diagram of one speed would draw an axis from N to N + 1 rpm: the
// modes are listed instead, with the range of speeds to ask for (twice the
// case's 6000 rpm in steps of a fortieth of it).
TEST(ModalTool, CampbellOfOneSpeedListsItsModesWithAHint) {
  ScratchCase c("modal-campbell-one");
  c.copy_inputs_from(kExample);
  ASSERT_EQ(c.run(KORMAL_MODAL_EXE, "--modes 4 --ucs 1e6:1e10:5"), 0) << c.errors();
  // The summary says why one speed has no critical speeds rather than "0",
  // and what the map holds: four forward critical speeds at each of 5 stiffnesses.
  EXPECT_NE(c.console().find("kormalw-modal: 1 speed, "), std::string::npos) << c.console();
  EXPECT_NE(c.console().find("critical speeds need several speeds (--rpm FROM:TO:STEP)"), std::string::npos);
  EXPECT_NE(c.console().find("undamped critical speed map, 5 support stiffnesses from 1.000e+06 to 1.000e+10 N/m: "
                             "20 critical speeds in wyn/rotor001.ucs.csv"),
            std::string::npos)
      << c.console();
  EXPECT_EQ(rows_of(c.results().at("rotor001.ucs.csv")).size(), 1u + 20u);
  const std::string svg = c.results().at("rotor001.campbell.svg");
  EXPECT_NE(svg.find("one speed gives no diagram: give a range of speeds, e.g. --rpm 0:12000:150"),
            std::string::npos) << svg;
  EXPECT_EQ(svg.find("class=\"frame\""), std::string::npos);
  const auto modes = rows_of(c.results().at("rotor001.modes.csv"));
  ASSERT_EQ(modes.size(), 5u);
  for (std::size_t i = 1; i < modes.size(); ++i) {
    // Each mode's frequency, to the list's three decimals, and its whirl.
    const std::string hz = number_fixed(std::stod(modes[i][2]), 3);
    EXPECT_NE(svg.find(">" + hz + "</text>"), std::string::npos) << hz;
  }
}

// The overhung disk of the textbook model on supports of k = 1e10 N/m film
// and 1e10 foundation (5e9 in series): the disk's two-degree-of-freedom model
// gives the forward critical speed with the effective inertia Id - Ip and the
// backward one, below it, with Id + Ip. The map lists each under its whirl;
// by default the forward ones alone, as the unbalance excites them.
TEST(ModalTool, CriticalSpeedMapNamesTheWhirlAndDrawsForwardCurvesByDefault) {
  using kormal::testing::OverhungDisk;
  const double id = OverhungDisk::kMass * (3.0 * OverhungDisk::kR2 + OverhungDisk::kH2) / 12.0;
  const double ip = OverhungDisk::kMass * OverhungDisk::kR2 / 2.0;
  const double forward = OverhungDisk::critical_rpm(id - ip, 5e9);   // 1905.3 rpm
  const double backward = OverhungDisk::critical_rpm(id + ip, 5e9);  // 1262.3 rpm
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "--backward" : "forward only");
    ScratchCase c("modal-ucs-whirl");
    c.copy_inputs_from(std::string(KORMAL_EXAMPLES) + "/overhung");
    ASSERT_EQ(c.run(KORMAL_MODAL_EXE, std::string("--model textbook --ucs 1e10:1e11:2") + (both ? " --backward" : "")),
              0) << c.errors();
    const auto rows = rows_of(c.results().at("overhung.ucs.csv"));
    ASSERT_EQ(rows.front(), (std::vector<std::string>{"stiffness_n_per_m", "mode", "critical_rpm", "whirl"}));
    bool saw_forward = false, saw_backward = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (rows[i][0] != "1.000000e+10" || rows[i][1] != "1") continue;
      if (rows[i][3] == "forward") {
        saw_forward = true;
        EXPECT_NEAR(std::stod(rows[i][2]), forward, 0.01);
      }
      if (rows[i][3] == "backward") {
        saw_backward = true;
        EXPECT_NEAR(std::stod(rows[i][2]), backward, 0.01);
      }
    }
    EXPECT_TRUE(saw_forward);
    EXPECT_EQ(saw_backward, both);
    const std::string svg = c.results().at("overhung.ucs.svg");
    EXPECT_EQ(svg.find("class=\"ucs m1 backward\"") != std::string::npos, both);
    EXPECT_NE(svg.find("class=\"ucs m1\""), std::string::npos);
  }
}

// With a table of oil films against speed the map draws each bearing's
// stiffness at the table's speeds: bearing 1's kxx of -2e8 N/m lies at
// x = 100 + 600 (log10 2e8 - 6) / 4 = 445.15 px on the decades 1e6 to 1e10.
TEST(ModalTool, CriticalSpeedMapDrawsTheBearingsStiffnessAgainstSpeed) {
  ScratchCase c("modal-ucs-table");
  c.copy_inputs_from(kExample);
  c.write_input("rotor001.gabv", kormal::testing::example_bearing_table({"1000", "6000", "12000"}));
  ASSERT_EQ(c.run(KORMAL_MODAL_EXE, "--ucs 1e6:1e10:3"), 0) << c.errors();
  const std::string svg = c.results().at("rotor001.ucs.svg");
  const auto points = elements_of_class(svg, "film-point");
  ASSERT_EQ(points.size(), 4u * 3u) << svg;  // x and y of two bearings at three speeds
  EXPECT_NEAR(attribute(points[0], "cx"), 445.15, 0.01);
  EXPECT_NE(svg.find("bearing 1 x: from the table at 3 speeds"), std::string::npos);
}

TEST(ModalTool, RefusesArgumentsItCannotUse) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"--model bogus", "--model: expected legacy or textbook"},
      {"--modes 0", "--modes"},
      {"--ucs 1e9:1e6", "KMIN < KMAX"},
      {"--rpm 10:5:1", "--rpm"},
      {"--stability 5", "not a shaft node"},  // a ground node
      {"--jobs", "needs a value"},
      {"extra", "unexpected argument"},
  };
  for (const Case& k : cases) {
    ScratchCase c("modal-bad");
    c.copy_inputs_from(kExample);
    EXPECT_EQ(c.run(KORMAL_MODAL_EXE, k.arguments), 2) << k.arguments;
    EXPECT_NE(c.errors().find(k.message), std::string::npos) << k.arguments << ": " << c.errors();
  }
}

// A table of oil-film coefficients equal to the fixed ones at every speed
// gives the same files byte for byte (the stability scan included); a table
// that does not reach every speed says so once, naming the file.
TEST(ModalTool, ConstantCoefficientTableChangesNothing) {
  const auto modal_files = [](const std::vector<std::string>& table_speeds) {
    ScratchCase c("modal-table");
    c.copy_inputs_from(kExample);
    if (!table_speeds.empty()) c.write_input("rotor001.gabv", kormal::testing::example_bearing_table(table_speeds));
    EXPECT_EQ(c.run(KORMAL_MODAL_EXE, "--rpm 4000:8000:1000 --stability 12 --jobs 2"), 0) << c.errors();
    return std::make_pair(c.results(), c.errors());
  };
  const auto [plain, plain_errors] = modal_files({});
  const auto [tabled, tabled_errors] = modal_files({"1000", "6000", "9000"});
  ASSERT_TRUE(plain.count("rotor001.stability.csv"));
  EXPECT_EQ(tabled, plain);
  EXPECT_EQ(tabled_errors.find("warning"), std::string::npos) << tabled_errors;
  const auto [short_table, warning] = modal_files({"6000", "9000"});
  EXPECT_NE(warning.find("warning: dan/rotor001.gabv does not cover"), std::string::npos) << warning;
}

// While another run holds wyn/ the modal analysis writes nothing and says why.
TEST(ModalTool, RefusedWhileAnotherRunHoldsTheDirectory) {
  ScratchCase c("modal-locked");
  c.copy_inputs_from(kExample);
  const int fd = ::open((c.root() / "wyn").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(c.run(KORMAL_MODAL_EXE), 2);
  EXPECT_NE(c.errors().find("katalog wyn jest zajety"), std::string::npos) << c.errors();
  EXPECT_TRUE(c.results().empty());
  ::close(fd);
  EXPECT_EQ(c.run(KORMAL_MODAL_EXE), 0) << c.errors();
}

// Started with standard output and error closed (a scan long enough to
// report progress), the run completes and its files hold only their tables.
TEST(ModalTool, ClosedStandardStreamsStayOutOfTheFiles) {
  ScratchCase c("modal-closed-streams");
  c.copy_inputs_from(kExample);
  const std::string command = "cd '" + c.root().string() + "' && '" + KORMAL_MODAL_EXE +
                              "' --rpm 0:10000:500 --jobs 2 >&- 2>&-";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto files = c.results();
  ASSERT_TRUE(files.count("rotor001.modes.csv"));
  for (const auto& [name, text] : files) {
    EXPECT_EQ(text.find("kormalw-modal"), std::string::npos) << name;
  }
  EXPECT_EQ(files.at("rotor001.modes.csv").rfind("rpm,mode,", 0), 0u);
  EXPECT_EQ(rows_of(files.at("rotor001.modes.csv")).size(), 1u + 21u * 10u);
}

}  // namespace
}  // namespace kormal::modal

#endif
