// The review rules and the peak search of the speed sweep, against hand
// values and the closed form of a Jeffcott rotor.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <string>
#include <vector>

#include "assessment/amplitude_limit.h"
#include "assessment/amplitude_units.h"
#include "assessment/grid_peaks.h"
#include "assessment/peak_clusters.h"
#include "assessment/peak_refinement.h"
#include "assessment/rational_fit.h"
#include "assessment/separation_margin.h"
#include "assessment/shared_refinement.h"

namespace {

using namespace kormal::assessment;

// --- required separation margin ------------------------------------------

struct MarginCase {
  const char* name;
  std::optional<double> af;
  Side side;
  double expected;  // [%], by hand
};

class RequiredMargin : public ::testing::TestWithParam<MarginCase> {};

TEST_P(RequiredMargin, FollowsTheRuleAtItsBranchPoints) {
  const MarginCase& c = GetParam();
  EXPECT_NEAR(required_margin(c.af, c.side), c.expected, 1e-9);
}

// 17 (1 - 1/(3.55 - 1.5)) = 17 * 1.05 / 2.05; the caps are reached at AF = 18.5.
INSTANTIATE_TEST_SUITE_P(
    Branches, RequiredMargin,
    ::testing::Values(MarginCase{"Af2_49Below", 2.49, Side::kBelow, 0.0},
                      MarginCase{"Af2_49Above", 2.49, Side::kAbove, 0.0},
                      MarginCase{"Af2_5Below", 2.5, Side::kBelow, 0.0},
                      MarginCase{"Af2_5Above", 2.5, Side::kAbove, 10.0},
                      MarginCase{"Af3_55Below", 3.55, Side::kBelow, 17.0 * 1.05 / 2.05},
                      MarginCase{"Af3_55Above", 3.55, Side::kAbove, 10.0 + 17.0 * 1.05 / 2.05},
                      MarginCase{"Af18_5Below", 18.5, Side::kBelow, 16.0},
                      MarginCase{"Af18_5Above", 18.5, Side::kAbove, 26.0},
                      MarginCase{"Af1000Below", 1000.0, Side::kBelow, 16.0},
                      MarginCase{"Af1000Above", 1000.0, Side::kAbove, 26.0},
                      MarginCase{"UnknownBelow", std::nullopt, Side::kBelow, 16.0},
                      MarginCase{"UnknownAbove", std::nullopt, Side::kAbove, 26.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeparationMargin, CountsFromTheMinimumBelowAndFromMcsAbove) {
  const OperatingRange range{3000, 3600, 3780};
  EXPECT_NEAR(separation_margin(2000, range), 100.0 / 3.0, 1e-12);
  EXPECT_NEAR(separation_margin(4500, range), 25.0, 1e-12);
  EXPECT_NEAR(separation_margin(3100, range), -100.0 / 30.0, 1e-12);  // nearer the minimum
  EXPECT_NEAR(separation_margin(3500, range), -100.0 / 36.0, 1e-12);  // nearer mcs
  EXPECT_EQ(side_of(3000, range), Side::kBelow);
  EXPECT_EQ(side_of(3600, range), Side::kAbove);
  EXPECT_EQ(side_of(3300, range), Side::kWithin);
}

TEST(MarginVerdict, PassesWhenTheMarginReachesTheRequirement) {
  const OperatingRange range{3000, 3600, 3780};
  // AF 10: 17 (1 - 1/8.5) = 15 % below, 25 % above.
  const MarginVerdict below = margin_verdict(2000, 10.0, range);
  EXPECT_NEAR(below.required, 15.0, 1e-12);
  EXPECT_TRUE(below.pass);
  const MarginVerdict at_limit = margin_verdict(4500, 10.0, range);
  EXPECT_NEAR(at_limit.required, 25.0, 1e-12);
  EXPECT_TRUE(at_limit.pass);
  EXPECT_FALSE(margin_verdict(4400, 10.0, range).pass);
  EXPECT_FALSE(margin_verdict(3300, 10.0, range).pass);
  EXPECT_TRUE(margin_verdict(3300, 2.0, range).pass);  // critically damped: no margin required
}

TEST(AmplitudeLimit, IsCappedAt25_4MicrometresUpTo12000Rpm) {
  EXPECT_DOUBLE_EQ(amplitude_limit(3000), 25.4e-6);
  EXPECT_DOUBLE_EQ(amplitude_limit(12000), 25.4e-6);
  EXPECT_NEAR(amplitude_limit(48000), 12.7e-6, 1e-18);
}

// --- units ----------------------------------------------------------------

TEST(AmplitudeUnits, ConvertsAndNamesEveryUnit) {
  const AmplitudeUnits um_pk_pk{LengthUnit::kMicrometre, true};
  const AmplitudeUnits mil{LengthUnit::kMil, false};
  EXPECT_NEAR(in_units(1e-6, um_pk_pk), 2.0, 1e-12);
  EXPECT_NEAR(in_units(25.4e-6, mil), 1.0, 1e-12);
  EXPECT_NEAR(in_units(1e-3, AmplitudeUnits{}), 1e-3, 0.0);
  EXPECT_NEAR(to_metres_0_peak(in_units(3.7e-5, um_pk_pk), um_pk_pk), 3.7e-5, 1e-18);
  EXPECT_EQ(unit_caption(AmplitudeUnits{}), "m 0-peak");
  EXPECT_EQ(unit_caption(um_pk_pk), "um pk-pk");
  EXPECT_EQ(unit_caption_display(um_pk_pk), "\u00b5m pk-pk");
  EXPECT_EQ(unit_caption(AmplitudeUnits{LengthUnit::kMil, true}), "mil pk-pk");
  EXPECT_EQ(parse_length_unit("mil"), LengthUnit::kMil);
  EXPECT_EQ(parse_length_unit("um"), LengthUnit::kMicrometre);
  EXPECT_FALSE(parse_length_unit("mm"));
  const auto read = units_in_header("rpm,x amplitude [um pk-pk],x phase [deg]");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->unit, LengthUnit::kMicrometre);
  EXPECT_TRUE(read->peak_to_peak);
  EXPECT_FALSE(units_in_header("rpm,x phase [deg]"));
}

// --- peaks on a grid ------------------------------------------------------

TEST(GridPeaks, AWiggleInTheLastDigitsOfAFlatMinimumIsNoPeak) {
  const std::vector<double> valley{1.0, 0.5, 0.5, 0.5 + 1e-9, 0.5, 0.5, 1.0};
  const auto peaks = grid_peaks(valley);
  ASSERT_EQ(peaks.size(), 2u);  // only the two ends, each standing 0.5 above the valley
  EXPECT_EQ(peaks[0].kind, PeakKind::kFallingAtStart);
  EXPECT_EQ(peaks[1].kind, PeakKind::kRisingAtEnd);
  EXPECT_NEAR(peaks[1].prominence, 0.5, 1e-12);
}

TEST(GridPeaks, ProminenceAgainstTheHigherBase) {
  // A shoulder on the flank of a larger peak: it rises 0.04 above its valley.
  const std::vector<double> a{0.1, 0.5, 1.0, 0.5, 0.30, 0.34, 0.2, 0.1};
  const auto peaks = grid_peaks(a);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].index, 2u);
  EXPECT_NEAR(peaks[0].prominence, 0.9, 1e-12);  // the right side ends at 0.1, the left at 0.1
  EXPECT_EQ(peaks[1].index, 5u);
  EXPECT_NEAR(peaks[1].prominence, 0.04, 1e-12);
  EXPECT_EQ(grid_peaks(a, 0.2).size(), 1u);  // 0.04 is less than 20 % of 0.34
}

