// Removal of the fixed degrees of freedom from a band matrix (boundary) and
// from a vector (wektor), and their restoration, at n = 400 000 with from 6 to
// 20 000 fixed degrees of freedom spread evenly: the time must not grow with
// their number.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/arrays.h"
#include "solver/band_matrix.h"
#include "solver/fixed_dofs.h"

namespace {

using kormal::cplx;

constexpr int kRows = 400000;
constexpr int kBand = 15;

// nfix numbers spread evenly over 1..ndof, strictly ascending.
kormal::Array1<int> spread(int ndof, int nfix) {
  kormal::Array1<int> nok(nfix);
  for (int i = 1; i <= nfix; ++i) {
    nok(i) = static_cast<int>((static_cast<long long>(2 * i - 1) * ndof) / (2LL * nfix)) + 1;
  }
  return nok;
}

kormal::BandMatrix<double> filled_band() {
  kormal::BandMatrix<double> b(kRows, kBand);
  double* p = b.data();
  const std::size_t size = static_cast<std::size_t>(kRows) * kBand;
  for (std::size_t i = 0; i < size; ++i) p[i] = 1.0 + static_cast<double>(i % 97);
  return b;
}

void BM_boundary(benchmark::State& state) {
  const int nfix = static_cast<int>(state.range(0));
  const kormal::Array1<int> nok = spread(kRows, nfix);
  const kormal::BandMatrix<double> original = filled_band();
  kormal::BandMatrix<double> b(kRows, kBand);
  const std::size_t size = static_cast<std::size_t>(kRows) * kBand;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(original.data(), original.data() + size, b.data());
    state.ResumeTiming();
    kormal::remove_fixed_dofs(b, kRows, nfix, nok);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.counters["nfix"] = nfix;
}

void BM_wektor_restore(benchmark::State& state) {
  const int nfix = static_cast<int>(state.range(0));
  const kormal::Array1<int> nok = spread(kRows, nfix);
  kormal::Array1<cplx> v(kRows);
  for (int i = 1; i <= kRows; ++i) v(i) = cplx(i, -i);
  for (auto _ : state) {
    kormal::remove_fixed_entries(v, kRows, nfix, nok);
    kormal::restore_fixed_dofs(v, kRows, nfix, nok);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.counters["nfix"] = nfix;
}

void counts(benchmark::internal::Benchmark* b) {
  for (int nfix : {6, 200, 2000, 20000}) b->Arg(nfix);
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_boundary)->Apply(counts);
BENCHMARK(BM_wektor_restore)->Apply(counts);
