// The speed sweep: its list of speeds, the peak analysis on curves whose
// half-power points are known by hand, a Jeffcott rotor against its closed
// form, and the sweep at a case's own speed against the batch run's results.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef KORMAL_TOOLS_BUILT

#include <algorithm>
#include <atomic>
#include <memory>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "assessment/grid_peaks.h"
#include "base/memory_limit.h"
#include "model/model.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "textio/text_editing.h"
#include "textio/text_file.h"
#include "tests/support/example_tables.h"
#include "tests/support/scratch_case.h"
#include "tests/support/jeffcott.h"
#include "tests/support/overhung_disk.h"
#include "textio/csv.h"
#include "sweep/peak_neighbourhood.h"
#include "sweep/peaks.h"
#include "sweep/speed_list.h"
#include "programs/element_model_note.h"
#include "response/forced_response_pipeline.h"
#include "response/speed_invariant_bands.h"
#include "sweep/speed_solver.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_files.h"
#include "sweep/sweep_review.h"

namespace kormal::sweep {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;
using kormal::testing::read_file;
using kormal::testing::ScratchCase;
using kormal::testing::split_lines;

// ---------------------------------------------------------------- speeds

TEST(SpeedList, RangesAndLists) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"1000:2000:250", {1000, 1250, 1500, 1750, 2000}},
      {"1000:1900:250", {1000, 1250, 1500, 1750}},   // TO not reached
      {"0:0.3:0.1", {0, 0.1, 0.2, 0.30000000000000004}},  // FROM + i STEP, the last within the range
      {"6000", {6000}},
      {"3000,1000,2000,1000", {1000, 2000, 3000}},   // sorted, repeats dropped
      {"5:5:1", {5}},
  };
  for (const Case& c : cases) {
    const std::vector<double> speeds = parse_speed_list(c.text);
    ASSERT_EQ(speeds.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < speeds.size(); ++i) EXPECT_DOUBLE_EQ(speeds[i], c.expected[i]) << c.text;
  }
  // 1000 steps of 0.1 do not drift: the last speed is 100 to the last bit.
  const std::vector<double> fine = parse_speed_list("0:100:0.1");
  ASSERT_EQ(fine.size(), 1001u);
  EXPECT_EQ(fine.back(), 100.0);
}

TEST(SpeedList, RefusesWhatIsNotASweep) {
  for (const char* text : {"", "abc", "1000:500:10", "1000:2000:0", "1000:2000", "1:2:3:4", "-5", "1,,2",
                           "1000:2000:-10", "6000rpm", "nan", "0:1e12:1e-3"}) {
    EXPECT_THROW(parse_speed_list(text), BadArgument) << '"' << text << '"';
  }
}

// ---------------------------------------------------------------- peaks

// a = rpm up to 5, then 10 - rpm: half power 5/sqrt2 is reached at
// N1 = 5/sqrt2 and N2 = 10 - 5/sqrt2, both on straight flanks, so the linear
// interpolation is exact: AF = 5 / (10 - 10/sqrt2).
TEST(Peaks, TriangleHasItsHalfPowerPointsOnTheFlanks) {
  std::vector<double> rpm, a;
  for (int i = 0; i <= 10; ++i) {
    rpm.push_back(i);
    a.push_back(i <= 5 ? i : 10 - i);
  }
  const std::vector<Peak> peaks = find_peaks(rpm, a, 4.0);
  ASSERT_EQ(peaks.size(), 1u);
  const double root2 = std::sqrt(2.0);
  EXPECT_EQ(peaks[0].rpm, 5.0);
  EXPECT_EQ(peaks[0].amplitude, 5.0);
  ASSERT_TRUE(peaks[0].n1 && peaks[0].n2 && peaks[0].amplification && peaks[0].margin);
  EXPECT_NEAR(*peaks[0].n1, 5.0 / root2, 1e-12);
  EXPECT_NEAR(*peaks[0].n2, 10.0 - 5.0 / root2, 1e-12);
  EXPECT_NEAR(*peaks[0].amplification, 5.0 / (10.0 - 10.0 / root2), 1e-12);
  EXPECT_NEAR(*peaks[0].margin, 25.0, 1e-12);  // |5 - 4| / 4
}