TEST(GridPeaks, ACurveStillRisingAtTheEndIsNamed) {
  const auto peaks = grid_peaks({0.1, 0.2, 0.4, 0.8});
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_EQ(peaks[0].kind, PeakKind::kRisingAtEnd);
  EXPECT_EQ(peaks[0].index, 3u);
}

// --- refinement on the closed form of a Jeffcott rotor --------------------

// Unbalance response of a Jeffcott rotor, r = omega/omega_n: r^2 / |1 - r^2 + 2 i zeta r|.
// Its maximum is at r^2 = 1/(1 - 2 zeta^2), of height 1/(2 zeta sqrt(1 - zeta^2)); the
// half-power points solve (A^2 - 2) u^2 + A^2 (4 zeta^2 - 2) u + A^2 = 0 for u = r^2.
struct Jeffcott {
  double nn = 2747.0;  // undamped natural speed [rpm]
  double zeta = 0.011;
  double amplitude(double rpm) const {
    const double r = rpm / nn;
    return r * r / std::hypot(1.0 - r * r, 2.0 * zeta * r);
  }
  double peak_rpm() const { return nn / std::sqrt(1.0 - 2.0 * zeta * zeta); }
  // The half-power speeds N1 < N2.
  std::pair<double, double> half_power() const {
    const double a2 = 1.0 / (4.0 * zeta * zeta * (1.0 - zeta * zeta));
    const double qa = a2 - 2.0, qb = a2 * (4.0 * zeta * zeta - 2.0), qc = a2;
    const double root = std::sqrt(qb * qb - 4.0 * qa * qc);
    const double u1 = (-qb - root) / (2.0 * qa), u2 = (-qb + root) / (2.0 * qa);
    return {nn * std::sqrt(u1), nn * std::sqrt(u2)};
  }
  double half_power_af() const {
    const auto [n1, n2] = half_power();
    return peak_rpm() / (n2 - n1);
  }
};

