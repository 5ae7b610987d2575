#include "response/speed_invariant_bands.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "solver/band_matrix.h"

namespace kormal {

double speed_invariant_memory(const RotorModel& model, int mband) {
  // Shaft mass, stiffness and gyroscopic terms; disk mass and gyroscopic
  // terms; five steps of every bearing; two of every seal.
  const double items = 3.0 * model.nelem + 2.0 * model.ndisk + 5.0 * model.nbear + 2.0 * model.nseal;
  const double ndof = model.ndof;
  const double shared_rows = 3.0 * ndof * mband * sizeof(double);
  const double flags = 3.0 * ndof + items + 16.0;
  // Two indexes (the items assembled once, while the rows are formed, and
  // those assembled at each speed): an item's two nodes reach at most two
  // windows each, and there are at most ndof windows.
  const double index = (4.0 * items + ndof) * sizeof(AssemblyWindows::Item) + (ndof + 1.0) * sizeof(std::size_t);
  // The three window bands the rows are formed in (window_rows: at most
  // 8192 values a band, or 4 rows).
  const double window = 3.0 * std::max(8192.0, 4.0 * mband) * sizeof(double);
  return shared_rows + flags + 2.0 * index + window;
}

std::unique_ptr<SpeedInvariantBands> speed_invariant_bands(const RotorModel& model, const SpeedTables& tables,
                                                           int mband, ElementModel element_model,
                                                           int rows_per_window) {
  const std::vector<AssemblyStep> steps = assembly_sequence(model, element_model);
  AssemblySplit split = split_assembly(model, steps, steps_changing_with_speed(steps, tables));
  if (split.empty()) return nullptr;
  auto b = std::make_unique<SpeedInvariantBands>();
  b->element_model = element_model;
  b->ndof = model.ndof;
  b->mband = mband;
  const int rows = std::clamp(rows_per_window, 1, std::max(model.ndof, 1));
  index_assembly_windows(model, steps, rows, b->windows, &split, false);

  // The items assembled once, window by window, each window's bands then
  // laid out row by row.
  AssemblyWindows once;
  index_assembly_windows(model, steps, rows, once, &split, true);
  b->rows.resize(static_cast<std::size_t>(model.ndof) * 3 * static_cast<std::size_t>(mband));
  BandMatrix<double> mass(rows, mband), stiffness(rows, mband), damping(rows, mband);
  const BandMatrix<double>* bands[3] = {&mass, &stiffness, &damping};
  const int windows = static_cast<int>(once.start.size()) - 1;
  for (int w = 0; w < windows; ++w) {
    const int first = w * rows + 1;
    const int last = std::min(first + rows - 1, model.ndof);
    for (BandMatrix<double>* band : {&mass, &stiffness, &damping}) {
      std::fill_n(band->data(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(mband), 0.0);
    }
    replay_window(model, steps, once, w, AssemblyTargets{mass, stiffness, damping, nullptr, 0.0, first, element_model});
    for (int r = first; r <= last; ++r) {
      for (int band = 0; band < 3; ++band) {
        double* to = b->rows.data() + (static_cast<std::size_t>(r - 1) * 3 + static_cast<std::size_t>(band)) *
                                          static_cast<std::size_t>(mband);
        for (int j = 1; j <= mband; ++j) to[j - 1] = (*bands[band])(r - first + 1, j);
      }
    }
  }
  b->split = std::move(split);
  return b;
}

}  // namespace kormal
