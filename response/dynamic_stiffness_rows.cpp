#include "response/dynamic_stiffness_rows.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "solver/fixed_dofs.h"

namespace kormal {

int window_rows(int mband) {
  // 8192 values a band: the three window bands fit in the second-level cache.
  constexpr int kValuesPerBand = 8192;
  return std::max(4, kValuesPerBand / mband);
}

double row_window_memory(const RotorModel& model, const PreparedTables& tables) {
  const double rows = std::min(window_rows(tables.mband), model.ndof);
  const double windows = std::ceil(model.ndof / rows);
  // Shaft mass, stiffness and gyroscopic terms; disk mass and gyroscopic
  // terms; five steps of every bearing; two of every seal.
  const double items = 3.0 * model.nelem + 2.0 * model.ndisk + 5.0 * model.nbear + 2.0 * model.nseal;
  return 3.0 * rows * tables.mband * 8.0 + 4.0 * tables.nfree +
         (4.0 * items + windows) * sizeof(AssemblyWindows::Item) + (windows + 1.0) * sizeof(std::size_t);
}

DynamicStiffnessRows::DynamicStiffnessRows(const RotorModel& model, const PreparedTables& tables,
                                           double omega, RowWindowStorage& storage,
                                           int rows_per_window, ElementModel element_model)
    : model_(model), tables_(tables), omega_(omega), omega2_(omega * omega), s_(storage),
      element_model_(element_model), steps_(assembly_sequence(model, element_model)),
      mass_(&storage.mass), stiffness_(&storage.stiffness), damping_(&storage.damping) {
  const int rows = std::min(rows_per_window > 0 ? rows_per_window : window_rows(tables.mband), model.ndof);
  index_assembly_windows(model, steps_, rows, s_.windows);
  size_bands(rows);
  free_numbers(model.ndof, tables.nfix, tables.nok, s_.free);
}

DynamicStiffnessRows::DynamicStiffnessRows(const DynamicStiffnessRows& rows, WindowBands& bands)
    : model_(rows.model_), tables_(rows.tables_), omega_(rows.omega_), omega2_(rows.omega2_), s_(rows.s_),
      element_model_(rows.element_model_), steps_(rows.steps_), mass_(&bands.mass),
      stiffness_(&bands.stiffness), damping_(&bands.damping) {
  size_bands(s_.windows.rows);
}

void DynamicStiffnessRows::size_bands(int rows) {
  if (mass_->rows() != rows || mass_->mband() != tables_.mband) {
    *mass_ = BandMatrix<double>(rows, tables_.mband);
    *stiffness_ = BandMatrix<double>(rows, tables_.mband);
    *damping_ = BandMatrix<double>(rows, tables_.mband);
  }
}

void DynamicStiffnessRows::assemble_window(int w) {
  const int rows = s_.windows.rows;
  const int first = w * rows + 1;
  std::fill_n(mass_->data(), static_cast<std::size_t>(rows) * tables_.mband, 0.0);
  std::fill_n(stiffness_->data(), static_cast<std::size_t>(rows) * tables_.mband, 0.0);
  std::fill_n(damping_->data(), static_cast<std::size_t>(rows) * tables_.mband, 0.0);
  replay_window(model_, steps_, s_.windows, w,
                AssemblyTargets{*mass_, *stiffness_, *damping_, nullptr, omega_, first, element_model_});
  window_ = w;
}

// Row r of the reduced matrix: band column j refers to reduced column
// c = r + j - m - 1. With R and C the global numbers of r and c, the entry is
// the original entry (R, C) when 1 <= c <= nfree and |C - R| <= m, and zero
// otherwise, as the removal of the fixed degrees of freedom leaves it.
void DynamicStiffnessRows::band_row(int r, cplx* row) {
  const int mband = tables_.mband;
  const int m = (mband - 1) / 2;
  const int nfree = tables_.nfree;
  const int* g = s_.free.data();
  const int global = g[r - 1];
  const int rows = s_.windows.rows;
  const int w = (global - 1) / rows;
  if (w != window_) assemble_window(w);
  const std::size_t local = static_cast<std::size_t>(global - 1 - w * rows);
  const std::size_t stride = static_cast<std::size_t>(rows);
  const double* mw = mass_->data() + local;
  const double* kw = stiffness_->data() + local;
  const double* cw = damping_->data() + local;
  for (int j = 1; j <= mband; ++j) {
    const int c = r + j - m - 1;
    double mv = 0.0, kv = 0.0, cv = 0.0;
    if (c >= 1 && c <= nfree) {
      const int off = g[c - 1] - global;
      if (off >= -m && off <= m) {
        const std::size_t at = static_cast<std::size_t>(off + m) * stride;
        mv = mw[at];
        kv = kw[at];
        cv = cw[at];
      }
    }
    row[j - 1] = cplx(kv - omega2_ * mv, omega_ * cv);
  }
}

}  // namespace kormal