class JeffcottRefinement : public ::testing::TestWithParam<double> {};

TEST_P(JeffcottRefinement, NcAndAfDoNotDependOnTheGridStep) {
  const Jeffcott rotor;
  const double step = GetParam();
  std::vector<double> rpm, grid;
  for (double n = 1000.0; n <= 6000.0; n += step) {
    rpm.push_back(n);
    grid.push_back(rotor.amplitude(n));
  }
  int solves = 0;
  const AmplitudeAt amplitude = [&](double n) {
    ++solves;
    return rotor.amplitude(n);
  };
  const auto peaks = grid_peaks(grid);
  ASSERT_EQ(peaks.size(), 1u);
  const RefinedPeak p = refine_peak(rpm, grid, peaks[0], amplitude);
  // Within the stated tolerances of the closed form, whatever the step.
  EXPECT_NEAR(p.rpm, rotor.peak_rpm(), kPeakTolerance);
  ASSERT_TRUE(p.n1 && p.n2 && p.af);
  EXPECT_NEAR(*p.n1, rotor.half_power().first, kHalfPowerTolerance);
  EXPECT_NEAR(*p.n2, rotor.half_power().second, kHalfPowerTolerance);
  EXPECT_NEAR(*p.af, rotor.half_power_af(), 0.001 * rotor.half_power_af());
  EXPECT_NEAR(*p.af, 1.0 / (2.0 * rotor.zeta), 0.01 / (2.0 * rotor.zeta));  // the textbook 1/(2 zeta)
  // 8 to 19 evaluations for steps of 1 to 250 rpm; golden sections and bisections took up to 50.
  EXPECT_LT(solves, 30);
}

INSTANTIATE_TEST_SUITE_P(Steps, JeffcottRefinement, ::testing::Values(1.0, 10.0, 100.0, 250.0),
                         [](const auto& info) { return "Step" + std::to_string(static_cast<int>(info.param)); });

TEST(PeakRefinement, AHalfPowerBandLeavingTheSweepIsNamed) {
  const Jeffcott rotor;
  std::vector<double> rpm, grid;
  for (double n = 2730.0; n <= 2770.0; n += 5.0) {  // inside the band of about 60 rpm
    rpm.push_back(n);
    grid.push_back(rotor.amplitude(n));
  }
  const auto peaks = grid_peaks(grid);
  ASSERT_EQ(peaks.size(), 1u);
  const RefinedPeak p =
      refine_peak(rpm, grid, peaks[0], [&](double n) { return rotor.amplitude(n); });
  EXPECT_NEAR(p.rpm, rotor.peak_rpm(), 0.5);
  EXPECT_EQ(p.below, FlankEnd::kLeavesRange);
  EXPECT_EQ(p.above, FlankEnd::kLeavesRange);
  EXPECT_FALSE(p.af);
}

TEST(PeakRefinement, AnotherModeBeforeTheHalfPowerLevelLeavesAfUnknown) {
  // Two modes close together: the curve rises again between them above the level.
  const Jeffcott first{2000.0, 0.05}, second{2300.0, 0.05};
  const auto both = [&](double n) { return first.amplitude(n) + second.amplitude(n); };
  std::vector<double> rpm, grid;
  for (double n = 1000.0; n <= 4000.0; n += 20.0) {
    rpm.push_back(n);
    grid.push_back(both(n));
  }
  const auto peaks = grid_peaks(grid);
  ASSERT_EQ(peaks.size(), 2u);
  const RefinedPeak p = refine_peak(rpm, grid, peaks[0], both);
  EXPECT_EQ(p.above, FlankEnd::kRisesAgain);
  EXPECT_FALSE(p.n2);
  EXPECT_TRUE(p.n1);
}

