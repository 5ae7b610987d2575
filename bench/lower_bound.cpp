// kormal-bound DIR: the lower bound of a run of the case in DIR on
// this machine, after the run (its result files are measured): what no
// implementation of the same work can go below.
//
//   elimination  nfree (8 m^2 + 24 m + 13) flops at the rate of the
//                elimination's inner update (complex multiply-subtract, no
//                fused multiply-add) on data in the first-level cache
//   upper factor nfree m complex values paged in, written and read once, at
//                the rates of a first touch of fresh memory and of a large copy
//   output       the bytes of wyn/ written to a fresh file
//   input        the bytes of dan/ read from the page cache
//
// Every rate is the best of several tries: a rate measured while the machine
// is busy elsewhere, or on memory the system has to fetch from afar, is lower
// than the machine's, and a bound taken with it is no lower bound.
// `kormal-bound --rates DIR` measures the rates alone; scripts/bench.sh takes
// the best of each over the whole benchmark and recomputes every row's bound
// with them from the work this program prints (flops, factor bytes, seconds
// of output and input), so that all rows use the same rates.
//
// Prints one line of name=value pairs (seconds, MiB, flops, bytes).

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/model_input.h"
#include "model/preparation.h"
#include "model/read_case.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of `tries` timings of f().
template <class F>
double best_of(int tries, F f) {
  double best = 1e300;
  for (int i = 0; i < tries; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, seconds_since(start));
  }
  return best;
}

// Flops per second of d := d - f a over rows of m complex values held in the
// first-level cache, written as the elimination writes it (8 flops a value).
double update_rate(int m) {
  const int rows = m;
  std::vector<double> a(2 * static_cast<std::size_t>(m)), s(a.size());
  std::vector<double> d(2 * static_cast<std::size_t>(m) * static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 1.0 / static_cast<double>(i + 3);
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    s[i] = a[i + 1];
    s[i + 1] = a[i];
  }
  const int repeats = 100000;
  volatile double sink = 0;
  const double t = best_of(9, [&] {
    std::fill(d.begin(), d.end(), 1.0);
    for (int r = 0; r < repeats; ++r) {
      const double fa = 1e-9 * (r & 7), fb = -1e-9 * (r & 3), fnb = -fb;
      for (int i = 0; i < rows; ++i) {
        double* di = d.data() + 2 * static_cast<std::size_t>(m) * static_cast<std::size_t>(i);
        for (int j = 0; j < m; ++j) {
          const double re = fa * a[2 * j] + fnb * s[2 * j];
          const double im = fa * a[2 * j + 1] + fb * s[2 * j + 1];
          di[2 * j] = di[2 * j] - re;
          di[2 * j + 1] = di[2 * j + 1] - im;
        }
      }
    }
    sink = sink + d[0];
  });
  return 8.0 * m * rows * static_cast<double>(repeats) / t;
}

// Bytes per second of touching fresh memory advised for huge pages, as the
// solver's factor is, best of several mappings: the first touch of memory
// that the system has to obtain first is slower than the machine's rate.
double page_in_rate(std::size_t bytes) {
  bytes = std::max(bytes, std::size_t{64} << 20);
  double best = 0.0;
  for (int i = 0; i < 8; ++i) {
    const auto start = Clock::now();
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return best;
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    for (std::size_t j = 0; j < bytes; j += 4096) static_cast<char*>(p)[j] = 1;
    best = std::max(best, static_cast<double>(bytes) / seconds_since(start));
    ::munmap(p, bytes);
  }
  return best;
}

// Bytes per second of a large copy (read once, written once).
double copy_rate() {
  const std::size_t bytes = std::size_t{256} << 20;
  std::vector<char> from(bytes, 1), to(bytes, 2);
  return static_cast<double>(bytes) / best_of(7, [&] { std::memcpy(to.data(), from.data(), bytes); });
}

double folder_bytes(const fs::path& dir) {
  double total = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) total += static_cast<double>(e.file_size());
  }
  return total;
}

// Seconds to write `bytes` to a fresh file in dir, closed.
double write_time(const fs::path& dir, double bytes) {
  const fs::path path = dir / "kormal-bound.tmp";
  std::vector<char> block(1 << 20, 'x');
  const double t = best_of(5, [&] {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    for (double left = bytes; left > 0; left -= static_cast<double>(block.size())) {
      std::fwrite(block.data(), 1, static_cast<std::size_t>(std::min<double>(left, static_cast<double>(block.size()))), f);
    }
    std::fclose(f);
  });
  fs::remove(path);
  return t;
}

// Seconds to read every file of dir.
double read_time(const fs::path& dir) {
  std::vector<char> block(1 << 20);
  return best_of(5, [&] {
    for (const auto& e : fs::directory_iterator(dir)) {
      std::FILE* f = std::fopen(e.path().c_str(), "rb");
      if (f == nullptr) continue;
      while (std::fread(block.data(), 1, block.size(), f) == block.size()) {
      }
      std::fclose(f);
    }
  });
}

struct Rates {
  int m = 0;  // half band width the update rate was measured at
  double update = 0;
  double copy = 0;
  double page_in = 0;
};

Rates measure_rates(int m, double factor_bytes) {
  Rates r;
  r.m = m;
  r.page_in = page_in_rate(static_cast<std::size_t>(factor_bytes));
  r.copy = copy_rate();
  r.update = update_rate(m);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const bool rates_only = argc == 3 && std::string(argv[1]) == "--rates";
  if (argc != 2 && !rates_only) {
    std::fprintf(stderr,
                 "usage: kormal-bound CASE_DIR (after a run of the case)\n"
                 "       kormal-bound --rates CASE_DIR (the rates alone)\n");
    return 2;
  }
  const fs::path dir = fs::absolute(argv[rates_only ? 2 : 1]);
  try {
    fs::current_path(dir);
    const kormal::RotorModel model = kormal::read_case(kormal::read_job_name());
    const kormal::PreparedTables tables = kormal::prepare(model);
    const double n = tables.nfree;
    const int half_width = (tables.mband - 1) / 2;
    const double m = half_width;
    const double factor_bytes = n * m * 16.0;

    if (rates_only) {
      const Rates r = measure_rates(half_width, factor_bytes);
      std::printf("half_width=%d update_gflops=%.3f copy_gbs=%.3f page_in_gbs=%.3f\n", r.m, r.update / 1e9,
                  r.copy / 1e9, r.page_in / 1e9);
      return 0;
    }
    const Rates rates = measure_rates(half_width, factor_bytes);

    const double flops = n * (8.0 * m * m + 24.0 * m + 13.0);
    const double t_flops = flops / rates.update;
    const double t_factor = factor_bytes / rates.page_in + factor_bytes / rates.copy;
    const double t_write = write_time(dir / "wyn", folder_bytes(dir / "wyn"));
    const double t_read = read_time(dir / "dan");
    const double mib = 1048576.0;
    std::printf(
        "lower_bound_s=%.4f elimination_s=%.4f factor_s=%.4f write_s=%.4f read_s=%.4f "
        "update_gflops=%.3f copy_gbs=%.3f page_in_gbs=%.3f factor_mib=%.1f model_mib=%.1f flops=%.6e "
        "factor_bytes=%.6e\n",
        t_flops + t_factor + t_write + t_read, t_flops, t_factor, t_write, t_read, rates.update / 1e9,
        rates.copy / 1e9, rates.page_in / 1e9, factor_bytes / mib, kormal::model_memory(model) / mib, flops,
        factor_bytes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kormal-bound: %s\n", e.what());
    return 2;
  }
  return 0;
}
