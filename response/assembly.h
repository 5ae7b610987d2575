#pragma once
// Assembly of the rotor's band matrices in global numbering.
//
// The assembly is an ordered list of steps, each adding the items of one kind
// (the shaft masses, the oil-film dampings...) into one band. Every band entry
// receives its additions in the order of this list, whoever replays it: the
// whole matrices at once, or only the rows of a window, one window after the
// other, for a solve that takes rows as they are completed. The order is the
// one the printed results depend on (reference cases, test_forced_response).

#include <array>
#include <cstddef>
#include <vector>

#include "elements/element_model.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "solver/band_matrix.h"

namespace kormal {

struct AssemblyStep {
  enum class Kind {
    kShaftMass,           // beam elements into M
    kShaftStiffness,      // beam elements into K (Timoshenko when ityp = 1)
    kShaftDamping,        // C = alfa M + beta K of the shaft, before anything else enters M, K
    kShaftGyroscopic,     // beam elements into G, or omega G into C (textbook model only)
    kDiskMass,            // disks into M
    kDiskGyroscopic,      // disks into G, or omega G into C
    kSupportMass,         // support masses of the bearings into M
    kOilFilmDamping,      // into C
    kFoundationDamping,
    kSealDamping,
    kOilFilmStiffness,    // into K
    kFoundationStiffness,
    kSealStiffness,
  };
  Kind kind;
  int count;  // items 1..count of this kind
};

// The steps for this model, in the order of assembly. The textbook model adds
// the shaft's gyroscopic step; the legacy sequence has none.
std::vector<AssemblyStep> assembly_sequence(const RotorModel& model,
                                            ElementModel element_model = ElementModel::kLegacy);

// Where the steps add their items. With `gyroscopic` set, the disks' gyroscopic
// matrices per unit speed go there; without it they go into `damping`
// multiplied by `omega` (each element's matrix formed with omega inside).
// The bands may hold only some rows: their row 1 is global row `first_row`.
struct AssemblyTargets {
  BandMatrix<double>& mass;
  BandMatrix<double>& stiffness;
  BandMatrix<double>& damping;
  BandMatrix<double>* gyroscopic = nullptr;
  double omega = 0.0;
  int first_row = 1;
  ElementModel element_model = ElementModel::kLegacy;  // which matrices the items give
};

// Rows first..last (global numbers) of the bands; entries in other rows are
// neither read nor written.
struct RowWindow {
  int first = 1;
  int last = 0;
};

// Replays the steps for the rows of the window; `steps` and the targets'
// element model come from the same choice.
void replay_assembly(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                     const AssemblyTargets& targets, RowWindow window);

// The items of the sequence that touch each window of `rows` global rows
// (windows 0, 1, ...: rows w rows + 1 .. (w + 1) rows), in the order of the
// sequence. An item touches the windows of the rows of its nodes; the shaft
// damping step belongs to every window.
struct AssemblyWindows {
  struct Item {
    int step;  // index in the sequence
    int k;     // item number (0 for the shaft damping)
  };
  int rows = 0;
  LargeVector<std::size_t> start;  // window w: items[start[w]] .. items[start[w + 1] - 1]
  LargeVector<Item> items;
};

// The items of the forced response's sequence that a model solved at many
// speeds assembles once, and those it assembles at each speed.
//
// The items are taken in the order of the sequence. An item is assembled once
// when its matrix is the same at every speed and no item assembled at each
// speed has added to a row of its band before it; every other item is
// assembled at each speed and marks the rows of its band that it adds to.
// Then, on every band entry, the additions of the items assembled once all
// come before those of the items assembled at each speed: were an item I of
// the second kind before an item J of the first on a common entry, I would
// have marked that entry's row before J, and J would be assembled at each
// speed. So an entry formed once from zero by the first kind, in their order,
// and then given the additions of the second kind, in their order, receives
// exactly the additions of the whole sequence in the same order: the same
// value, bit for bit.
//
// The shaft damping sets C from M and K as they stand at its step. It is
// assembled once when every item before it is (the items assembled once, in
// their order, then leave M and K as the whole sequence does at that step);
// otherwise nothing is assembled once (`once` is empty).
struct AssemblySplit {
  enum class Band { kMass, kStiffness, kDamping };
  std::vector<std::vector<char>> once;  // [step][k]: item k (0: the shaft damping) assembled once
  std::array<std::vector<char>, 3> rows_at_speed;  // [band][global row - 1]: an item at each speed adds to it

  std::vector<char>& rows_of(Band band) { return rows_at_speed[static_cast<std::size_t>(band)]; }
  const std::vector<char>& rows_of(Band band) const { return rows_at_speed[static_cast<std::size_t>(band)]; }

  bool empty() const { return once.empty(); }
};

// Whether the items of each step change with speed: the gyroscopic steps
// (omega enters each element matrix) and the spring-damper steps whose
// coefficients a speed table sets.
std::vector<char> steps_changing_with_speed(const std::vector<AssemblyStep>& steps, const SpeedTables& tables);

AssemblySplit split_assembly(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                             const std::vector<char>& changes_with_speed);

// Indexes the sequence for windows of `rows` rows over the model's ndof rows;
// with a split, only the items it assembles once (`once`) or only those it
// assembles at each speed. The sequence is indexed in `parts` runs of items
// on as many threads (0: as many as the model's size makes worth it); the
// index is the same for any number of parts.
void index_assembly_windows(const RotorModel& model, const std::vector<AssemblyStep>& steps, int rows,
                            AssemblyWindows& windows, const AssemblySplit* split = nullptr, bool once = false,
                            int parts = 1);

// Replays window w: the items that touch it, each added to the rows of the
// window only, in the order of the sequence, so that every entry of those
// rows ends as the whole assembly leaves it. The targets hold the window's
// rows from row 1 on (first_row = w rows + 1).
void replay_window(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                   const AssemblyWindows& windows, int w, const AssemblyTargets& targets);

// The bands of the forced response: M, K, and C with the gyroscopic terms
// omega G added in their place in the sequence.
struct ForcedResponseBands {
  BandMatrix<double> mass;
  BandMatrix<double> stiffness;
  BandMatrix<double> damping;
};
ForcedResponseBands assemble_forced_response_bands(const RotorModel& model, int mband, double omega,
                                                   ElementModel element_model = ElementModel::kLegacy);

// The four matrices separately (M, C of shaft and supports, G per unit speed,
// K), for an analysis of the free motion at any speed.
struct RotorBands {
  BandMatrix<double> mass;
  BandMatrix<double> damping;
  BandMatrix<double> gyroscopic;
  BandMatrix<double> stiffness;
};
RotorBands assemble_rotor_bands(const RotorModel& model, int mband,
                                ElementModel element_model = ElementModel::kLegacy);

}  // namespace kormal