TEST(PeakRefinement, TheLevelCrossingOfALineAndOfACurve) {
  const auto line = [](double n) { return n / 1000.0; };
  EXPECT_NEAR(level_crossing(line, {1000.0, 1.0}, {3000.0, 3.0}, 1.5, 0.01), 1500.0, 0.01);
  // Falling: 1/n^2 passes 0.25 at n = 2; the bracket given from either side.
  int evaluations = 0;
  const auto falling = [&](double n) {
    ++evaluations;
    return 1.0 / (n * n);
  };
  EXPECT_NEAR(level_crossing(falling, {3.0, 1.0 / 9.0}, {1.0, 1.0}, 0.25, 1e-6), 2.0, 1e-6);
  EXPECT_LT(evaluations, 12);  // bisection alone needs 21
  // A point exactly at the level is the crossing.
  EXPECT_EQ(level_crossing(line, {1500.0, 1.5}, {3000.0, 3.0}, 1.5, 0.01), 1500.0);
}


// --- rational model of several responses ----------------------------------

// Two responses of the form w^2 sum_k r_k / (w - p_k) with the same poles, a
// third ten orders of magnitude smaller, and one that is zero: the model
// follows every one to the rounding of its own size between the samples.
TEST(RationalFit, FollowsResponsesWithCommonPolesEachToItsOwnSize) {
  const Complex p1(3000.0, 40.0), p2(-3000.0, 40.0), p3(4200.0, 90.0);
  const auto response = [&](int c, double w) -> Complex {
    const Complex s = w * w * 1e-6;
    switch (c) {
      case 0: return s * (1.0 / (w - p1) + 0.3 / (w - p2));
      case 1: return s * (Complex(0.0, 2.0) / (w - p1) + 0.5 / (w - p3));
      case 2: return 1e-10 * s * (1.0 / (w - p3) - 1.0 / (w - p1));
      default: return Complex(0.0, 0.0);
    }
  };
  std::vector<double> x;
  std::vector<std::vector<Complex>> values(4);
  for (double w = 2500.0; w <= 4500.0; w += 125.0) {
    x.push_back(w);
    for (int c = 0; c < 4; ++c) values[static_cast<std::size_t>(c)].push_back(response(c, w));
  }
  const RationalFit fit = RationalFit::fit(x, values, 1e-12, 40);
  EXPECT_LE(fit.residual(), 1e-12);
  // Three poles and the factor w^2: a numerator and denominator of degree 5.
  EXPECT_LE(fit.support_points(), 7u);
  for (double w = 2510.0; w < 4500.0; w += 37.0) {
    for (int c = 0; c < 3; ++c) {
      const Complex exact = response(c, w);
      EXPECT_LE(std::abs(fit.at(static_cast<std::size_t>(c), w) - exact), 1e-9 * std::abs(exact))
          << "component " << c << " at " << w;
    }
    EXPECT_EQ(fit.at(3, w), Complex(0.0, 0.0));
  }
  // At a support point the model is the sample itself.
  for (std::size_t i = 0; i < x.size(); ++i) {
    const Complex at = fit.at(0, x[i]);
    EXPECT_LE(std::abs(at - values[0][i]), 1e-12 * std::abs(values[0][i]));
  }
}

// --- peaks refined together ------------------------------------------------

struct SpanCase {
  const char* name;
  std::vector<double> grid;
  GridPeak peak;
  GridSpan bracket, span;  // by hand
};

class PeakSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(PeakSpans, ReachTheHalfPowerLevelOrTheNextRise) {
  const SpanCase& c = GetParam();
  const GridSpan b = peak_bracket(c.grid.size(), c.peak), s = refinement_span(c.grid, c.peak);
  EXPECT_EQ(b.lo, c.bracket.lo);
  EXPECT_EQ(b.hi, c.bracket.hi);
  EXPECT_EQ(s.lo, c.span.lo);
  EXPECT_EQ(s.hi, c.span.hi);
}

