// The band solver eliminates within the profile of the band and falls back to
// complete steps at the first zero pivot or non-finite value; the streamed
// solve, which takes the rows one by one and keeps only the upper factor,
// hands such systems over and must otherwise give the whole solver's bits. Whatever path it
// takes, its solution must carry the same bits as the plain elimination over
// all band columns (a zero may differ in sign only, which no printed digit
// shows; a NaN must stay a NaN). Checked against a literal transcription of
// the elimination on systems built to reach every path.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"
#include "solver/band_solve.h"
#include "solver/rows_ahead.h"
#include "solver/streamed_band_solve.h"
#include "tests/support/literal_band_solve.h"

namespace kormal {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Same bits, but +0 and -0 alike and any NaN like any NaN.
bool same(double u, double v) {
  if (std::isnan(u) || std::isnan(v)) return std::isnan(u) && std::isnan(v);
  if (u == 0.0 && v == 0.0) return true;
  return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
}

// A band system shaped like an assembled rotor: every entry of the band may be
// an exact zero (with either sign) with the given probability, the diagonal
// dominates; `outside` fills the band places that lie outside the matrix.
struct System {
  int n;
  int mband;
  BandMatrix<cplx> a;
  std::vector<cplx> b;
};

System random_system(int n, int mband, unsigned seed, double zeros) {
  System s{n, mband, BandMatrix<cplx>(n, mband), std::vector<cplx>(static_cast<std::size_t>(n))};
  const int m = (mband - 1) / 2;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_real_distribution<double> p(0.0, 1.0);
  for (int r = 1; r <= n; ++r) {
    double off = 0.0;
    for (int j = 1; j <= mband; ++j) {
      const int c = r + j - m - 1;
      if (c < 1 || c > n) {
        s.a(r, j) = cplx(7.0, -3.0);  // never part of the matrix
        continue;
      }
      if (c == r) continue;
      cplx v(u(gen), u(gen));
      if (p(gen) < zeros) v = p(gen) < 0.5 ? cplx(0.0, -0.0) : cplx(-0.0, 0.0);
      s.a(r, j) = v;
      off += std::abs(v);
    }
    s.a(r, m + 1) = std::polar(2.0 * off + 1.0, 3.0 * u(gen));
    s.b[static_cast<std::size_t>(r - 1)] = cplx(u(gen), u(gen));
  }
  return s;
}

// The rows of a system handed out one by one, as a streamed solve takes them.
class SystemRows : public BandRowSource {
 public:
  explicit SystemRows(const System& s) : s_(s) {}
  void band_row(int r, cplx* row) override {
    EXPECT_EQ(r, next_++) << "rows out of order";
    for (int j = 1; j <= s_.mband; ++j) row[j - 1] = s_.a(r, j);
  }

 private:
  const System& s_;
  int next_ = 1;
};

// The rows of a system for any thread to form, in any order.
class AnyRows : public BandRowSource {
 public:
  explicit AnyRows(const System& s) : s_(s) {}
  void band_row(int r, cplx* row) override {
    for (int j = 1; j <= s_.mband; ++j) row[j - 1] = s_.a(r, j);
  }