TEST(Peaks, HalfPowerPointsMustLieWithinTheSweepAndTheMode) {
  struct Case {
    const char* what;
    std::vector<double> a;  // at rpm 0, 1, 2, ...
    std::size_t peaks;
    bool first_has_af;
  };
  const Case cases[] = {
      // The curve starts above the half-power level: no N1, no factor.
      {"starts high", {5, 5.5, 6, 5, 1}, 1, false},
      // Two modes whose dip (8) stays above the half-power level of either.
      {"close modes", {0, 6, 10, 8, 9, 5, 0}, 2, false},
      // The same two modes well apart: both factors determined.
      {"separate modes", {0, 6, 10, 6, 1, 6, 9, 5, 0}, 2, true},
      // Rising at the end of the sweep is not a peak; neither is the first point.
      {"rising", {9, 1, 2, 3, 4}, 0, false},
      // A flat top counts once, at its first point.
      {"flat top", {0, 8, 8, 8, 0}, 1, true},
      {"all zero", {0, 0, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    std::vector<double> rpm;
    for (std::size_t i = 0; i < c.a.size(); ++i) rpm.push_back(static_cast<double>(i));
    const std::vector<Peak> peaks = find_peaks(rpm, c.a, 0.0);
    ASSERT_EQ(peaks.size(), c.peaks) << c.what;
    if (peaks.empty()) continue;
    EXPECT_EQ(peaks[0].amplification.has_value(), c.first_has_af) << c.what;
    EXPECT_FALSE(peaks[0].margin.has_value()) << c.what << ": no operating speed, no margin";
  }
  // Flat top 0, 8, 8, 8, 0: Nc at rpm 1; level 8/sqrt2 = 5.657 crossed at
  // 0.7071 and 3.2929: AF = 1 / 2.5858.
  const std::vector<Peak> flat = find_peaks({0, 1, 2, 3, 4}, {0, 8, 8, 8, 0}, 0.0);
  ASSERT_TRUE(flat[0].amplification);
  EXPECT_NEAR(*flat[0].n1, 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(*flat[0].n2, 4.0 - 1.0 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(flat[0].rpm, 1.0);
}

// ---------------------------------------------------------------- Jeffcott

using testing::Jeffcott;

RotorModel jeffcott(double beta, double rpm) { return Jeffcott::model(rpm, beta); }

class JeffcottSweep : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kormalw-sweep-jeffcott-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_P(JeffcottSweep, PeaksAtTheCriticalSpeedWithAFOfOneOverTwoZeta) {
  const double beta = GetParam();
  const double pi = Jeffcott::pi();
  const double k = Jeffcott::stiffness();
  const double mass = Jeffcott::disk_mass();
  const double zeta = beta * k / (2.0 * std::sqrt(k * mass));
  const double critical = std::sqrt(k / mass) * 30.0 / pi;  // 4129 rpm

  const double step = 5.0;
  const RotorModel model = jeffcott(beta, 4000.0);
  const SweepResult result = sweep(model, SpeedTables{}, parse_speed_list("3000:5500:5"));
  ASSERT_EQ(result.node_rows.size(), 1u);

  std::vector<double> ael;
  for (const OrbitSummary& o : result.node_rows[0]) ael.push_back(o.ael);
  const std::vector<Peak> peaks = find_peaks(result.rpm, ael, model.rpm);
  ASSERT_EQ(peaks.size(), 1u);
  const Peak& p = peaks[0];

  // The unbalance force grows with omega^2, which moves the largest response
  // from sqrt(k/M) up to sqrt(k/M) / sqrt(1 - 2 zeta^2) (2 rpm for zeta 0.02,
  // 12 rpm for 0.05); the sweep finds it to half a step.
  EXPECT_NEAR(p.rpm, critical / std::sqrt(1.0 - 2.0 * zeta * zeta), step / 2) << "closed form " << critical;

  // The half-power method reads 1/(2 zeta) from a curve that is not quite the
  // symmetric resonance of the textbook: on m e w^2 / |k - M w^2 + i w c| it
  // comes out low by about 4 zeta^2 (0.19 % and 1.2 % here, from the closed
  // form at a resolution of 0.01 rpm). The step of 5 rpm adds at most
  // step/N_c (0.12 %) through the sampled peak speed and level.
  ASSERT_TRUE(p.amplification);
  const double expected = 1.0 / (2.0 * zeta);
  EXPECT_NEAR(*p.amplification, expected, expected * (5.0 * zeta * zeta + step / critical))
      << "zeta " << zeta;
  // and it is low, not high.
  EXPECT_LT(*p.amplification, expected);

  // An isotropic rotor: circular orbit, forward whirl, at every speed. The
  // unbalance force in x leads the one in y by 1.5707 rad, not pi/2: that
  // adds a backward circle of (pi/2 - 1.5707)/2 = 4.8e-5 of the forward one,
  // so AEL - BEL = 9.6e-5 AEL; 1.5e-4 bounds it.
  for (const OrbitSummary& o : result.node_rows[0]) {
    EXPECT_NEAR(o.bel, o.ael, 1.5e-4 * o.ael);
    EXPECT_EQ(o.whirl, Whirl::kForward);
  }
  // Separation margin from the model's own 4000 rpm.
  ASSERT_TRUE(p.margin);
  EXPECT_NEAR(*p.margin, std::fabs(p.rpm - 4000.0) / 40.0, 1e-9);
}

// zeta = 0.0216 and 0.054.
INSTANTIATE_TEST_SUITE_P(Damping, JeffcottSweep, ::testing::Values(1.0e-4, 2.5e-4));

// ------------------------------------------------------- refined review

// The peak of the listed node (the disk) in a review.
const ReviewedPeak& disk_peak(const SweepReview& review) {
  const ReviewedPeak* found = nullptr;
  for (const ReviewedPeak& p : review.peaks) {
    if (!p.place.bearing) {
      EXPECT_EQ(found, nullptr) << "one peak of the disk expected";
      found = &p;
    }
  }
  EXPECT_NE(found, nullptr);
  static const ReviewedPeak none;
  return found ? *found : none;
}

// Closed form of the disk's response m e w^2 / |k - M w^2 + i w c|, r = w/w_n:
// maximum at r^2 = 1/(1 - 2 zeta^2); half-power points u = r^2 from
// (A^2 - 2) u^2 + A^2 (4 zeta^2 - 2) u + A^2 = 0 with A^2 = 1/(4 zeta^2 (1 - zeta^2)).
struct ClosedForm {
  double nc, af;
};
ClosedForm jeffcott_closed_form(double beta) {
  const double k = Jeffcott::stiffness(), mass = Jeffcott::disk_mass();
  const double zeta = beta * k / (2.0 * std::sqrt(k * mass));
  const double nn = std::sqrt(k / mass) * 30.0 / Jeffcott::pi();
  const double a2 = 1.0 / (4.0 * zeta * zeta * (1.0 - zeta * zeta));
  const double qa = a2 - 2.0, qb = a2 * (4.0 * zeta * zeta - 2.0);
  const double root = std::sqrt(qb * qb - 4.0 * qa * a2);
  const double u1 = (-qb - root) / (2.0 * qa), u2 = (-qb + root) / (2.0 * qa);
  const double nc = nn / std::sqrt(1.0 - 2.0 * zeta * zeta);
  return {nc, nc / (nn * (std::sqrt(u2) - std::sqrt(u1)))};
}

class JeffcottReview : public ::testing::TestWithParam<double> {};

// zeta = 0.0216: AF about 23, a half-power band of 180 rpm; a step of 250 rpm
// does not resolve the band, the refinement does.
TEST_P(JeffcottReview, NcAndAfDoNotDependOnTheStep) {
  const double step = GetParam();
  const RotorModel model = jeffcott(1.0e-4, 4000.0);
  const SpeedTables none;
  const std::vector<double> speeds = parse_speed_list("3000:5500:" + number_shortest(step));
  const SweepResult result = sweep(model, none, speeds);
  const assessment::OperatingRange range{3000.0, 3600.0, 3780.0};
  const SweepReview review = review_sweep(result, range, remembered_response(model, none));
  const ReviewedPeak& p = disk_peak(review);
  const ClosedForm exact = jeffcott_closed_form(1.0e-4);
  EXPECT_NEAR(p.peak.rpm, exact.nc, 0.5);
  ASSERT_TRUE(p.peak.af);
  EXPECT_NEAR(*p.peak.af, exact.af, 0.01 * exact.af);
  // Above the range by (Nc - 3600)/3600, against 10 + 17 (1 - 1/(AF - 1.5)), at most 26 %.
  ASSERT_TRUE(p.margin);
  EXPECT_EQ(p.margin->side, assessment::Side::kAbove);
  EXPECT_NEAR(p.margin->margin, (exact.nc - 3600.0) / 36.0, 0.02);
  EXPECT_NEAR(p.margin->required, std::min(26.0, 10.0 + 17.0 * (1.0 - 1.0 / (exact.af - 1.5))), 0.05);
  EXPECT_EQ(p.verdict, Verdict::kFail);  // 14.7 % against the 26 % of AF 23

  // The refined figures against finer grids of the rotor itself: the highest
  // point of a 1 rpm grid lies within half a step and the tolerance of Nc, of
  // a 0.02 rpm grid within 0.01 rpm and the tolerance; the amplitude passes
  // peak/sqrt2 within 0.01 rpm of N1 and of N2.
  ASSERT_TRUE(p.peak.n1 && p.peak.n2);
  const double nc = p.peak.rpm, n1 = *p.peak.n1, n2 = *p.peak.n2;
  const auto highest = [&](double from, double step, int count) {
    std::vector<double> grid;
    for (int i = 0; i <= count; ++i) grid.push_back(from + i * step);
    const SweepResult r = sweep(model, none, grid);
    const std::vector<OrbitSummary>& rows = r.node_rows[0];
    std::size_t best = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) best = rows[i].ael > rows[best].ael ? i : best;
    return grid[best];
  };
  EXPECT_NEAR(highest(std::round(nc) - 20.0, 1.0, 40), nc, 0.5 + assessment::kPeakTolerance);
  EXPECT_NEAR(highest(nc - 0.4, 0.02, 40), nc, 0.01 + assessment::kPeakTolerance);
  const std::vector<double> flanks{n1 - 0.01, n1 + 0.01, n2 - 0.01, n2 + 0.01};
  const SweepResult at_flanks = sweep(model, none, flanks);
  const std::vector<OrbitSummary>& f = at_flanks.node_rows[0];
  const double level = p.peak.amplitude / std::sqrt(2.0);
  EXPECT_LT(f[0].ael, level);
  EXPECT_GT(f[1].ael, level);
  EXPECT_GT(f[2].ael, level);
  EXPECT_LT(f[3].ael, level);
}

INSTANTIATE_TEST_SUITE_P(Steps, JeffcottReview, ::testing::Values(1.0, 10.0, 100.0, 250.0),
                         [](const auto& info) { return "Step" + number_shortest(info.param); });

// ------------------------------------------------------- around the peaks

// Near its resonance the Jeffcott rotor's response lags the unbalance force by
// phi = atan2(c w, k - M w^2); the speeds around the refined peak of a grid of
// 250 rpm (a band of 180 rpm) step phi by the 5 degrees of the
// neighbourhood, within half a degree over the half-power band, and pass
// phi = 45 and 135 degrees (the half-power points) within a degree.
TEST(PeakNeighbourhood, SpeedsStepEvenlyRoundTheJeffcottRotorsModalCircle) {
  const RotorModel model = jeffcott(1.0e-4, 4000.0);
  const SpeedTables none;
  const SweepResult result = sweep(model, none, parse_speed_list("3000:5500:250"));
  const SweepReview review =
      review_sweep(result, assessment::OperatingRange{3000.0, 3600.0, 3780.0}, remembered_response(model, none));
  const ReviewedPeak& p = disk_peak(review);
  const std::vector<double> speeds = neighbourhood_speeds(review, result.rpm);
  ASSERT_EQ(speeds.size(), 35u);  // -85 to 85 degrees; Nc is not a grid speed
  ASSERT_TRUE(std::is_sorted(speeds.begin(), speeds.end()));
  const double k = Jeffcott::stiffness(), mass = Jeffcott::disk_mass(), c = 1.0e-4 * k;
  const auto lag = [&](double rpm) {
    const double w = rpm * Jeffcott::pi() / 30.0;
    return std::atan2(c * w, k - mass * w * w) * 180.0 / Jeffcott::pi();
  };
  for (std::size_t i = 0; i < speeds.size(); ++i) {
    EXPECT_GT(speeds[i], 3000.0);
    EXPECT_LT(speeds[i], 5500.0);
    EXPECT_FALSE(std::binary_search(result.rpm.begin(), result.rpm.end(), speeds[i]));
    if (i > 0 && speeds[i] >= *p.peak.n1 && speeds[i - 1] <= *p.peak.n2) {
      EXPECT_NEAR(lag(speeds[i]) - lag(speeds[i - 1]), kNeighbourhoodStep, 0.5) << speeds[i];
    }
  }
  EXPECT_NEAR(lag(speeds[17 - 9]), 45.0, 1.0);
  EXPECT_NEAR(lag(speeds[17 + 9]), 135.0, 1.0);

  // A second place's peak of the same mode shares the speeds; an end of the
  // sweep is no peak; a peak whose band is unknown takes the grid's spacing,
  // and its speeds stay within the grid. The two neighbourhoods overlap on
  // their flanks: the sharper (the disk's, h = 90 rpm against 125) keeps all
  // its speeds, and a speed of the broader is left out where one of the
  // sharper lies within half the distance to its nearer neighbour on its own
  // ladder Nc + h tan(theta).
  SweepReview more = review;
  ReviewedPeak same = p, end = p, near_start = p;
  same.place.number += 1;
  same.peak.rpm += 1.0;
  end.peak.kind = assessment::PeakKind::kRisingAtEnd;
  end.peak.rpm = 5500.0;
  near_start.peak.rpm = 3010.0;
  near_start.peak.n1.reset();
  more.peaks = {p, same, end, near_start};
  const std::vector<double> shared = neighbourhood_speeds(more, result.rpm);
  const auto ladder = [](int t) { return 3010.0 + 125.0 * std::tan(t * 5.0 * Jeffcott::pi() / 180.0); };
  std::vector<double> both = speeds;
  int left_out = 0;
  for (int t = -17; t <= 17; ++t) {
    const double s = ladder(t);
    if (!(s > 3000.0)) continue;
    const double below = t > -17 ? s - ladder(t - 1) : ladder(t + 1) - s;
    const double above = t < 17 ? ladder(t + 1) - s : s - ladder(t - 1);
    const double half_step = std::min(below, above) / 2.0;
    const bool covered = std::any_of(speeds.begin(), speeds.end(),
                                     [&](double u) { return std::fabs(u - s) <= half_step; });
    if (covered) {
      ++left_out;
    } else {
      both.push_back(s);
    }
  }
  EXPECT_GT(left_out, 0);
  std::sort(both.begin(), both.end());
  ASSERT_EQ(shared.size(), both.size());
  for (std::size_t i = 0; i < both.size(); ++i) EXPECT_DOUBLE_EQ(shared[i], both[i]) << i;
}

// The rows around the peaks go between the grid's in the order of the
// speeds, whatever their own order; a speed of both is the grid's.
TEST(PeakNeighbourhood, MergedByTheOrderOfTheSpeeds) {
  const auto table = [](std::vector<double> rpm, double mark) {
    SweepTable t;
    for (double n : rpm) {
      OrbitSummary o;
      o.ael = n + mark;
      t.rpm.push_back(n);
      t.rows.push_back(o);
    }
    return t;
  };
  const SweepTable merged = merged_by_speed(table({1, 2, 3}, 0.0), table({2.5, 0.5, 2, 4}, 0.25));
  EXPECT_EQ(merged.rpm, (std::vector<double>{0.5, 1, 2, 2.5, 3, 4}));
  std::vector<double> marks;
  for (const OrbitSummary& o : merged.rows) marks.push_back(o.ael);
  EXPECT_EQ(marks, (std::vector<double>{0.75, 1, 2, 2.75, 3, 4.25}));
}

// Oil films in series with the shaft: k_eff = 1 / (1/k_s + 1/(2 k_b)) at the
// disk, so N_c = 30/pi sqrt(k_eff / M). With k_b rising linearly from k_s at
// 3000 rpm to 2 k_s at 4000 rpm, N_c is the speed where N = N_c(k_b(N)).
TEST(SpeedTablesInASweep, StiffnessDoublingAcrossTheRangeMovesNcAsTheClosedFormSays) {
  const double ks = Jeffcott::stiffness(), mass = Jeffcott::disk_mass();
  const auto natural = [&](double kb) {
    return std::sqrt(1.0 / (1.0 / ks + 1.0 / (2.0 * kb)) / mass) * 30.0 / Jeffcott::pi();
  };
  const auto kb_at = [&](double n) { return ks * (1.0 + (n - 3000.0) / 1000.0); };
  double lo = 3000.0, hi = 4000.0;  // n - N_c(k_b(n)) changes sign once in between
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    (mid - natural(kb_at(mid)) < 0.0 ? lo : hi) = mid;
  }
  const double expected_moving = 0.5 * (lo + hi);

  const auto table_text = [&](double k1, double k2) {
    std::string text;
    for (int i = 0; i < 9; ++i) text += "header\n";
    text += "2\n";
    for (const auto& [n, k] : {std::pair{3000.0, k1}, std::pair{4000.0, k2}}) {
      text += number_shortest(n);
      for (int b = 0; b < 2; ++b) text += " " + number_shortest(-k) + " 0 0 " + number_shortest(-k) + " 0 0 0 0";
      text += "\n";
    }
    return text;
  };
  const CoefficientNames names{"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"};
  const RotorModel model = jeffcott(1.0e-5, 3500.0);  // zeta 0.002: the peak lies at the natural speed
  const std::vector<double> speeds = parse_speed_list("3000:4000:10");
  for (const auto& [k1, k2, expected] : {std::tuple{ks, ks, natural(ks)},
                                         std::tuple{ks, 2.0 * ks, expected_moving}}) {
    InputFile file = InputFile::from_text("dan/j.gabv", table_text(k1, k2));
    SpeedTables tables;
    tables.films = read_coefficient_table(file, 2, names);
    const SweepResult result = sweep(model, tables, speeds);
    const SweepReview review = review_sweep(result, std::nullopt, remembered_response(model, tables));
    EXPECT_NEAR(disk_peak(review).peak.rpm, expected, 0.5) << "k_b from " << k1 << " to " << k2;
  }
  EXPECT_GT(expected_moving, natural(ks) + 100.0);  // the stiffening moves it noticeably
}

// ------------------------------------------- peaks refined together

// The solves a review asks for, counted.
struct CountedResponse {
  ResponseAt response;
  std::shared_ptr<std::atomic<int>> solves = std::make_shared<std::atomic<int>>(0);
  ResponseAt counted() const {
    return [r = response, n = solves](double rpm) {
      ++*n;
      return r(rpm);
    };
  }
};

// Oil films whose stiffness falls by a quarter from 3000 to `knee` rpm and
// stays there: the response has a kink at the knee. In series with the
// shaft (k_eff = 1 / (1/k_s + 1/(2 k_b))) the films of 0.75 k_s put the
// natural speed at sqrt(0.6) 4131 = 3200 rpm, above it for the stiffer films
// below the knee: with the knee at 3200 rpm the peak is the knee itself, with
// the knee at 3185 rpm the kink lies on its lower flank.
std::string kinked_film_table(double knee) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "header\n";
  text += "3\n";
  for (const auto& [n, k] : {std::pair{3000.0, 1.0}, std::pair{knee, 0.75}, std::pair{6000.0, 0.75}}) {
    text += number_shortest(n);
    const std::string kb = number_shortest(-k * Jeffcott::stiffness());
    for (int b = 0; b < 2; ++b) text += " " + kb + " 0 0 " + kb + " 0 0 0 0";
    text += "\n";
  }
  return text;
}

struct SharedCase {
  const char* name;
  const char* speeds;
  double knee;         // of a film table, 0 for none
  bool fewer_solves;   // the models are expected to verify the peaks
};

class SharedReview : public ::testing::TestWithParam<SharedCase> {};

// Every peak of the review from shared models agrees with the search on true
// solves of its own, within the tolerances of that search (plus the tenth to
// which the models are verified), for a case of several modes and places
// and for a Jeffcott rotor whose film table has its knee inside the peak
// (where the models either verify the peak or leave it to the search); and
// for a smooth response the models take a fraction of the solves.
TEST_P(SharedReview, AgreesWithTheSearchOnTrueSolves) {
  const SharedCase c = GetParam();
  RotorModel model;
  SpeedTables tables;
  if (c.knee == 0.0) {
    const fs::path folder = fs::path(KORMAL_TEST_DATA) / "cases" / "train";
    model = read_case(read_job_name(folder.string()), folder.string());
  } else {
    model = jeffcott(2.0e-5, 4000.0);
    InputFile file = InputFile::from_text("dan/j.gabv", kinked_film_table(c.knee));
    tables.films = read_coefficient_table(file, 2, {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"});
  }
  const SweepResult result = sweep(model, tables, parse_speed_list(c.speeds));
  const CountedResponse shared{remembered_response(model, tables)}, direct{remembered_response(model, tables)};
  const SweepReview a = review_sweep(result, std::nullopt, shared.counted(), 2);
  const SweepReview b = review_sweep(result, std::nullopt, direct.counted(), 2, 0);
  ASSERT_EQ(a.peaks.size(), b.peaks.size());
  ASSERT_GE(a.peaks.size(), 1u);
  const double nc_tolerance = 1.1 * assessment::kPeakTolerance, n_tolerance = 1.1 * assessment::kHalfPowerTolerance;
  for (std::size_t i = 0; i < a.peaks.size(); ++i) {
    const assessment::RefinedPeak &p = a.peaks[i].peak, &q = b.peaks[i].peak;
    const std::string where = a.peaks[i].place.label() + " at " + number_shortest(q.rpm);
    EXPECT_NEAR(p.rpm, q.rpm, nc_tolerance) << where;
    // The search's best point lies within its tolerance of the maximum, not higher than it.
    EXPECT_NEAR(p.amplitude, q.amplitude, 1e-5 * q.amplitude) << where;
    ASSERT_EQ(p.n1.has_value(), q.n1.has_value()) << where;
    ASSERT_EQ(p.n2.has_value(), q.n2.has_value()) << where;
    EXPECT_EQ(p.below, q.below) << where;
    EXPECT_EQ(p.above, q.above) << where;
    if (p.n1) {
      EXPECT_NEAR(*p.n1, *q.n1, n_tolerance) << where;
    }
    if (p.n2) {
      EXPECT_NEAR(*p.n2, *q.n2, n_tolerance) << where;
    }
    if (p.af) {
      const double relative = nc_tolerance / q.rpm + 2.0 * n_tolerance / (*q.n2 - *q.n1);
      EXPECT_NEAR(*p.af, *q.af, relative * *q.af) << where;
    }
  }
  EXPECT_EQ(b.groups_searched_directly, b.groups);
  if (c.fewer_solves) {
    EXPECT_EQ(a.groups_searched_directly, 0);
    EXPECT_LT(4 * *shared.solves, *direct.solves) << "shared " << *shared.solves << ", direct " << *direct.solves;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedReview,
                         ::testing::Values(SharedCase{"ModesOfATrain", "500:12000:250", 0.0, true},
                                           SharedCase{"FilmTableKneeAtThePeak", "3000:4000:100", 3200.0, false},
                                           SharedCase{"FilmTableKneeOnTheFlank", "3000:4000:100", 3185.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The groups and the peaks they leave to the search are refined in tasks on
// any number of threads: a review whose models verify little (a budget of
// one solve a group, a kink at the peak) gives the same peaks, bit for bit,
// on one thread and on four.
TEST(SharedReview, TheSameOnOneThreadAndOnFour) {
  RotorModel model = jeffcott(2.0e-5, 4000.0);
  SpeedTables tables;
  InputFile file = InputFile::from_text("dan/j.gabv", kinked_film_table(3200.0));
  tables.films = read_coefficient_table(file, 2, {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"});
  const SweepResult result = sweep(model, tables, parse_speed_list("3000:4000:100"));
  const SweepReview one = review_sweep(result, std::nullopt, remembered_response(model, tables), 1, 1);
  const SweepReview four =
      review_sweep(result, std::nullopt, remembered_response(model, tables, ElementModel::kLegacy, 4), 4, 1);
  ASSERT_GE(one.groups_searched_directly, 1);
  EXPECT_EQ(one.groups_searched_directly, four.groups_searched_directly);
  EXPECT_EQ(one.further_solves, four.further_solves);
  ASSERT_EQ(one.peaks.size(), four.peaks.size());
  for (std::size_t i = 0; i < one.peaks.size(); ++i) {
    const assessment::RefinedPeak &p = one.peaks[i].peak, &q = four.peaks[i].peak;
    EXPECT_EQ(p.rpm, q.rpm) << i;
    EXPECT_EQ(p.amplitude, q.amplitude) << i;
    EXPECT_EQ(p.n1, q.n1) << i;
    EXPECT_EQ(p.n2, q.n2) << i;
    EXPECT_EQ(p.af, q.af) << i;
  }
}

// A peak that is not refined together is refined exactly as the search on
// true solves refines it.
TEST(SharedReview, APeakLeftToTheSearchIsTheSearchsOwn) {
  const RotorModel model = jeffcott(1.0e-4, 4000.0);
  const SpeedTables none;
  const SweepResult result = sweep(model, none, parse_speed_list("3000:5500:100"));
  const SweepReview review = review_sweep(result, std::nullopt, remembered_response(model, none), 1, 0);
  SpeedSolver solver(model, none, ElementModel::kLegacy, 1);
  std::vector<double> ael;
  for (const OrbitSummary& o : result.node_rows[0]) ael.push_back(o.ael);
  const std::vector<assessment::GridPeak> peaks = assessment::grid_peaks(ael);
  ASSERT_EQ(peaks.size(), 1u);
  const assessment::RefinedPeak own = assessment::refine_peak(
      result.rpm, ael, peaks[0], [&](double rpm) { return solver.solve(rpm, 0).nodes[0].ael; });
  const ReviewedPeak& p = disk_peak(review);
  EXPECT_EQ(p.peak.rpm, own.rpm);
  EXPECT_EQ(p.peak.amplitude, own.amplitude);
  EXPECT_EQ(p.peak.n1, own.n1);
  EXPECT_EQ(p.peak.n2, own.n2);
}

// A thread's storage serves every speed: a speed solved after others gives
// the same bits as on fresh storage, with and without a table whose
// coefficients the thread's copy of the model takes at each speed.
TEST(SpeedSolver, ASpeedDoesNotDependOnWhatTheStorageSolvedBefore) {
  const RotorModel model = jeffcott(1.0e-4, 4000.0);
  std::string text;
  for (int i = 0; i < 9; ++i) text += "header\n";
  text += "2\n3000 -1e8 0 0 -1e8 4*0 -1e8 0 0 -1e8 4*0\n5000 -3e8 0 0 -3e8 4*-1e3 -3e8 0 0 -3e8 4*-1e3\n";
  InputFile file = InputFile::from_text("dan/j.gabv", text);
  SpeedTables films;
  films.films = read_coefficient_table(file, 2, {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"});
  const auto same = [](const std::vector<OrbitSummary>& a, const std::vector<OrbitSummary>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].amp_x != b[i].amp_x || a[i].phase_x != b[i].phase_x || a[i].amp_y != b[i].amp_y ||
          a[i].phase_y != b[i].phase_y || a[i].ael != b[i].ael || a[i].bel != b[i].bel || a[i].gel != b[i].gel ||
          a[i].whirl != b[i].whirl) {
        return false;
      }
    }
    return true;
  };
  std::vector<SpeedColumn> at_4100;
  for (const SpeedTables& tables : {SpeedTables{}, films}) {
    SpeedSolver fresh(model, tables, ElementModel::kLegacy, 1), used(model, tables, ElementModel::kLegacy, 2);
    const SpeedColumn expected = fresh.solve(4100.0, 0);
    used.solve(3000.0, 1);
    used.solve(5000.0, 1);
    const SpeedColumn again = used.solve(4100.0, 1);
    EXPECT_TRUE(same(again.nodes, expected.nodes) && same(again.bearings, expected.bearings));
    at_4100.push_back(expected);
  }
  EXPECT_FALSE(same(at_4100[0].nodes, at_4100[1].nodes));  // the table takes effect
}

// The listed nodes are the solver's own parameter: a list passed to it gives,
// node for node, the orbits of the same model listing those nodes itself; a
// fixed node and a number that is no node of the model are at rest, a node
// listed twice comes twice, and the disk moves as the closed form says.
TEST(SpeedSolver, NodesPassedGiveTheOrbitsOfTheModelListingThem) {
  const RotorModel model = jeffcott(1.0e-4, 3000.0);
  const Jeffcott::Numbering& n = Jeffcott::kAlongShaft;
  const std::vector<int> nodes{n.shaft[2], n.middle(), n.ground1, 999, n.middle(), n.housing2};
  const SpeedTables none;
  SpeedSolver listed(model, none, ElementModel::kLegacy, 2, nodes);
  ASSERT_EQ(listed.nodes(), nodes);
  SpeedSolver own(model, none, ElementModel::kLegacy, 1);
  EXPECT_EQ(own.nodes(), std::vector<int>{n.middle()});
  for (const double rpm : {3000.0, 4100.0}) {
    const SpeedColumn got = listed.solve(rpm, 1);
    ASSERT_EQ(got.nodes.size(), nodes.size());
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << rpm << " rpm, node " << nodes[j]);
      RotorModel copy = model;
      copy.nwtra(1) = nodes[j];
      SpeedSolver alone(copy, none, ElementModel::kLegacy, 1);
      const OrbitSummary want = alone.solve(rpm, 0).nodes.at(0);
      const OrbitSummary& o = got.nodes[j];
      EXPECT_EQ(o.amp_x, want.amp_x);
      EXPECT_EQ(o.phase_x, want.phase_x);
      EXPECT_EQ(o.amp_y, want.amp_y);
      EXPECT_EQ(o.phase_y, want.phase_y);
      EXPECT_EQ(o.ael, want.ael);
      EXPECT_EQ(o.whirl, want.whirl);
      if (nodes[j] == n.ground1 || nodes[j] == 999) {
        EXPECT_EQ(o.ael, 0.0);
      }
    }
    // m e w^2 / |k - M w^2 + i w beta k| at the disk, w from single-precision pi.
    const double w = rpm * 3.1415927410125732 / 30.0;
    const double k = Jeffcott::stiffness(), re = k - Jeffcott::disk_mass() * w * w, im = w * 1.0e-4 * k;
    const double disk = Jeffcott::kUnbalance * Jeffcott::kRadius * w * w / std::sqrt(re * re + im * im);
    EXPECT_NEAR(got.nodes[1].amp_x, disk, 1e-5 * disk) << rpm << " rpm";
    EXPECT_EQ(got.nodes[4].ael, got.nodes[1].ael);
  }
}

// The solver shares the speed-invariant part of the assembly among its
// threads where it fits beside a solve in the memory the process can obtain,
// and goes without it one byte below: the same orbits either way, at speeds
// inside, between and beyond a film table's.
TEST(SpeedSolver, SharedAssemblyWhereItFitsAndTheSameOrbitsWithout) {
  const fs::path folder = fs::path(KORMAL_TEST_DATA) / "cases" / "train";
  const RotorModel model = read_case(read_job_name(folder.string()), folder.string());
  std::string text;
  for (int i = 0; i < 9; ++i) text += "header\n";
  text += "2\n";
  const std::pair<const char*, const char*> records[] = {{"2000", " -1.3e8 2e6 -3e6 -1.7e8 -1.1e4 3e2 7e2 -1.9e4"},
                                                         {"8000", " -2.9e8 1e6 -7e6 -3.1e8 -7e3 1e2 9e2 -1.3e4"}};
  for (const auto& [rpm, bearing] : records) {
    text += rpm;
    for (int b = 1; b <= model.nbear; ++b) text += bearing;
    text += "\n";
  }
  InputFile file = InputFile::from_text("dan/t.gabv", text);
  SpeedTables films;
  films.films = read_coefficient_table(file, model.nbear, {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"});
  const PreparedTables prepared = prepare(model);
  ASSERT_GT(prepared.nfree, prepared.mband);  // the streamed solve
  const double need = streamed_solution_memory(model, prepared) + speed_invariant_memory(model, prepared.mband);

  const auto orbits = [&](SpeedSolver& solver) {
    std::vector<double> values;
    int thread = 0;
    for (const double rpm : {1500.0, 3333.0, 7900.0, 12000.0}) {
      const SpeedColumn c = solver.solve(rpm, thread);
      thread = (thread + 1) % solver.threads();
      for (const auto* list : {&c.nodes, &c.bearings}) {
        for (const OrbitSummary& o : *list) {
          for (const double v : {o.amp_x, o.phase_x, o.amp_y, o.phase_y, o.ael, o.bel, o.gel}) values.push_back(v);
        }
      }
    }
    return values;
  };
  for (const SpeedTables& t : {SpeedTables{}, films}) {
    SpeedSolver shared(model, t, ElementModel::kTextbook, 2);
    EXPECT_EQ(shared.invariant_bands(), nullptr);  // made by the first solve
    const std::vector<double> with = orbits(shared);
    EXPECT_NE(shared.invariant_bands(), nullptr);
    set_memory_limit(static_cast<std::uint64_t>(need) - 1);
    SpeedSolver alone(model, t, ElementModel::kTextbook, 2);
    const std::vector<double> without = orbits(alone);
    set_memory_limit(0);
    EXPECT_EQ(alone.invariant_bands(), nullptr);
    ASSERT_EQ(with.size(), without.size());
    EXPECT_EQ(std::memcmp(with.data(), without.data(), with.size() * sizeof(double)), 0);
  }
}

// ---------------------------------------------------------------- whole runs

// The fields of one node block of the report: the texts as printed.
struct ReportBlock {
  std::string ael, bel, gel;
  double a = 0, b = 0, c = 0, d = 0;
};

std::string field_after(const std::string& line, const std::string& label, std::size_t width) {
  const std::size_t at = line.find(label);
  EXPECT_NE(at, std::string::npos) << label << " in " << line;
  return at == std::string::npos ? std::string() : line.substr(at + label.size(), width);
}

std::map<int, ReportBlock> report_blocks(const std::string& report) {
  std::map<int, ReportBlock> blocks;
  const std::vector<std::string> lines = split_lines(report);
  for (std::size_t i = 0; i + 5 < lines.size(); ++i) {
    if (lines[i].find("NUMER WEZLA = ") == std::string::npos || lines[i + 1].find("AEL=") == std::string::npos) {
      continue;
    }
    const int node = std::stoi(field_after(lines[i], "NUMER WEZLA = ", 3));
    ReportBlock b;
    b.ael = field_after(lines[i + 1], "AEL=", 10);
    b.bel = field_after(lines[i + 1], "BEL=", 10);
    b.gel = field_after(lines[i + 2], "GEL=", 7);
    b.a = std::stod(field_after(lines[i + 4], "A=", 10));
    b.b = std::stod(field_after(lines[i + 4], "B=", 10));
    b.c = std::stod(field_after(lines[i + 4], "C=", 10));
    b.d = std::stod(field_after(lines[i + 4], "D=", 10));
    blocks[node] = b;
  }
  return blocks;
}

// Half a unit in the last of the 4 digits of an E10.4 field holding `printed`.
double half_digit(double printed) {
  if (printed == 0.0) return 1e-20;  // only an exact zero prints as 0.0000E+00
  return 0.5e-4 * std::pow(10.0, std::floor(std::log10(std::fabs(printed))) + 1.0) * (1.0 + 1e-9);
}

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : split_lines(text)) {
    std::vector<std::string> row;
    for (std::string_view f : csv_fields(line)) row.emplace_back(f);
    rows.push_back(row);
  }
  return rows;
}

struct CaseSpeed {
  const char* folder;  // below tests/data/cases, or "example"
  const char* name;    // job name, 8 characters
  const char* rpm;     // the case's own speed
};

class SweepAtOwnSpeed : public ::testing::TestWithParam<CaseSpeed> {};

TEST_P(SweepAtOwnSpeed, ReproducesTheBatchRun) {
  const CaseSpeed c = GetParam();
  const fs::path folder = std::string(c.folder) == "example" ? fs::path(KORMAL_EXAMPLES) / "rotor"
                                                              : fs::path(KORMAL_TEST_DATA) / "cases" / c.folder;
  ScratchCase run(std::string("sweep-") + c.folder);
  run.copy_inputs_from(folder);
  ASSERT_EQ(run.run(), 0) << run.errors();
  const auto batch = run.results();

  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, std::string("--rpm ") + c.rpm), 0)
      << run.errors();
  const auto after = run.results();
  // Every byte of the batch run's files is still there, unchanged.
  for (const auto& [file, text] : batch) EXPECT_EQ(after.at(file), text) << file;
  for (const auto& [file, text] : after) {
    if (!batch.count(file)) {
      EXPECT_THAT(file, HasSubstr(".sweep.")) << "unexpected " << file;
    }
  }

  const std::string name = c.name;
  const std::map<int, ReportBlock> blocks = report_blocks(batch.at(name + ".tra"));
  // The amplitude table: rows "12X,I4,8X,E15.9", node rows first, then bearing rows.
  std::vector<double> amplitude_rows;
  for (const std::string& line : split_lines(batch.at(name + ".amp"))) {
    if (line.size() == 39 && line.substr(0, 12) == std::string(12, ' ') && line.substr(16, 8) == std::string(8, ' ')) {
      amplitude_rows.push_back(std::stod(line.substr(24)));
    }
  }

  // The listed nodes are the node files of the batch run.
  std::vector<int> listed;
  for (const auto& [file, text] : batch) {
    const std::string suffix = file.substr(name.size() + 1);
    if (!suffix.empty() && suffix.find_first_not_of("0123456789") == std::string::npos) {
      listed.push_back(std::stoi(suffix));
    }
  }
  ASSERT_FALSE(listed.empty());
  for (int node : listed) {
    const std::string table = after.at(name + ".sweep.node" + std::to_string(node) + ".csv");
    const auto rows = csv_rows(table);
    ASSERT_EQ(rows.size(), 2u) << node;
    EXPECT_EQ(rows[0][0], "rpm");
    EXPECT_EQ(rows[0][1], "x amplitude [m 0-peak]");
    const std::vector<std::string>& r = rows[1];
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(std::stod(r[0]), std::stod(c.rpm));
    if (!blocks.count(node)) {  // a fixed node
      EXPECT_EQ(std::stod(r[5]), 0.0);
      EXPECT_EQ(r[8], "none");
      continue;
    }
    const ReportBlock& b = blocks.at(node);
    // The axes edited as the report edits them give the report's texts.
    EXPECT_EQ(edit_e(std::stod(r[5]), 10, 4), b.ael) << "node " << node;
    EXPECT_EQ(edit_e(std::stod(r[6]), 10, 4), b.bel) << "node " << node;
    EXPECT_EQ(edit_f(std::stod(r[7]), 7, 2), b.gel) << "node " << node;
    // Amplitude and phase give the printed coefficients to their 4 digits.
    const double deg = 4.0 * std::atan(1.0) / 180.0;
    const double ax = std::stod(r[1]), px = std::stod(r[2]) * deg, ay = std::stod(r[3]), py = std::stod(r[4]) * deg;
    EXPECT_NEAR(ax * std::cos(px), b.a, half_digit(b.a)) << node;
    EXPECT_NEAR(ax * std::sin(px), b.b, half_digit(b.b)) << node;
    EXPECT_NEAR(ay * std::cos(py), b.c, half_digit(b.c)) << node;
    EXPECT_NEAR(ay * std::sin(py), b.d, half_digit(b.d)) << node;
  }

  // Bearings: the amplitude table gives half the largest chord of the
  // printed samples, 2.5 degrees apart: at most the semi-major axis (plus
  // the rounding to 5 digits), at least AEL (1 - 0.0218^2 / 2) less rounding.
  int bearing = 0;
  while (after.count(name + ".sweep.bearing" + std::to_string(bearing + 1) + ".csv")) ++bearing;
  ASSERT_GE(amplitude_rows.size(), static_cast<std::size_t>(bearing));
  for (int k = 1; k <= bearing; ++k) {
    const auto rows = csv_rows(after.at(name + ".sweep.bearing" + std::to_string(k) + ".csv"));
    ASSERT_EQ(rows.size(), 2u);
    const double ael = std::stod(rows[1][5]);
    const double row = amplitude_rows[amplitude_rows.size() - static_cast<std::size_t>(bearing) +
                                      static_cast<std::size_t>(k) - 1];
    EXPECT_LE(row, ael * (1.0 + 1e-4)) << "bearing " << k;
    EXPECT_GE(row, ael * (1.0 - 3e-4)) << "bearing " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SweepAtOwnSpeed,
                         ::testing::Values(CaseSpeed{"example", "rotor001", "6000"},
                                           CaseSpeed{"train", "train   ", "3000"},
                                           CaseSpeed{"smoke", "smoke001", "3000"}),
                         [](const auto& info) { return std::string(info.param.folder); });

// The summary of a sweep of the example case across its first critical speed
// agrees with the node tables it summarises: the refined critical speed lies
// within a step of the table's largest semi-major axis and is not lower there.
TEST(SweepFiles, SummaryOfTheExampleCase) {
  ScratchCase run("sweep-peaks");
  run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 4000:8000:10"), 0) << run.errors();
  const auto files = run.results();
  const auto summary = csv_rows(files.at("rotor001.sweep.summary.csv"));
  ASSERT_GE(summary.size(), 2u);
  EXPECT_EQ(summary[0][3], "semi-major axis [m 0-peak]");
  int peaks = 0;
  for (std::size_t i = 1; i < summary.size(); ++i) {
    const std::vector<std::string>& p = summary[i];
    ASSERT_EQ(p.size(), 13u);
    if (p[1] != "critical speed" || p[0].rfind("node ", 0) != 0) continue;
    ++peaks;
    const std::string node = p[0].substr(5);
    const auto table = csv_rows(files.at("rotor001.sweep.node" + node + ".csv"));
    ASSERT_EQ(table.size(), 402u);  // header and 401 speeds
    // The example's first mode is the only peak between 4000 and 8000 rpm.
    std::size_t top = 1;
    for (std::size_t r = 1; r < table.size(); ++r) {
      if (std::stod(table[r][5]) > std::stod(table[top][5])) top = r;
    }
    const double nc = std::stod(p[2]), n1 = std::stod(p[4]), n2 = std::stod(p[5]);
    EXPECT_NEAR(nc, std::stod(table[top][0]), 10.0) << "node " << node;
    EXPECT_GE(std::stod(p[3]), std::stod(table[top][5]) * (1 - 1e-6)) << "node " << node;
    EXPECT_LT(n1, nc);
    EXPECT_GT(n2, nc);
    EXPECT_NEAR(std::stod(p[6]), nc / (n2 - n1), 2e-3) << "node " << node;
    // The case's own 6000 rpm is the operating range; the mode lies above it.
    EXPECT_EQ(p[7], "above");
    EXPECT_NEAR(std::stod(p[8]), (nc - 6000.0) / 6000.0 * 100.0, 0.006);
    const double af = std::stod(p[6]);
    EXPECT_NEAR(std::stod(p[9]), std::min(26.0, 10.0 + 17.0 * (1.0 - 1.0 / (af - 1.5))), 0.006);
    EXPECT_EQ(p[11], std::stod(p[8]) >= std::stod(p[9]) ? "pass" : "fail");
  }
  EXPECT_EQ(peaks, 5);  // every listed node
  EXPECT_THAT(run.console(), HasSubstr("verdict: "));
}

// A table of oil-film coefficients that does not change with speed gives the
// same files, byte for byte, as the fixed coefficients; another unit scales
// every amplitude and says so in the header.
TEST(SweepFiles, ConstantTableAndUnits) {
  const auto sweep_files = [](const std::string& gabv, const std::string& arguments) {
    ScratchCase run("sweep-table");
    run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "rotor");
    if (!gabv.empty()) run.write_input("rotor001.gabv", gabv);
    EXPECT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 5000:7000:50 " + arguments), 0) << run.errors();
    auto files = run.results();
    files.erase("rotor001.sweep.log");  // it holds the fingerprint of other inputs
    return std::make_pair(files, run.errors());
  };
  using kormal::testing::example_bearing_table;
  const std::string gabv = example_bearing_table({"1000", "6000", "9000"});
  const auto [plain, plain_errors] = sweep_files("", "");
  const auto [tabled, tabled_errors] = sweep_files(gabv, "");
  EXPECT_EQ(plain, tabled);
  EXPECT_THAT(tabled_errors, ::testing::Not(HasSubstr("warning")));

  // A table from 6000 rpm up: one warning naming it.
  const auto [short_table, warning] = sweep_files(example_bearing_table({"6000", "9000"}), "");
  EXPECT_THAT(warning, HasSubstr("warning: dan/rotor001.gabv does not cover"));

  const auto [um, um_errors] = sweep_files("", "--units um --pk-pk");
  const auto metres = csv_rows(plain.at("rotor001.sweep.node8.csv"));
  const auto micrometres = csv_rows(um.at("rotor001.sweep.node8.csv"));
  EXPECT_EQ(micrometres[0][5], "semi-major axis [um pk-pk]");
  ASSERT_EQ(metres.size(), micrometres.size());
  for (std::size_t r = 1; r < metres.size(); ++r) {
    EXPECT_NEAR(std::stod(micrometres[r][5]), 2e6 * std::stod(metres[r][5]), 1e-8 * std::stod(micrometres[r][5]));
    EXPECT_EQ(micrometres[r][6 + 1], metres[r][6 + 1]);  // angles stay
  }
}

// The overhung-disk example in both element models: the peak of the
// unbalance response lies at the critical speed of the disk's
// two-degree-of-freedom model.
TEST(SweepProgram, OverhungDiskCriticalSpeedInBothElementModels) {
  using kormal::testing::OverhungDisk;
  struct Model {
    const char* arguments;
    double critical;
  };
  const Model models[] = {
      {"--model textbook --rpm 1880:1930:1", OverhungDisk::critical_rpm(OverhungDisk::textbook_inertia())},
      {"--rpm 1240:1290:1", OverhungDisk::critical_rpm(OverhungDisk::legacy_inertia())},
  };
  EXPECT_NEAR(models[0].critical, 1906.85, 0.01);
  EXPECT_NEAR(models[1].critical, 1262.69, 0.01);
  for (const Model& model : models) {
    SCOPED_TRACE(model.arguments);
    ScratchCase run("sweep-overhung");
    run.copy_inputs_from(fs::path(KORMAL_EXAMPLES) / "overhung");
    ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, model.arguments), 0) << run.errors();
    const auto summary = csv_rows(run.results().at("overhung.sweep.summary.csv"));
    std::size_t peaks = 0;
    for (const auto& row : summary) {
      if (row.size() < 3 || row[1] != "critical speed") continue;
      ++peaks;
      // The peak, refined between the points of a 1 rpm grid and shifted by
      // the light damping, within 1 rpm.
      EXPECT_NEAR(std::stod(row[2]), model.critical, 1.0) << row[0];
    }
    EXPECT_EQ(peaks, 4u);  // nodes 5 and 13, both journals
  }
}

TEST(ElementModelNote, NamesTheDiskAndBothInertias) {
  RotorModel model = Jeffcott::model(3000.0);
  model.ro = model.rod;  // the same density: J + X and Id - Ip of one disk
  const double m = Jeffcott::disk_mass(), r2 = 0.0225, h2 = 0.0009;
  char legacy[32], textbook[32];
  std::snprintf(legacy, sizeof legacy, "J+X = %.5g kg m^2", m * r2 / 2.0 + m * (r2 / 4.0 + h2 / 12.0));
  std::snprintf(textbook, sizeof textbook, "Id-Ip = %.5g kg m^2", m * (3.0 * r2 + h2) / 12.0 - m * r2 / 2.0);
  const std::string note = programs::legacy_model_note(model);
  EXPECT_THAT(note, HasSubstr("1 disk at 3000 rpm: disk 1 (node " + std::to_string(model.nwd(1)) + ")"));
  EXPECT_THAT(note, HasSubstr(legacy));
  EXPECT_THAT(note, HasSubstr(textbook));
  EXPECT_EQ(note.find('\n'), std::string::npos);
  model.rpm = 0.0;
  EXPECT_EQ(programs::legacy_model_note(model), "");
}

TEST(SweepProgram, ExitStatusAndMessages) {
  struct Case {
    const char* folder;
    const char* arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"smoke", "", 2, "the speeds are missing"},
      {"smoke", "--rpm 3000:1000:10", 2, "--rpm"},
      {"smoke", "--rpm 1000 --extra", 2, "unexpected argument"},
      {"badvalue", "--rpm 3000", 2, "BLAD DANYCH: plik dan/smoke001.gaf"},
      {"zeropivot", "--rpm 1000,3000", 3, "(at 1000 rpm)"},
      {"zeropivot", "--rpm 1000:1900:100 --jobs 4", 3, "(at 1000 rpm)"},  // the first speed, not the first done
      {"smoke", "--rpm 1000 --jobs 0", 2, "--jobs: '0' is not a number of threads"},
      {"smoke", "--rpm 1000 --jobs 2x", 2, "--jobs: '2x' is not a number of threads"},
      {"smoke", "--rpm 1000 --jobs", 2, "--jobs needs a value"},
      {"smoke", "--rpm 1000 --model Textbook", 2, "--model: expected legacy or textbook"},
      {"smoke", "--rpm 1000 --units mm", 2, "--units: expected m, um or mil, not 'mm'"},
      {"smoke", "--rpm 1000 --mcs -5", 2, "--mcs: speed -5 rpm is negative"},
      {"smoke", "--rpm 1000 --min-rpm 7000 --mcs 6000", 2, "--min-rpm 7000 is above the maximum continuous speed 6000"},
      {"smoke", "--rpm 1000 --mcs 6000 --trip 5000", 2, "--trip 5000 is below the maximum continuous speed 6000"},
  };
  for (const Case& c : cases) {
    ScratchCase run(std::string("sweep-status-") + c.folder);
    run.copy_inputs_from(fs::path(KORMAL_TEST_DATA) / "cases" / c.folder);
    EXPECT_EQ(run.run(KORMAL_SWEEP_EXE, c.arguments), c.status) << c.folder << " " << c.arguments;
    const std::string errors = run.errors();
    EXPECT_THAT(errors, HasSubstr(c.message)) << c.folder << " " << c.arguments << ": " << errors;
  }
}

// Every file of a sweep, the log and the summary of the refined peaks
// included, is the same byte for byte whether the speeds and the peaks are
// solved by one thread or shared among several.
TEST(SweepProgram, FilesDoNotDependOnTheNumberOfThreads) {
  std::map<std::string, std::string> one_thread;
  for (const char* jobs : {"1", "3", "8"}) {
    ScratchCase run(std::string("sweep-jobs-") + jobs);
    run.copy_inputs_from(fs::path(KORMAL_TEST_DATA) / "cases" / "train");
    ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, std::string("--rpm 500:12000:250 --jobs ") + jobs), 0) << run.errors();
    const auto files = run.results();
    ASSERT_EQ(files.count("train   .sweep.log"), 1u);
    if (one_thread.empty()) {
      one_thread = files;
      // Several peaks refined off the grid of 250 rpm steps.
      int refined = 0;
      for (const std::string& line : split_lines(files.at("train   .sweep.summary.csv"))) {
        const std::vector<std::string_view> f = csv_fields(line);
        if (f.size() > 2 && f[1] == "critical speed") refined += std::fmod(std::stod(std::string(f[2])), 250.0) != 0.0;
      }
      EXPECT_GE(refined, 5);
      continue;
    }
    EXPECT_EQ(files, one_thread) << jobs << " threads";
  }
}

}  // namespace
}  // namespace kormal::sweep

#else
TEST(SpeedSweep, ToolsNotBuilt) { GTEST_SKIP() << "configure with KORMAL_TOOLS=ON"; }
#endif