// Half-power level of a peak of 10: 7.07.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeakSpans,
    ::testing::Values(
        // Falls to 5 two points below, to 7 one point above.
        SpanCase{"Interior", {1, 5, 8, 10, 7, 3}, {3, PeakKind::kInterior, 9}, {2, 4}, {1, 4}},
        // Rises again at index 5 after the minimum at 4: the span ends at the minimum.
        SpanCase{"RisesAgain", {1, 10, 9, 8, 7.5, 9, 4}, {1, PeakKind::kInterior, 9}, {0, 2}, {0, 4}},
        // Never falls far enough before the end of the sweep.
        SpanCase{"LeavesRange", {9, 10, 9, 8}, {1, PeakKind::kInterior, 2}, {0, 2}, {0, 3}},
        SpanCase{"RisingAtEnd", {1, 4, 8, 10}, {3, PeakKind::kRisingAtEnd, 9}, {2, 3}, {1, 3}},
        SpanCase{"FallingAtStart", {10, 8, 6}, {0, PeakKind::kFallingAtStart, 4}, {0, 1}, {0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PeakSpans, OverlappingSpansGroupTogetherTouchingOnesNot) {
  // 0-2 and 1-3 overlap, 3-5 only touches them, 5-6 touches 3-5, 8-9 is alone.
  const std::vector<GridSpan> spans{{3, 5}, {0, 2}, {8, 9}, {1, 3}, {5, 6}};
  const std::vector<std::vector<std::size_t>> groups = overlapping_spans(spans);
  const std::vector<std::vector<std::size_t>> expected{{1, 3}, {0}, {4}, {2}};
  EXPECT_EQ(groups, expected);
}

// The complex response of the Jeffcott rotor's disk, r^2 / (1 - r^2 + 2 i zeta r),
// and the same a quarter period later in y: a circle, its semi-major axis the
// modulus. A second place sees half of it.
std::vector<Complex> jeffcott_responses(const Jeffcott& rotor, double rpm) {
  const double r = rpm / rotor.nn;
  const Complex x = r * r / Complex(1.0 - r * r, 2.0 * rotor.zeta * r);
  return {x, Complex(0.0, -1.0) * x, 0.5 * x, Complex(0.0, -0.5) * x};
}

TEST(SharedRefinement, JeffcottPeaksOfTwoPlacesFromAFewSolves) {
  const Jeffcott rotor;
  for (const double step : {10.0, 100.0, 250.0}) {
    std::vector<double> rpm;
    std::vector<double> grid[2];
    ResponseSamples samples;
    for (double n = 1000.0; n <= 6000.0; n += step) rpm.push_back(n);
    for (double n : rpm) {
      const std::vector<Complex> at = jeffcott_responses(rotor, n);
      grid[0].push_back(std::abs(at[0]));
      grid[1].push_back(std::abs(at[2]));
    }
    const GridPeak peak = grid_peaks(grid[0]).at(0);
    std::vector<PlacePeak> peaks{{0, 0, 2, &grid[0], peak}, {1, 2, 2, &grid[1], grid_peaks(grid[1]).at(0)}};
    const GridSpan span = refinement_span(grid[0], peak);
    for (std::size_t i = span.lo > 0 ? span.lo - 1 : 0; i <= std::min(rpm.size() - 1, span.hi + 1); ++i) {
      samples.rpm.push_back(rpm[i]);
      samples.responses.push_back(jeffcott_responses(rotor, rpm[i]));
    }
    int solves = 0;
    const ResponsesAt solve = [&](double n) {
      ++solves;
      return jeffcott_responses(rotor, n);
    };
    const AmplitudeOf amplitude = [](std::size_t, const Complex* c) { return std::abs(c[0]); };
    // Without a further solve there is no second model to compare: nothing
    // is verified, and the peaks are left to the search on true solves.
    const SharedRefinement none = refine_together(rpm, peaks, samples, amplitude, solve, 0);
    EXPECT_EQ(none.solves, 0);
    EXPECT_EQ(solves, 0);
    EXPECT_FALSE(none.verified[0] || none.verified[1]);

    const SharedRefinement r = refine_together(rpm, peaks, samples, amplitude, solve, 12);
    ASSERT_TRUE(r.all_verified()) << "step " << step;
    EXPECT_EQ(r.solves, solves);
    EXPECT_LE(solves, 6) << "step " << step;
    const auto [n1, n2] = rotor.half_power();
    for (std::size_t place = 0; place < 2; ++place) {
      const RefinedPeak& p = r.peaks[place];
      EXPECT_NEAR(p.rpm, rotor.peak_rpm(), 0.1 * kPeakTolerance) << "step " << step;
      const double height = (place == 0 ? 1.0 : 0.5) / (2.0 * rotor.zeta * std::sqrt(1.0 - rotor.zeta * rotor.zeta));
      EXPECT_NEAR(p.amplitude, height, 1e-9 * height);
      ASSERT_TRUE(p.n1 && p.n2);
      EXPECT_NEAR(*p.n1, n1, 0.1 * kHalfPowerTolerance);
      EXPECT_NEAR(*p.n2, n2, 0.1 * kHalfPowerTolerance);
    }
  }
}


}  // namespace
