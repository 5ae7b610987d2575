// The complex band solver against LAPACK's zgbsv on the same system.
//
// The system is a random complex band matrix of half width m, made diagonally
// dominant so that neither solver interchanges rows. Both get the matrix in
// their own band layout, filled outside the timed region; only the solve is
// timed. zgbsv factors with partial pivoting into a band of 2 kl + ku + 1 rows
// and keeps the factors; cband eliminates in place, reducing the right-hand
// side on the way, without any pivot search.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"
#include "solver/band_solve.h"

extern "C" void zgbsv_(const int* n, const int* kl, const int* ku, const int* nrhs,
                       std::complex<double>* ab, const int* ldab, int* ipiv,
                       std::complex<double>* b, const int* ldb, int* info);

namespace {

using kormal::cplx;

// One band system: the matrix in the solver's row-wise band layout and a
// right-hand side.
struct BandSystem {
  int n;
  int m;
  kormal::BandMatrix<cplx> a;
  std::vector<cplx> b;
};

BandSystem make_system(int n, int m) {
  BandSystem s{n, m, kormal::BandMatrix<cplx>(n, 2 * m + 1), std::vector<cplx>(static_cast<std::size_t>(n))};
  std::mt19937_64 gen(12345u + static_cast<unsigned>(n) + 7u * static_cast<unsigned>(m));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int r = 1; r <= n; ++r) {
    double off = 0.0;
    for (int c = std::max(1, r - m); c <= std::min(n, r + m); ++c) {
      if (c == r) continue;
      const cplx v(u(gen), u(gen));
      s.a.at(r, c) = v;
      off += std::abs(v);
    }
    // Dominant diagonal with a phase, like a damped dynamic stiffness.
    s.a.at(r, r) = cplx(2.0 * off + 1.0, 0.5 * off);
    s.b[static_cast<std::size_t>(r - 1)] = cplx(u(gen), u(gen));
  }
  return s;
}

// LAPACK band layout: A(i, j) at AB(kl + ku + 1 + i - j, j), ldab = 2 kl + ku + 1,
// the first kl rows left free for the fill of the pivoting.
void to_lapack(const BandSystem& s, std::vector<cplx>& ab) {
  const int m = s.m;
  const std::size_t ldab = static_cast<std::size_t>(3 * m + 1);
  ab.assign(ldab * static_cast<std::size_t>(s.n), cplx(0.0, 0.0));
  for (int j = 1; j <= s.n; ++j) {
    for (int i = std::max(1, j - m); i <= std::min(s.n, j + m); ++i) {
      ab[static_cast<std::size_t>(2 * m + i - j) + ldab * static_cast<std::size_t>(j - 1)] = s.a(i, j - i + m + 1);
    }
  }
}

// Largest difference of the two solutions relative to the largest component.
double relative_difference(const std::vector<cplx>& x, const kormal::Array1<cplx>& y) {
  double diff = 0.0;
  double size = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    diff = std::max(diff, std::abs(x[i] - y.data()[i]));
    size = std::max(size, std::abs(x[i]));
  }
  return diff / size;
}

void BM_cband(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const int mband = 2 * m + 1;
  const BandSystem sys = make_system(n, m);
  kormal::BandMatrix<cplx> a(n, mband);
  kormal::Array1<cplx> b(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(sys.a.data(), sys.a.data() + static_cast<std::size_t>(n) * mband, a.data());
    std::copy(sys.b.begin(), sys.b.end(), b.data());
    state.ResumeTiming();
    benchmark::DoNotOptimize(kormal::solve_band_system(n, mband, a, b));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["n"] = n;
  state.counters["mband"] = mband;
}

void BM_zgbsv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const BandSystem sys = make_system(n, m);
  std::vector<cplx> ab0;
  to_lapack(sys, ab0);
  std::vector<cplx> ab(ab0.size());
  std::vector<cplx> x(sys.b.size());
  std::vector<int> ipiv(static_cast<std::size_t>(n));
  const int kl = m;
  const int ku = m;
  const int nrhs = 1;
  const int ldab = 3 * m + 1;
  int info = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(ab0.begin(), ab0.end(), ab.begin());
    std::copy(sys.b.begin(), sys.b.end(), x.begin());
    state.ResumeTiming();
    zgbsv_(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), x.data(), &n, &info);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
  if (info != 0) state.SkipWithError("zgbsv failed");

  // Both solvers must agree on the solution (not to the last bit: the order
  // of operations differs).
  kormal::BandMatrix<cplx> a = sys.a;
  kormal::Array1<cplx> b(n);
  std::copy(sys.b.begin(), sys.b.end(), b.data());
  if (!kormal::solve_band_system(n, 2 * m + 1, a, b).solved()) state.SkipWithError("singular system");
  const double diff = relative_difference(x, b);
  state.counters["rel_difference"] = diff;  // of the two solutions
  if (!(diff < 1e-10)) state.SkipWithError("cband and zgbsv disagree");
  state.counters["n"] = n;
  state.counters["mband"] = 2 * m + 1;
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int m : {7, 31}) {
    for (int n : {1000, 10000, 100000, 400000}) b->Args({n, m});
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_cband)->Apply(sizes);
BENCHMARK(BM_zgbsv)->Apply(sizes);
