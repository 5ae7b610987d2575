#pragma once
// The rows of the reduced dynamic stiffness Z = (K - omega^2 M) + i omega C,
// formed one at a time for a streamed solve. M, K and C are assembled in
// windows of global rows, each window replaying the assembly sequence for the
// items that touch it, so that every entry receives its additions in the
// order of the whole assembly; a row of Z is formed from one row of each
// window band, taken as the removal of the fixed degrees of freedom would
// leave it. Every value equals the one of the complete path, bit for bit.
//
// With the speed-invariant part of the assembly at hand (a model solved at
// many speeds), a window replays only the items that change with speed, on
// top of the shared rows they add to; rows that no such item reaches are read
// from the shared rows.

#include <vector>

#include "model/model.h"
#include "response/assembly.h"
#include "response/speed_invariant_bands.h"
#include "solver/streamed_band_solve.h"

namespace kormal {

// The three bands of one window's rows.
struct WindowBands {
  BandMatrix<double> mass, stiffness, damping;
};

// Storage of the row windows, kept from one speed to the next.
struct RowWindowStorage {
  AssemblyWindows windows;
  BandMatrix<double> mass, stiffness, damping;  // the rows of one window
  LargeVector<int> free;                        // global number of each reduced row
  std::vector<WindowBands> more;                // the windows of further formers of the rows
  // Runs of items the index of the windows is made in, each on a thread of
  // its own (0: as many as the model's size makes worth it): for a single
  // solve; a caller that keeps every core busy with solves of its own leaves
  // it at one.
  int index_parts = 1;
  // Rows of the windows whose index `windows` already holds, made for this
  // model and element model (0: none); the next rows formed take it.
  int indexed_rows = 0;
  // The part of the assembly shared by every speed of this model, or nullptr:
  // its windows then replace `windows` and rows_per_window. Used only when it
  // was made for the model's ndof, band width and element model.
  const SpeedInvariantBands* invariant = nullptr;
};

// Rows per window for a band of width mband: the three window bands stay
// within a few hundred kilobytes.
int window_rows(int mband);

// Bytes of the row windows of a streamed solve at most: the three window
// bands, the reduced rows' global numbers and the index of the items that
// touch each window (an item's two nodes reach at most two windows each).
double row_window_memory(const RotorModel& model, const PreparedTables& tables);

class DynamicStiffnessRows : public BandRowSource {
 public:
  // Indexes the model's assembly into windows of rows_per_window rows (0:
  // window_rows(mband); never more than ndof) in `storage`, whose memory is
  // reused.
  DynamicStiffnessRows(const RotorModel& model, const PreparedTables& tables, double omega,
                       RowWindowStorage& storage, int rows_per_window = 0,
                       ElementModel element_model = ElementModel::kLegacy);

  // A former of the same rows with window bands of its own, for a thread of
  // its own: it shares the index of `rows`, which outlives it.
  DynamicStiffnessRows(const DynamicStiffnessRows& rows, WindowBands& bands);

  void band_row(int r, cplx* row) override;

 private:
  void assemble_window(int w);
  void assemble_window_on_invariant(int w);
  void size_bands(int rows);

  const RotorModel& model_;
  const PreparedTables& tables_;
  double omega_;
  double omega2_;
  RowWindowStorage& s_;
  ElementModel element_model_;
  std::vector<AssemblyStep> steps_;
  const SpeedInvariantBands* invariant_;  // nullptr: every item replayed
  const AssemblyWindows* windows_;        // the index the windows replay
  BandMatrix<double>* mass_;
  BandMatrix<double>* stiffness_;
  BandMatrix<double>* damping_;
  int window_ = -1;  // the window held, from 0
};

}  // namespace kormal
