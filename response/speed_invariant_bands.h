#pragma once
// The part of the forced response's assembly that is the same at every speed,
// formed once for a model solved at many speeds and shared read-only by the
// threads that solve it. At each speed a window of rows takes the rows that
// items changing with speed add to from here and adds those items on top
// (AssemblySplit says why every entry then ends with the bits of the whole
// assembly); the other rows are read here directly.

#include <cstddef>
#include <memory>

#include "base/large_buffer.h"
#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "response/assembly.h"

namespace kormal {

struct SpeedInvariantBands {
  ElementModel element_model = ElementModel::kLegacy;
  int ndof = 0;
  int mband = 0;
  AssemblySplit split;
  // The sums of the items assembled once, row by row: global row r holds the
  // mband band columns of M, then those of K, then those of C, from
  // (r - 1) * 3 * mband on, so that forming a row of Z reads one stretch.
  LargeVector<double> rows;
  // The items assembled at each speed, per window of rows.
  AssemblyWindows windows;

  // Band column 1 of global row r of band b (AssemblySplit::Band).
  const double* row(int r, int b) const {
    return rows.data() + (static_cast<std::size_t>(r - 1) * 3 + static_cast<std::size_t>(b)) *
                             static_cast<std::size_t>(mband);
  }
};

// Bytes of the shared rows, the split and the windows' index at most.
double speed_invariant_memory(const RotorModel& model, int mband);

// The shared part of `model`'s assembly when its coefficients change with
// speed only as `tables` set them (set_speed_coefficients), with windows of
// `rows_per_window` rows for the items assembled at each speed; nullptr when
// nothing can be assembled once.
std::unique_ptr<SpeedInvariantBands> speed_invariant_bands(const RotorModel& model, const SpeedTables& tables,
                                                           int mband, ElementModel element_model,
                                                           int rows_per_window);

}  // namespace kormal