 private:
  const System& s_;
};

// The streamed solve of the rows formed ahead by three threads, in blocks of
// m + 1 rows (the elimination works on them in place, its rows reaching from
// one block into the next at every block's end) or of m rows (too short for
// that: they are copied): the same outcome and bits as the solve of the rows
// one by one.
void expect_rows_ahead_as_rows(const System& s, StreamedSolve outcome, const Array1<cplx>& solution,
                               const std::string& label) {
  const int m = (s.mband - 1) / 2;
  for (const int block_rows : {m + 1, std::max(1, m)}) {
    AnyRows a(s), b(s), c(s);
    RowsAhead ahead({&a, &b, &c}, s.n, s.mband, block_rows);
    Array1<cplx> x(s.n);
    std::copy(s.b.begin(), s.b.end(), x.data());
    StreamedSolveStorage storage;
    EXPECT_EQ(solve_band_rows(s.n, s.mband, ahead, x, storage), outcome) << label << ", blocks of " << block_rows;
    if (outcome == StreamedSolve::kSolved) {
      EXPECT_EQ(std::memcmp(x.data(), solution.data(), sizeof(cplx) * static_cast<std::size_t>(s.n)), 0)
          << label << ", blocks of " << block_rows << ": the solution differs in its bits";
    }
  }
}

// The streamed solve of the system: kSolved with the same bits as the solver
// on the whole band, or kNeedsCompleteSteps.
StreamedSolve expect_streamed_as_whole(const System& s, const std::string& label) {
  BandMatrix<cplx> a = s.a;
  Array1<cplx> whole(s.n);
  std::copy(s.b.begin(), s.b.end(), whole.data());
  Array1<cplx> streamed = whole;
  const bool solved = solve_band_system(s.n, s.mband, a, whole).solved();
  SystemRows rows(s);
  StreamedSolveStorage storage;
  const StreamedSolve outcome = solve_band_rows(s.n, s.mband, rows, streamed, storage);
  if (outcome == StreamedSolve::kSolved) {
    EXPECT_TRUE(solved) << label;
    EXPECT_EQ(std::memcmp(streamed.data(), whole.data(), sizeof(cplx) * static_cast<std::size_t>(s.n)), 0)
        << label << ": the streamed solution differs in its bits";
  }
  expect_rows_ahead_as_rows(s, outcome, streamed, label);
  return outcome;
}

// Solves with both and compares; `label` names the case in a failure.
void expect_same_solution(const System& s, const std::string& label) {
  BandMatrix<cplx> a = s.a;
  Array1<cplx> b(s.n);
  std::copy(s.b.begin(), s.b.end(), b.data());
  BandMatrix<cplx> ra = s.a;
  std::vector<cplx> rb = s.b;
  ASSERT_TRUE(testing::literal_band_solve(s.n, s.mband, ra, rb)) << label << ": test system is singular";
  ASSERT_TRUE(solve_band_system(s.n, s.mband, a, b).solved()) << label;
  for (int r = 1; r <= s.n; ++r) {
    const cplx want = rb[static_cast<std::size_t>(r - 1)];
    ASSERT_TRUE(same(b(r).real(), want.real()) && same(b(r).imag(), want.imag()))
        << label << " row " << r << ": " << b(r).real() << " " << b(r).imag() << " instead of "
        << want.real() << " " << want.imag();
  }
}

struct Shape {
  int n;
  int mband;
};
constexpr Shape kShapes[] = {{2, 1}, {8, 3}, {16, 15}, {40, 15}, {200, 23}, {150, 63}, {70, 31}};

TEST(CbandProfile, RegularSystemsWithExactZerosInTheBand) {
  for (const Shape sh : kShapes) {
    for (const double zeros : {0.0, 0.3, 0.8}) {
      const System s = random_system(sh.n, sh.mband, static_cast<unsigned>(sh.n * 31 + sh.mband), zeros);
      const std::string label = "n " + std::to_string(sh.n) + " mband " + std::to_string(sh.mband) +
                                " zeros " + std::to_string(zeros);
      expect_same_solution(s, label);
      EXPECT_EQ(expect_streamed_as_whole(s, label),
                sh.n > sh.mband ? StreamedSolve::kSolved : StreamedSolve::kNeedsCompleteSteps)
          << label;
    }
  }
}

// Column k zero on and above the diagonal and `gap` rows below it: the pivot
// is exactly zero and a row `gap + 1` below is interchanged, from the first
// step, a middle one, or the last rows on.
TEST(CbandProfile, ZeroPivotSwitchesToCompleteSteps) {
  for (const Shape sh : {Shape{40, 15}, Shape{200, 23}, Shape{150, 63}}) {
    const int m = (sh.mband - 1) / 2;
    for (const int k : {1, 2, sh.n / 2, sh.n - m - 1}) {
      for (const int gap : {0, 1}) {
        System s = random_system(sh.n, sh.mband, static_cast<unsigned>(k * 7 + gap), 0.2);
        for (int r = std::max(1, k - m); r <= std::min(sh.n, k + gap); ++r) {
          s.a.at(r, k) = cplx(0.0, 0.0);
        }
        const std::string label = "zero pivot at " + std::to_string(k) + " mband " +
                                  std::to_string(sh.mband) + " gap " + std::to_string(gap);
        expect_same_solution(s, label);
        EXPECT_EQ(expect_streamed_as_whole(s, label), StreamedSolve::kNeedsCompleteSteps) << label;
      }
    }
  }
}

// An infinity or a NaN in the lower part (a factor), on the diagonal, in the
// upper part (a pivot row), or in the right-hand side; a pivot so small that
// its squared modulus underflows, or so large that it overflows.
TEST(CbandProfile, NonFiniteValuesSpreadAsInThePlainElimination) {
  struct Poke {
    const char* what;
    int dr;  // row offset from the middle row
    int dc;  // column offset from that row's diagonal
    cplx value;
    bool hands_over;  // the streamed solve must leave it to the complete steps
  };
  const Poke pokes[] = {
      {"inf factor", 2, -2, cplx(kInf, 0.0), true},       {"nan factor", 1, -1, cplx(0.0, kNaN), true},
      {"nan pivot", 0, 0, cplx(kNaN, 1.0), true},         {"inf pivot", 0, 0, cplx(kInf, kInf), true},
      {"inf upper", 0, 3, cplx(1.0, kInf), false},        {"nan upper", -1, 2, cplx(kNaN, kNaN), false},
      {"tiny pivot", 0, 0, cplx(1e-170, -1e-170), false}, {"huge pivot", 0, 0, cplx(1e160, 1e160), true},
      {"huge upper", 0, 1, cplx(1e307, 0.0), false},
  };
  for (const Shape sh : {Shape{40, 15}, Shape{150, 63}}) {
    for (const Poke& poke : pokes) {
      System s = random_system(sh.n, sh.mband, 99u, 0.3);
      const int r = sh.n / 2 + poke.dr;
      s.a.at(r, r + poke.dc) = poke.value;
      const std::string label = std::string(poke.what) + " mband " + std::to_string(sh.mband);
      expect_same_solution(s, label);
      const StreamedSolve outcome = expect_streamed_as_whole(s, label);
      // Otherwise it may still hand over (an upper entry can make a later
      // factor non-finite), which is never wrong.
      if (poke.hands_over) {
        EXPECT_EQ(outcome, StreamedSolve::kNeedsCompleteSteps) << label;
      }
    }
    for (const cplx value : {cplx(kInf, 0.0), cplx(kNaN, 0.0)}) {
      System s = random_system(sh.n, sh.mband, 5u, 0.3);
      s.b[static_cast<std::size_t>(sh.n - 3)] = value;
      const std::string label = "non-finite right-hand side mband " + std::to_string(sh.mband);
      expect_same_solution(s, label);
      EXPECT_EQ(expect_streamed_as_whole(s, label), StreamedSolve::kSolved) << label;
    }
  }
}

}  // namespace
}  // namespace kormal
