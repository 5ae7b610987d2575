// The stability of the rotor in the sweep's review: a rotor whose steady-state
// response does not exist (a mode growing at a critical speed or at MCS) fails
// the review, one with little damping gets a warning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "model/case_writer.h"
#include "sweep/stability_review.h"
#include "textio/csv.h"
#include "tests/support/jeffcott.h"
#include "tests/support/scratch_case.h"

namespace kormal::sweep {
namespace {

using ::testing::HasSubstr;
using testing::Jeffcott;
using testing::ScratchCase;
using testing::read_file;
using testing::split_lines;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StabilityVerdict, NegativeLogDecrementFailsBelowATenthWarns) {
  struct Case {
    double log_dec;
    Verdict verdict;
    bool warning;
    const char* note;
  };
  const Case cases[] = {
      {-0.135, Verdict::kFail, false, "unstable: no steady-state response"},
      {-kInf, Verdict::kFail, false, "unstable: no steady-state response"},  // grows without oscillating
      {-1e-9, Verdict::kPass, true, "warning: log decrement below 0.1"},     // an undamped mode, rounded
      {0.0, Verdict::kPass, true, "warning: log decrement below 0.1"},
      {0.0999, Verdict::kPass, true, "warning: log decrement below 0.1"},
      {0.1, Verdict::kPass, false, ""},
      {kInf, Verdict::kPass, false, ""},  // overdamped, decaying
  };
  for (const Case& c : cases) {
    StabilityCheck check;
    judge_log_dec(c.log_dec, check);
    EXPECT_EQ(check.verdict, c.verdict) << c.log_dec;
    EXPECT_EQ(check.warning, c.warning) << c.log_dec;
    EXPECT_EQ(check.note, c.note) << c.log_dec;
  }
}

ReviewedPeak peak(double rpm, assessment::PeakKind kind = assessment::PeakKind::kInterior) {
  ReviewedPeak p;
  p.peak.rpm = rpm;
  p.peak.kind = kind;
  return p;
}

// One check per mode (its peaks at several places within 2 %, at the lowest),
// none for a maximum at an end of the sweep, and MCS when there is a range.
TEST(StabilityVerdict, SpeedsAreTheCriticalSpeedsAndMcs) {
  SweepReview review;
  review.peaks = {peak(6270.0), peak(6209.0), peak(12000.0, assessment::PeakKind::kRisingAtEnd), peak(6300.0),
                  peak(9500.0), peak(1000.0, assessment::PeakKind::kFallingAtStart)};
  std::vector<StabilitySpeed> speeds = stability_speeds(review);
  ASSERT_EQ(speeds.size(), 2u);
  EXPECT_STREQ(speeds[0].at, "Nc");
  EXPECT_EQ(speeds[0].rpm, 6209.0);
  EXPECT_EQ(speeds[1].rpm, 9500.0);
  review.range = assessment::OperatingRange{5000.0, 9000.0, 9450.0};
  speeds = stability_speeds(review);
  ASSERT_EQ(speeds.size(), 3u);
  EXPECT_STREQ(speeds[2].at, "MCS");
  EXPECT_EQ(speeds[2].rpm, 9000.0);
}

// The forward whirl of the Jeffcott rotor with a cross-coupled stiffness Q at
// the disk (force -K q with k_xy = Q, k_yx = -Q): in z = x + i y,
// M z'' + c z' + (k - i Q) z = 0, and the forward root (Im > 0) of
// M s^2 + c s + k - i Q = 0 grows once Q > c sqrt(k / M).
std::complex<double> forward_root(double q, double c) {
  const double mass = Jeffcott::disk_mass(), k = Jeffcott::stiffness();
  const std::complex<double> root = std::sqrt(std::complex<double>(c * c - 4.0 * mass * k, 4.0 * mass * q));
  const std::complex<double> a = (-c + root) / (2.0 * mass), b = (-c - root) / (2.0 * mass);
  return a.imag() > 0.0 ? a : b;
}

// The log decrement printed in a note "... with log decrement X" or "...; ...".
double printed_log_dec(const std::string& note) {
  const std::string key = "with log decrement ";
  const std::size_t at = note.find(key);
  return at == std::string::npos ? std::nan("") : std::stod(note.substr(at + key.size()));
}

double printed_hz(const std::string& note) {
  const std::string key = "least damped mode ";
  const std::size_t at = note.find(key);
  return at == std::string::npos ? std::nan("") : std::stod(note.substr(at + key.size()));
}

// A seal's cross coupling rising with speed (the table of seal coefficients
// against speed, linear in between): stable with little damping at the
// critical speed, unstable at MCS. The review fails at MCS with the reason,
// warns at the critical speed, and both decrements and frequencies are the
// closed form's at the speeds checked.
TEST(StabilityReview, CrossCoupledRotorUnstableAtMcsFailsTheSweep) {
  ScratchCase run("stability-mcs");
  const double beta = 1.0e-4, c = beta * Jeffcott::stiffness();  // [N s/m] at the disk
  write_case(run.root().string(), "jeffcott", Jeffcott::model(3000.0, beta, Jeffcott::kWithSeal, Jeffcott::kSealGround), "test");
  // Q = 0 at 1000 rpm to 3e5 N/m at 10000 rpm, entered in the program's sign
  // (a restoring coefficient negative): ukxy = -Q, ukyx = +Q.
  const auto q_at = [](double rpm) { return 3.0e5 * (rpm - 1000.0) / 9000.0; };
  std::string table;
  for (int line = 1; line <= 9; ++line) table += "seal coefficients against speed\n";
  table += "2\n1000 0 0 0 0 0 0 0 0\n10000 0 -3e5 3e5 0 0 0 0 0\n";
  run.write_input("jeffcott.gauv", table);
  // The threshold c sqrt(k / M) = 1.34e5 N/m lies at 5000 rpm: the critical
  // speed (4130 rpm) is stable, MCS is not.
  ASSERT_EQ(run.run(KORMAL_SWEEP_EXE, "--rpm 2000:6000:25 --min-rpm 8000 --mcs 9000 --jobs 2"), 0) << run.errors();
  const std::string summary = read_file(run.root() / "wyn" / "jeffcott.sweep.summary.csv");
  int checked = 0;
  for (const std::string& line : split_lines(summary)) {
    const std::vector<std::string_view> f = csv_fields(line);
    if (f.size() != 13 || f[1].rfind("stability at ", 0) != 0) continue;
    ++checked;
    const double rpm = std::stod(std::string(f[2]));
    const std::string note(f[12]);
    const std::complex<double> s = forward_root(q_at(rpm), c);
    const double log_dec = -2.0 * Jeffcott::pi() * s.real() / s.imag();
    SCOPED_TRACE(line);
    EXPECT_NEAR(printed_log_dec(note), log_dec, 2e-4);
    EXPECT_NEAR(printed_hz(note), s.imag() / (2.0 * Jeffcott::pi()), 0.01);
    EXPECT_THAT(note, HasSubstr(" forward "));
    if (f[1] == "stability at MCS") {
      EXPECT_EQ(rpm, 9000.0);
      EXPECT_LT(log_dec, -0.1);
      EXPECT_EQ(f[11], "fail");
      EXPECT_THAT(note, HasSubstr("unstable: no steady-state response"));
    } else {
      EXPECT_EQ(f[1], "stability at Nc");
      const double critical = std::sqrt(Jeffcott::stiffness() / Jeffcott::disk_mass()) * 30.0 / Jeffcott::pi();
      EXPECT_NEAR(rpm, critical, 0.01 * critical);
      EXPECT_GT(log_dec, 0.0);
      EXPECT_LT(log_dec, 0.1);
      EXPECT_EQ(f[11], "pass");
      EXPECT_THAT(note, HasSubstr("warning: log decrement below 0.1"));
    }
  }
  EXPECT_EQ(checked, 2);
  EXPECT_THAT(run.console(), HasSubstr("rotor: stability at MCS 9000.0 rpm: least damped mode "));
  EXPECT_THAT(run.console(), HasSubstr(": fail (unstable: no steady-state response)\n"));
  EXPECT_THAT(run.console(), HasSubstr(" 1 warning\n"));
  EXPECT_THAT(run.errors(), HasSubstr("kormalw-sweep: warning: the rotor is unstable at MCS 9000.0 rpm: "));
}

// The same rotor with a constant Q = 3e5 N/m, above the threshold: the modal
// tool names the growing forward mode (its decrement the closed form's), and
// its stability scan says that Q0 = 0 means the rotor is unstable already.
TEST(StabilityReview, ModalToolNamesTheUnstableModeAndExplainsQ0OfZero) {
  ScratchCase run("stability-modal");
  const double beta = 1.0e-4, c = beta * Jeffcott::stiffness(), q = 3.0e5;
  RotorModel m = Jeffcott::model(3000.0, beta, Jeffcott::kWithSeal, Jeffcott::kSealGround);
  m.ukxy(1) = -q;
  m.ukyx(1) = q;
  write_case(run.root().string(), "jeffcott", m, "test");
  ASSERT_EQ(run.run(KORMAL_MODAL_EXE, "--stability 8"), 0) << run.errors();
  const std::complex<double> s = forward_root(q, c);
  const double log_dec = -2.0 * Jeffcott::pi() * s.real() / s.imag();
  ASSERT_LT(log_dec, 0.0);
  const std::string key = "Hz, forward, log decrement ";
  const std::size_t at = run.errors().find(key);
  ASSERT_NE(at, std::string::npos) << run.errors();
  EXPECT_NEAR(std::stod(run.errors().substr(at + key.size())), log_dec, 2e-4);
  const std::string line = "at 3000 rpm is unstable (";
  const std::size_t hz = run.errors().find(line);
  ASSERT_NE(hz, std::string::npos);
  EXPECT_NEAR(std::stod(run.errors().substr(hz + line.size())), s.imag() / (2.0 * Jeffcott::pi()), 0.001);
  EXPECT_THAT(run.errors(), HasSubstr("): the rotor has no steady running there\n"));
  EXPECT_THAT(run.console(), HasSubstr("kormalw-modal: Q0 = 0 N/m at node 8: the least damped forward mode at 3000 "
                                       "rpm is unstable without any cross coupling (log decrement "));
}

}  // namespace
}  // namespace kormal::sweep
