#include "response/forced_response_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_limit.h"
#include "base/parallel.h"
#include "base/tuning.h"
#include "model/model_input.h"
#include "solver/fixed_dofs.h"
#include "solver/rows_ahead.h"

namespace kormal {
namespace {

// Sets every entry of v to zero, in runs taken by the calling thread and up
// to threads - 1 more.
template <class T>
void clear(Array1<T>& v, unsigned threads) {
  const std::size_t n = static_cast<std::size_t>(v.size());
  const std::size_t runs = (n + tuning::kClearRunEntries - 1) / tuning::kClearRunEntries;
  std::atomic<std::size_t> next{0};
  share_work(static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(runs, 1))), [&] {
    for (std::size_t r = next++; r < runs; r = next++) std::fill_n(v.data() + r * tuning::kClearRunEntries, std::min(tuning::kClearRunEntries, n - r * tuning::kClearRunEntries), T{});
  });
}

// x1: the reduced load at omega; amp cleared (on up to `threads` threads).
void reduced_load(const RotorModel& model, const PreparedTables& tables, double omega, SolutionVectors& solution,
                  ElementModel element_model, unsigned threads) {
  clear(solution.x1, threads);
  clear(solution.amp, threads);
  add_reduced_unbalance_load(model, tables, omega, element_model, solution.x1);
}

// The moduli and phases of the response in solution.x1, and the status of a
// response that is not finite, in runs of nodes taken by the calling thread
// and up to `threads` - 1 more, each taking the next run left, with the same
// results; the first entry that is not finite is the first of the first run
// that has one. On a busy machine the calling thread takes whatever runs the
// others are not there for.
BandSolveStatus moduli_phases_and_status(SolutionVectors& solution, int ndof, unsigned threads) {
  constexpr int kEntriesPerRun = tuning::kAfterSolveRunEntries;
  static_assert(kEntriesPerRun % 4 == 0, "runs of whole nodes");
  const std::size_t runs = ndof > 0 ? static_cast<std::size_t>((ndof - 1) / kEntriesPerRun + 1) : 0;
  std::vector<int> first_bad(runs, 0);
  std::atomic<std::size_t> next{0};
  const auto take_runs = [&] {
    for (std::size_t r = next++; r < runs; r = next++) {
      const int first = static_cast<int>(r) * kEntriesPerRun + 1;
      const int last = std::min(first + kEntriesPerRun - 1, ndof);
      first_bad[r] = moduli_and_phases(solution.x1, first, last, solution.amp);
    }
  };
  share_work(static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(runs, 1))), take_runs);
  for (const int j : first_bad) {
    if (j > 0) return response_status(j);
  }
  return response_status(0);
}

// Threads forming the rows of Z ahead of the elimination.
int row_formers() { return tuning::row_formers(thread_count()); }

// Threads of the load and of the moduli and phases of a single solve.
unsigned tail_threads() { return std::min(thread_count(), tuning::kAfterSolveThreads); }

// The streamed solve: the load formed by a future beside the index of the
// assembly windows, then the rows of Z formed as the elimination takes them
// in (with rows_ahead, by several formers sharing the index, a few blocks
// ahead of it). Whether the elimination reached the end.
bool solve_streamed(const RotorModel& model, const PreparedTables& tables, double omega, SolutionVectors& solution,
                    ForcedResponseStorage& storage, ElementModel element_model) {
  StreamedSolve streamed;
  {
    if (storage.rows_ahead) storage.windows.index_parts = 0;
    std::optional<DynamicStiffnessRows> made;
    {
      // The load and the index of the assembly windows need nothing of each
      // other: a large model's load is formed beside the index.
      Future load([&] { reduced_load(model, tables, omega, solution, element_model, tail_threads()); },
                  WhenRefused::kRunNow, storage.rows_ahead && model.ndof >= tuning::kIndexedAhead);
      made.emplace(model, tables, omega, storage.windows, storage.rows_per_window, element_model);
      load.get();
    }
    DynamicStiffnessRows& rows = *made;
    if (storage.rows_ahead) {
      storage.windows.more.resize(static_cast<std::size_t>(row_formers() - 1));
      std::vector<DynamicStiffnessRows> more;
      more.reserve(storage.windows.more.size());
      std::vector<BandRowSource*> formers{&rows};
      for (WindowBands& bands : storage.windows.more) formers.push_back(&more.emplace_back(rows, bands));
      RowsAhead ahead(formers, tables.nfree, tables.mband);
      streamed = solve_band_rows(tables.nfree, tables.mband, ahead, solution.x1, storage.solve);
    } else {
      streamed = solve_band_rows(tables.nfree, tables.mband, rows, solution.x1, storage.solve);
    }
  }
  return streamed == StreamedSolve::kSolved;
}

}  // namespace

double solution_memory(const RotorModel& model, const PreparedTables& tables) {
  const double ndof = model.ndof;
  const double nfree = tables.nfree;
  const double mband = tables.mband;
  return model_memory(model) + 3.0 * ndof * mband * 8.0 + nfree * mband * 16.0;
}

double streamed_solution_memory(const RotorModel& model, const PreparedTables& tables) {
  const double m = (tables.mband - 1) / 2;
  return model_memory(model) + static_cast<double>(tables.nfree) * m * 16.0 + row_window_memory(model, tables);
}

SolvePath::SolvePath(const RotorModel& model, const PreparedTables& tables, std::string where)
    : streamed_(tables.nfree > tables.mband),
      streamed_bytes_(streamed_ ? streamed_solution_memory(model, tables) : 0.0),
      complete_bytes_(solution_memory(model, tables)),
      where_(std::move(where)),
      what_("macierze pasmowe: ndof=" + std::to_string(model.ndof) +
            ", szerokosc pasma mband=" + std::to_string(tables.mband) +
            ", ktora rosnie z roznica numerow wezlow polaczonych elementem,"
            " lozyskiem lub uszczelnieniem") {
  require_memory(bytes(), where_, what_);
}

void SolvePath::require_complete() const { require_memory(complete_bytes_, where_, what_); }

BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, const SolvePath& path,
                                      double omega, SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model) {
  if (path.streamed()) {
    if (solve_streamed(model, tables, omega, solution, storage, element_model)) {
      restore_fixed_dofs(solution.x1, model.ndof, tables.nfix, tables.nok);
      return moduli_phases_and_status(solution, model.ndof, storage.rows_ahead ? tail_threads() : 1);
    }
    // The complete path needs the memory the streamed storage holds.
    storage.solve = StreamedSolveStorage{};
    storage.windows = RowWindowStorage{};
    path.require_complete();
  }
  return solve_forced_response_completely(model, tables, omega, solution, element_model);
}

BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ForcedResponseStorage& storage,
                                      ElementModel element_model, const std::string& memory_where) {
  const SolvePath path(model, tables, memory_where);
  return solve_forced_response(model, tables, path, omega, solution, storage, element_model);
}

BandSolveStatus solve_forced_response(const RotorModel& model, const PreparedTables& tables, double omega,
                                      SolutionVectors& solution, ElementModel element_model,
                                      const std::string& memory_where) {
  ForcedResponseStorage storage;
  storage.rows_ahead = true;
  return solve_forced_response(model, tables, omega, solution, storage, element_model, memory_where);
}

}  // namespace kormal
