// Removal of fixed degrees of freedom from band matrices and vectors, and the
// restoration of the solution vector.
//
// Two independent references: the deletion of rows and columns from a dense
// copy of the matrix, and the classic one-degree-of-freedom-at-a-time shifting
// passes written out literally below. The compaction must agree with both bit
// for bit: it only moves data.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"
#include "solver/fixed_dofs.h"

namespace kormal {
namespace {

Array1<int> to_array(const std::vector<int>& values) {
  Array1<int> a(static_cast<int>(values.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = values[static_cast<std::size_t>(i - 1)];
  return a;
}

// Random entries at every band position that refers to a column of the
// matrix, zero at the others (as assembly leaves them).
BandMatrix<double> random_band(int ndof, int mband, std::mt19937& gen) {
  std::uniform_real_distribution<double> dist(-10.0, 10.0);
  BandMatrix<double> b(ndof, mband);
  const int m = (mband - 1) / 2;
  for (int r = 1; r <= ndof; ++r) {
    for (int c = std::max(1, r - m); c <= std::min(ndof, r + m); ++c) {
      b.at(r, c) = dist(gen);
    }
  }
  return b;
}

// ---- reference 1: a dense copy with the rows and columns deleted ----------

BandMatrix<double> reduce_dense(const BandMatrix<double>& b, int ndof, const std::vector<int>& nok) {
  const int mband = b.mband();
  const int m = (mband - 1) / 2;
  std::vector<std::vector<double>> full(static_cast<std::size_t>(ndof),
                                        std::vector<double>(static_cast<std::size_t>(ndof), 0.0));
  for (int r = 1; r <= ndof; ++r) {
    for (int c = std::max(1, r - m); c <= std::min(ndof, r + m); ++c) {
      full[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = b(r, c - r + m + 1);
    }
  }
  std::vector<int> keep;
  for (int dof = 1; dof <= ndof; ++dof) {
    if (!std::binary_search(nok.begin(), nok.end(), dof)) keep.push_back(dof);
  }
  const int nfree = static_cast<int>(keep.size());
  BandMatrix<double> out(ndof, mband);
  for (int r = 1; r <= nfree; ++r) {
    for (int c = std::max(1, r - m); c <= std::min(nfree, r + m); ++c) {
      out(r, c - r + m + 1) = full[static_cast<std::size_t>(keep[static_cast<std::size_t>(r - 1)] - 1)]
                                  [static_cast<std::size_t>(keep[static_cast<std::size_t>(c - 1)] - 1)];
    }
  }
  return out;
}

// ---- reference 2: the passes, one fixed degree of freedom at a time -------

void boundary_stepwise(BandMatrix<double>& b, int ndof, int mband, int nfix, const std::vector<int>& nok) {
  const int m = (mband - 1) / 2;
  for (int i = 1; i <= nfix; ++i) {
    const int r = nok[static_cast<std::size_t>(i - 1)] - (i - 1);
    for (int t = 1; t <= std::min(m, r - 1); ++t) {
      const int k = r - t;
      for (int j = m + 1 + t; j <= mband - 1; ++j) b(k, j) = b(k, j + 1);
      b(k, mband) = 0.0;
    }
    for (int t = 1; t <= std::min(m, ndof - r); ++t) {
      const int k = r + t;
      for (int j = m + 1 - t; j >= 2; --j) b(k, j) = b(k, j - 1);
      b(k, 1) = 0.0;
    }
    for (int k = r; k <= ndof - i; ++k) {
      for (int j = 1; j <= mband; ++j) b(k, j) = b(k + 1, j);
    }
    for (int j = 1; j <= mband; ++j) b(ndof - i + 1, j) = 0.0;
  }
}

void wektor_stepwise(std::vector<cplx>& v, int ndof, int nfix, const std::vector<int>& nok) {
  for (int i = 1; i <= nfix; ++i) {
    const int r = nok[static_cast<std::size_t>(i - 1)] - (i - 1);
    for (int j = r; j <= ndof - i; ++j) v[static_cast<std::size_t>(j - 1)] = v[static_cast<std::size_t>(j)];
  }
  for (int j = ndof - nfix + 1; j <= ndof; ++j) v[static_cast<std::size_t>(j - 1)] = cplx(0.0, 0.0);
}

void restore_stepwise(std::vector<cplx>& v, int ndof, int nfix, const std::vector<int>& nok) {
  const int nfree = ndof - nfix;
  for (int i = 1; i <= nfix; ++i) {
    const int p = nok[static_cast<std::size_t>(i - 1)];
    for (int j = nfree + i; j >= p + 1; --j) v[static_cast<std::size_t>(j - 1)] = v[static_cast<std::size_t>(j - 2)];
    v[static_cast<std::size_t>(p - 1)] = cplx(0.0, 0.0);
  }
}

// Bit-for-bit comparison of two band matrices; reports the first few misses.
::testing::AssertionResult same_bits(const BandMatrix<double>& got, const BandMatrix<double>& want) {
  if (got.rows() != want.rows() || got.mband() != want.mband()) {
    return ::testing::AssertionFailure() << "shape differs";
  }
  int misses = 0;
  std::string text;
  for (int j = 1; j <= got.mband(); ++j) {
    for (int r = 1; r <= got.rows(); ++r) {
      if (std::bit_cast<std::uint64_t>(got(r, j)) != std::bit_cast<std::uint64_t>(want(r, j))) {
        if (++misses <= 5) {
          text += " (" + std::to_string(r) + "," + std::to_string(j) + "): got " + std::to_string(got(r, j)) +
                  " want " + std::to_string(want(r, j)) + ";";
        }
      }
    }
  }
  if (misses == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << misses << " positions differ:" << text;
}

struct Case {
  const char* name;
  int ndof;
  int mband;
  std::vector<int> nok;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << " (ndof=" << c.ndof << " mband=" << c.mband << " nfix=" << c.nok.size() << ")";
}

const Case kCases[] = {
    {"both ends and a ground node", 40, 15, {1, 2, 3, 4, 17, 18, 37, 38, 39, 40}},
    {"nothing fixed", 40, 15, {}},
    {"first only", 24, 15, {1}},
    {"last only", 24, 15, {24}},
    {"within m of both ends", 12, 23, {6}},
    {"several near both ends, wide band", 20, 31, {1, 7, 8, 9, 10, 20}},
    {"housing rotations and ground nodes", 48, 23, {14, 16, 21, 22, 23, 24, 30, 32, 45, 46, 47, 48}},
    {"narrow band", 10, 3, {2, 5, 6, 7, 8, 10}},
    {"one free left", 8, 15, {1, 2, 3, 4, 5, 6, 8}},
    {"all fixed", 8, 15, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"gaps wider than the band", 60, 7, {5, 6, 7, 8, 9, 10, 11, 12, 13, 40}},
};

class BoundaryCases : public ::testing::TestWithParam<Case> {};

TEST_P(BoundaryCases, MatchesDenseDeletionAndStepwisePasses) {
  const Case& c = GetParam();
  std::mt19937 gen(12345u + static_cast<unsigned>(c.ndof * 131 + c.mband));
  const BandMatrix<double> original = random_band(c.ndof, c.mband, gen);
  const int nfix = static_cast<int>(c.nok.size());

  BandMatrix<double> got = original;
  remove_fixed_dofs(got, c.ndof, nfix, to_array(c.nok));

  EXPECT_TRUE(same_bits(got, reduce_dense(original, c.ndof, c.nok)));

  BandMatrix<double> stepwise = original;
  boundary_stepwise(stepwise, c.ndof, c.mband, nfix, c.nok);
  EXPECT_TRUE(same_bits(got, stepwise));
}

TEST_P(BoundaryCases, VectorDeletionAndRestoration) {
  const Case& c = GetParam();
  std::mt19937 gen(777u + static_cast<unsigned>(c.ndof));
  std::uniform_real_distribution<double> dist(-5.0, 5.0);
  const int nfix = static_cast<int>(c.nok.size());
  const int nfree = c.ndof - nfix;
  std::vector<cplx> initial(static_cast<std::size_t>(c.ndof));
  for (cplx& x : initial) x = cplx(dist(gen), dist(gen));

  Array1<cplx> v(c.ndof);
  for (int i = 1; i <= c.ndof; ++i) v(i) = initial[static_cast<std::size_t>(i - 1)];
  const Array1<int> nok = to_array(c.nok);

  remove_fixed_entries(v, c.ndof, nfix, nok);
  std::vector<cplx> ref = initial;
  wektor_stepwise(ref, c.ndof, nfix, c.nok);
  // The free entries in their order, then zeros.
  int kept = 0;
  for (int dof = 1; dof <= c.ndof; ++dof) {
    if (!std::binary_search(c.nok.begin(), c.nok.end(), dof)) {
      ++kept;
      EXPECT_EQ(v(kept), initial[static_cast<std::size_t>(dof - 1)]) << "reduced entry " << kept;
    }
  }
  ASSERT_EQ(kept, nfree);
  for (int i = 1; i <= c.ndof; ++i) {
    if (i > nfree) {
      EXPECT_EQ(v(i), cplx(0.0, 0.0)) << "tail " << i;
    }
    EXPECT_EQ(v(i), ref[static_cast<std::size_t>(i - 1)]) << "stepwise " << i;
  }

  // The solver would now overwrite v(1..nfree); restoring puts each entry back
  // at its global number with zeros at the fixed ones.
  restore_fixed_dofs(v, c.ndof, nfix, nok);
  restore_stepwise(ref, c.ndof, nfix, c.nok);
  for (int dof = 1; dof <= c.ndof; ++dof) {
    const bool fixed = std::binary_search(c.nok.begin(), c.nok.end(), dof);
    const cplx want = fixed ? cplx(0.0, 0.0) : initial[static_cast<std::size_t>(dof - 1)];
    EXPECT_EQ(v(dof), want) << "global " << dof;
    EXPECT_EQ(v(dof), ref[static_cast<std::size_t>(dof - 1)]) << "stepwise " << dof;
  }
}

// A vector that is zero but for a few entries (at free and fixed degrees of
// freedom, the first and the last, one of them a negative zero): removing
// the fixed entries from those alone leaves the bits of the whole pass.
TEST_P(BoundaryCases, FewEntriesRemovedAsByTheWholePass) {
  const Case& c = GetParam();
  std::vector<int> nonzero;
  for (int dof = 1; dof <= c.ndof; dof += 3) nonzero.push_back(dof);
  if (nonzero.back() != c.ndof) nonzero.push_back(c.ndof);
  Array1<cplx> whole(c.ndof);
  for (std::size_t i = 0; i < nonzero.size(); ++i) {
    whole(nonzero[i]) = i == 1 ? cplx(-0.0, 2.0) : cplx(1.0 + static_cast<double>(i), -0.5);
  }
  Array1<cplx> few = whole;
  const int nfix = static_cast<int>(c.nok.size());
  const Array1<int> nok = to_array(c.nok);
  remove_fixed_entries(whole, c.ndof, nfix, nok);
  remove_fixed_entries_of(few, nonzero, nfix, nok);
  for (int i = 1; i <= c.ndof; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(few(i).real()), std::bit_cast<std::uint64_t>(whole(i).real())) << i;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(few(i).imag()), std::bit_cast<std::uint64_t>(whole(i).imag())) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BoundaryCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Random sizes, band widths and fixed sets, runs of four included.
TEST(Boundary, RandomModelsAgreeWithBothReferences) {
  std::mt19937 gen(2024u);
  for (int trial = 0; trial < 200; ++trial) {
    const int m = std::uniform_int_distribution<int>(1, 25)(gen);
    const int mband = 2 * m + 1;
    const int ndof = std::uniform_int_distribution<int>(1, 90)(gen);
    const int density = std::uniform_int_distribution<int>(0, 60)(gen);
    std::vector<int> nok;
    for (int dof = 1; dof <= ndof; ++dof) {
      if (!nok.empty() && nok.back() == dof) continue;
      const int roll = std::uniform_int_distribution<int>(0, 99)(gen);
      if (roll < density / 4) {
        for (int k = 0; k < 4 && dof + k <= ndof; ++k) nok.push_back(dof + k);
        dof += 3;
      } else if (roll < density) {
        nok.push_back(dof);
      }
    }
    const BandMatrix<double> original = random_band(ndof, mband, gen);
    BandMatrix<double> got = original;
    remove_fixed_dofs(got, ndof, static_cast<int>(nok.size()), to_array(nok));
    ASSERT_TRUE(same_bits(got, reduce_dense(original, ndof, nok)))
        << "trial " << trial << " ndof " << ndof << " mband " << mband << " nfix " << nok.size();
    BandMatrix<double> stepwise = original;
    boundary_stepwise(stepwise, ndof, mband, static_cast<int>(nok.size()), nok);
    ASSERT_TRUE(same_bits(got, stepwise)) << "trial " << trial;
  }
}

// The three matrices of a run are reduced one after the other with the same
// list; the list itself must not be consumed.
TEST(Boundary, SameListServesSeveralMatrices) {
  std::mt19937 gen(99u);
  const std::vector<int> fixed = {3, 4, 9, 10, 11, 12, 30};
  const Array1<int> nok = to_array(fixed);
  for (int pass = 0; pass < 3; ++pass) {
    const BandMatrix<double> original = random_band(32, 15, gen);
    BandMatrix<double> got = original;
    remove_fixed_dofs(got, 32, 7, nok);
    EXPECT_TRUE(same_bits(got, reduce_dense(original, 32, fixed))) << "pass " << pass;
  }
  for (int i = 1; i <= nok.size(); ++i) EXPECT_EQ(nok(i), fixed[static_cast<std::size_t>(i - 1)]);
}

// Half of the degrees of freedom of a large model fixed: one pass per fixed
// degree of freedom would shift about 10^11 entries here and not finish; the
// compaction does a few million moves.
TEST(Boundary, ThousandsOfFixedDegreesOfFreedomStayLinear) {
  const int ndof = 160000;
  const int mband = 15;
  const int m = 7;
  std::vector<int> nok;
  for (int node = 1; node <= ndof / 4; ++node) {
    if (node % 2 == 0) {
      for (int k = 3; k >= 0; --k) nok.push_back(4 * node - k);  // ground node
    } else if (node % 3 == 0) {
      nok.push_back(4 * node - 2);  // housing rotations
      nok.push_back(4 * node);
    }
  }
  std::mt19937 gen(5u);
  const BandMatrix<double> original = random_band(ndof, mband, gen);
  BandMatrix<double> got = original;
  remove_fixed_dofs(got, ndof, static_cast<int>(nok.size()), to_array(nok));

  // Check against the entry-by-entry definition.
  std::vector<int> keep;
  for (int dof = 1, p = 0; dof <= ndof; ++dof) {
    if (p < static_cast<int>(nok.size()) && nok[static_cast<std::size_t>(p)] == dof) {
      ++p;
    } else {
      keep.push_back(dof);
    }
  }
  const int nfree = static_cast<int>(keep.size());
  ASSERT_EQ(nfree, ndof - static_cast<int>(nok.size()));
  int misses = 0;
  for (int r = 1; r <= ndof; ++r) {
    for (int j = 1; j <= mband; ++j) {
      double want = 0.0;
      const int c = r + j - m - 1;
      if (r <= nfree && c >= 1 && c <= nfree) {
        const int row = keep[static_cast<std::size_t>(r - 1)];
        const int col = keep[static_cast<std::size_t>(c - 1)];
        if (std::abs(col - row) <= m) want = original(row, col - row + m + 1);
      }
      if (got(r, j) != want) ++misses;
    }
  }
  EXPECT_EQ(misses, 0);
}

}  // namespace
}  // namespace kormal
