#include "response/assembly.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>

#include "base/parallel.h"
#include "base/tuning.h"

#include "elements/beam_stiffness.h"
#include "elements/element_matrix.h"
#include "elements/inertia.h"
#include "elements/supports.h"
#include "elements/textbook_beam.h"
#include "elements/textbook_disk.h"
#include "response/model_items.h"

namespace kormal {

namespace {

// Adds the entries of an element matrix whose global row lies in the window.
template <int N>
void add_element(BandMatrix<double>& band, const ElementMatrix<N>& e, RowWindow w, int first_row) {
  const int m = band.half_width();
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) {
      const int row = e.idx(i);
      if (row >= w.first && row <= w.last) band(row - first_row + 1, e.idx(j) - row + m + 1) += e.em(i, j);
    }
  }
}

// C = alfa M + beta K, entry by entry, on the rows of the window.
void shaft_damping(const RotorModel& m, const AssemblyTargets& t, RowWindow w) {
  const std::size_t rows = static_cast<std::size_t>(t.mass.rows());
  const double* mw = t.mass.data();
  const double* kw = t.stiffness.data();
  double* cw = t.damping.data();
  for (int j = 0; j < t.mass.mband(); ++j) {
    const std::size_t column = static_cast<std::size_t>(j) * rows;
    for (int r = w.first; r <= w.last; ++r) {
      const std::size_t i = column + static_cast<std::size_t>(r - t.first_row);
      cw[i] = m.alfa * mw[i] + m.beta * kw[i];
    }
  }
}

CoefficientTables coefficient_tables(const RotorModel& m, AssemblyStep::Kind kind) {
  switch (kind) {
    case AssemblyStep::Kind::kOilFilmDamping: return oil_film_damping(m);
    case AssemblyStep::Kind::kFoundationDamping: return foundation_damping(m);
    case AssemblyStep::Kind::kSealDamping: return seal_damping(m);
    case AssemblyStep::Kind::kOilFilmStiffness: return oil_film_stiffness(m);
    case AssemblyStep::Kind::kFoundationStiffness: return foundation_stiffness(m);
    default: return seal_stiffness(m);
  }
}

// Shear parameter of a textbook shaft element: Timoshenko for ityp 1, none
// (the Rayleigh beam) otherwise.
double textbook_shear(const RotorModel& m, const BeamElement& beam) {
  return m.ityp == 1 ? timoshenko_shear_parameter(beam, m.pois) : 0.0;
}

// Adds item k of a step (k = 0: the shaft damping) to the rows of the window.
void replay_item(const RotorModel& m, AssemblyStep::Kind kind, int k, const AssemblyTargets& t, RowWindow w) {
  const bool textbook = t.element_model == ElementModel::kTextbook;
  ElementMatrix8 e8;
  ElementMatrix4 e4;
  switch (kind) {
    case AssemblyStep::Kind::kShaftMass:
      if (textbook) {
        const BeamElement beam = beam_element(m, k);
        textbook_beam_mass(beam, m.ro, textbook_shear(m, beam), e8);
      } else {
        beam_mass(beam_element(m, k), m.ro, e8);
      }
      add_element(t.mass, e8, w, t.first_row);
      break;
    case AssemblyStep::Kind::kShaftStiffness:
      if (textbook) {
        const BeamElement beam = beam_element(m, k);
        textbook_beam_stiffness(beam, m.emod, textbook_shear(m, beam), e8);
      } else if (m.ityp == 1) {
        timoshenko_beam_stiffness(beam_element(m, k), m.emod, m.pois, e8);
      } else {
        beam_stiffness(beam_element(m, k), m.emod, e8);
      }
      add_element(t.stiffness, e8, w, t.first_row);
      break;
    case AssemblyStep::Kind::kShaftDamping:
      shaft_damping(m, t, w);
      break;
    case AssemblyStep::Kind::kShaftGyroscopic: {
      const BeamElement beam = beam_element(m, k);
      textbook_beam_gyroscopic(beam, t.gyroscopic ? 1.0 : t.omega, m.ro, textbook_shear(m, beam), e8);
      add_element(t.gyroscopic ? *t.gyroscopic : t.damping, e8, w, t.first_row);
      break;
    }
    case AssemblyStep::Kind::kDiskMass:
      if (textbook) {
        textbook_disk_mass(disk_element(m, k), m.rod, e4);
      } else {
        disk_mass_matrix(disk_element(m, k), m.rod, e4);
      }
      add_element(t.mass, e4, w, t.first_row);
      break;
    case AssemblyStep::Kind::kDiskGyroscopic:
      // omega enters each element matrix before it is added, so the forced
      // response gets omega G exactly as formed element by element.
      if (textbook) {
        textbook_disk_gyroscopic(disk_element(m, k), t.gyroscopic ? 1.0 : t.omega, m.rod, e4);
      } else {
        disk_gyroscopic(disk_element(m, k), t.gyroscopic ? 1.0 : t.omega, m.ro, e4);
      }
      add_element(t.gyroscopic ? *t.gyroscopic : t.damping, e4, w, t.first_row);
      break;
    case AssemblyStep::Kind::kSupportMass:
      support_mass(support_mass_item(m, k), e8);
      add_element(t.mass, e8, w, t.first_row);
      break;
    case AssemblyStep::Kind::kOilFilmDamping:
    case AssemblyStep::Kind::kFoundationDamping:
    case AssemblyStep::Kind::kSealDamping:
      support_damping(support_element(coefficient_tables(m, kind), k), e8);
      add_element(t.damping, e8, w, t.first_row);
      break;
    case AssemblyStep::Kind::kOilFilmStiffness:
    case AssemblyStep::Kind::kFoundationStiffness:
    case AssemblyStep::Kind::kSealStiffness:
      support_stiffness(support_element(coefficient_tables(m, kind), k), e8);
      add_element(t.stiffness, e8, w, t.first_row);
      break;
  }
}

void replay_step(const RotorModel& m, AssemblyStep step, const AssemblyTargets& t, RowWindow w) {
  if (step.kind == AssemblyStep::Kind::kShaftDamping) {
    replay_item(m, step.kind, 0, t, w);
    return;
  }
  for (int k = 1; k <= step.count; ++k) replay_item(m, step.kind, k, t, w);
}

// The two nodes of item k of a step (a disk's node twice).
std::pair<int, int> item_nodes(const RotorModel& m, AssemblyStep::Kind kind, int k) {
  switch (kind) {
    case AssemblyStep::Kind::kShaftMass:
    case AssemblyStep::Kind::kShaftStiffness:
    case AssemblyStep::Kind::kShaftGyroscopic:
      return {m.nw(k, 1), m.nw(k, 2)};
    case AssemblyStep::Kind::kDiskMass:
    case AssemblyStep::Kind::kDiskGyroscopic: {
      const int node = disk_element(m, k).node;
      return {node, node};
    }
    case AssemblyStep::Kind::kSupportMass: {
      const SupportMass s = support_mass_item(m, k);
      return {s.housing, s.ground};
    }
    default: {
      const SupportElement s = support_element(coefficient_tables(m, kind), k);
      return {s.node_a, s.node_b};
    }
  }
}

// Calls visit(w) once for each window that the rows of the item's nodes touch.
template <class Visit>
void item_windows(const RotorModel& m, AssemblyStep::Kind kind, int k, int rows, int windows, Visit visit) {
  if (kind == AssemblyStep::Kind::kShaftDamping) {
    for (int w = 0; w < windows; ++w) visit(w);
    return;
  }
  const auto [a, b] = item_nodes(m, kind, k);
  const int a_first = (4 * a - 4) / rows, a_last = (4 * a - 1) / rows;
  const int b_first = (4 * b - 4) / rows, b_last = (4 * b - 1) / rows;
  for (int w = a_first; w <= a_last; ++w) visit(w);
  for (int w = b_first; w <= b_last; ++w) {
    if (w < a_first || w > a_last) visit(w);
  }
}

// The band of the forced response that the items of a step add to.
AssemblySplit::Band step_band(AssemblyStep::Kind kind) {
  switch (kind) {
    case AssemblyStep::Kind::kShaftMass:
    case AssemblyStep::Kind::kDiskMass:
    case AssemblyStep::Kind::kSupportMass:
      return AssemblySplit::Band::kMass;
    case AssemblyStep::Kind::kShaftStiffness:
    case AssemblyStep::Kind::kOilFilmStiffness:
    case AssemblyStep::Kind::kFoundationStiffness:
    case AssemblyStep::Kind::kSealStiffness:
      return AssemblySplit::Band::kStiffness;
    default:
      return AssemblySplit::Band::kDamping;
  }
}

// Calls visit(s, k) for every item of the sequence in its order (k = 0 for
// the shaft damping).
template <class Visit>
void each_item(const std::vector<AssemblyStep>& steps, Visit visit) {
  for (std::size_t s = 0; s < steps.size(); ++s) {
    const AssemblyStep step = steps[s];
    if (step.kind == AssemblyStep::Kind::kShaftDamping) {
      visit(static_cast<int>(s), 0);
      continue;
    }
    for (int k = 1; k <= step.count; ++k) visit(static_cast<int>(s), k);
  }
}

// Items a step holds in the sequence: the shaft damping is one.
std::size_t step_items(const AssemblyStep& step) {
  return step.kind == AssemblyStep::Kind::kShaftDamping ? 1 : static_cast<std::size_t>(std::max(step.count, 0));
}

// The same for the items at positions begin .. end - 1 of the sequence,
// counted from 0.
template <class Visit>
void each_item_between(const std::vector<AssemblyStep>& steps, std::size_t begin, std::size_t end, Visit visit) {
  std::size_t at = 0;  // position of the step's first item
  for (std::size_t s = 0; s < steps.size() && at < end; ++s) {
    const std::size_t n = step_items(steps[s]);
    const std::size_t from = std::max(begin, at), to = std::min(end, at + n);
    if (steps[s].kind == AssemblyStep::Kind::kShaftDamping) {
      if (from < to) visit(static_cast<int>(s), 0);
    } else {
      for (std::size_t i = from; i < to; ++i) visit(static_cast<int>(s), static_cast<int>(i - at) + 1);
    }
    at += n;
  }
}

// Parts the index is cut into when the caller leaves it open: one for a
// small model, up to one a thread for a large one, as far as the cores allow.
int index_parts(std::size_t items) {
  const unsigned cores = thread_count();
  return static_cast<int>(
      std::clamp<std::size_t>(items / tuning::kIndexItemsPerPart, 1, std::min(static_cast<unsigned>(tuning::kIndexThreads), cores)));
}

}  // namespace

std::vector<char> steps_changing_with_speed(const std::vector<AssemblyStep>& steps, const SpeedTables& tables) {
  std::vector<char> changes(steps.size(), 0);
  for (std::size_t s = 0; s < steps.size(); ++s) {
    switch (steps[s].kind) {
      case AssemblyStep::Kind::kShaftGyroscopic:
      case AssemblyStep::Kind::kDiskGyroscopic:
        changes[s] = 1;
        break;
      case AssemblyStep::Kind::kOilFilmDamping:
      case AssemblyStep::Kind::kOilFilmStiffness:
        changes[s] = tables.films.has_value();
        break;
      case AssemblyStep::Kind::kFoundationDamping:
      case AssemblyStep::Kind::kFoundationStiffness:
        changes[s] = tables.foundations.has_value();
        break;
      case AssemblyStep::Kind::kSealDamping:
      case AssemblyStep::Kind::kSealStiffness:
        changes[s] = tables.seals.has_value();
        break;
      default:
        break;
    }
  }
  return changes;
}

AssemblySplit split_assembly(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                             const std::vector<char>& changes_with_speed) {
  AssemblySplit split;
  split.once.resize(steps.size());
  for (std::size_t s = 0; s < steps.size(); ++s) {
    split.once[s].assign(static_cast<std::size_t>(std::max(steps[s].count, 0)) + 1, 0);
  }
  for (std::vector<char>& rows : split.rows_at_speed) rows.assign(static_cast<std::size_t>(model.ndof), 0);
  bool any_at_speed = false;
  bool shaft_damping_once = true;
  each_item(steps, [&](int s, int k) {
    const AssemblyStep::Kind kind = steps[static_cast<std::size_t>(s)].kind;
    if (kind == AssemblyStep::Kind::kShaftDamping) {
      shaft_damping_once = !any_at_speed && !changes_with_speed[static_cast<std::size_t>(s)];
      split.once[static_cast<std::size_t>(s)][0] = shaft_damping_once;
      return;
    }
    std::vector<char>& marked = split.rows_of(step_band(kind));
    const auto [a, b] = item_nodes(model, kind, k);
    int rows[8];
    for (int i = 0; i < 4; ++i) {
      rows[i] = 4 * a - 3 + i;
      rows[4 + i] = 4 * b - 3 + i;
    }
    bool once = !changes_with_speed[static_cast<std::size_t>(s)];
    for (const int r : rows) {
      if (r >= 1 && r <= model.ndof && marked[static_cast<std::size_t>(r - 1)]) once = false;
    }
    split.once[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = once;
    if (once) return;
    any_at_speed = true;
    for (const int r : rows) {
      if (r >= 1 && r <= model.ndof) marked[static_cast<std::size_t>(r - 1)] = 1;
    }
  });
  if (!shaft_damping_once) return AssemblySplit{};
  return split;
}

std::vector<AssemblyStep> assembly_sequence(const RotorModel& m, ElementModel element_model) {
  const int shaft_gyroscopic = element_model == ElementModel::kTextbook ? m.nelem : 0;
  return {
      {AssemblyStep::Kind::kShaftMass, m.nelem},
      {AssemblyStep::Kind::kShaftStiffness, m.nelem},
      {AssemblyStep::Kind::kShaftDamping, 0},
      {AssemblyStep::Kind::kShaftGyroscopic, shaft_gyroscopic},
      {AssemblyStep::Kind::kDiskMass, m.ndisk},
      {AssemblyStep::Kind::kDiskGyroscopic, m.ndisk},
      {AssemblyStep::Kind::kSupportMass, m.nbear},
      {AssemblyStep::Kind::kOilFilmDamping, m.nbear},
      {AssemblyStep::Kind::kFoundationDamping, m.nbear},
      {AssemblyStep::Kind::kSealDamping, m.nseal},
      {AssemblyStep::Kind::kOilFilmStiffness, m.nbear},
      {AssemblyStep::Kind::kFoundationStiffness, m.nbear},
      {AssemblyStep::Kind::kSealStiffness, m.nseal},
  };
}

void index_assembly_windows(const RotorModel& model, const std::vector<AssemblyStep>& steps, int rows,
                            AssemblyWindows& windows, const AssemblySplit* split, bool once, int parts) {
  const int count = (model.ndof + rows - 1) / rows;
  const std::size_t windows_count = static_cast<std::size_t>(count);
  std::size_t items = 0;
  for (const AssemblyStep& step : steps) items += step_items(step);
  if (parts <= 0) parts = index_parts(items);
  const std::size_t part_count = static_cast<std::size_t>(parts);
  windows.rows = rows;
  // The sequence is cut into runs of items, one a part. Each part counts the
  // items of its run in every window; a window's items are then those of
  // part 0, of part 1 ..., each in the order of the sequence, which is the
  // order of the whole sequence: the index is the same however it is cut,
  // and the parts are counted and placed on as many threads.
  auto each_window = [&](std::size_t part, auto visit) {
    each_item_between(steps, items * part / part_count, items * (part + 1) / part_count, [&](int s, int k) {
      if (split && (split->once[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] != 0) != once) return;
      item_windows(model, steps[static_cast<std::size_t>(s)].kind, k, rows, count, [&](int w) { visit(s, k, w); });
    });
  };
  // next[part][w]: first the items of the part in window w, then where the
  // part's next item of window w goes.
  std::vector<std::vector<std::size_t>> next(part_count);
  auto on_parts = [&](auto work) {
    std::atomic<std::size_t> taken{0};
    share_work(static_cast<unsigned>(std::min(parts, tuning::kIndexThreads)), [&] {
      for (std::size_t part = taken++; part < part_count; part = taken++) work(part);
    });
  };
  on_parts([&](std::size_t part) {
    std::vector<std::size_t>& counts = next[part];
    counts.assign(windows_count, 0);
    each_window(part, [&counts](int, int, int w) { ++counts[static_cast<std::size_t>(w)]; });
  });
  windows.start.assign(windows_count + 1, 0);
  std::size_t placed = 0;
  for (std::size_t w = 0; w < windows_count; ++w) {
    windows.start[w] = placed;
    for (std::vector<std::size_t>& counts : next) placed += std::exchange(counts[w], placed);
  }
  windows.start[windows_count] = placed;
  windows.items.resize(placed);
  on_parts([&](std::size_t part) {
    std::vector<std::size_t>& at = next[part];
    each_window(part, [&](int s, int k, int w) { windows.items[at[static_cast<std::size_t>(w)]++] = {s, k}; });
  });
}

void replay_window(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                   const AssemblyWindows& windows, int w, const AssemblyTargets& targets) {
  const RowWindow rows{w * windows.rows + 1, std::min((w + 1) * windows.rows, model.ndof)};
  const std::size_t end = windows.start[static_cast<std::size_t>(w) + 1];
  for (std::size_t i = windows.start[static_cast<std::size_t>(w)]; i < end; ++i) {
    const AssemblyWindows::Item item = windows.items[i];
    replay_item(model, steps[static_cast<std::size_t>(item.step)].kind, item.k, targets, rows);
  }
}

void replay_assembly(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                     const AssemblyTargets& targets, RowWindow window) {
  for (const AssemblyStep& step : steps) replay_step(model, step, targets, window);
}

ForcedResponseBands assemble_forced_response_bands(const RotorModel& model, int mband, double omega,
                                                   ElementModel element_model) {
  ForcedResponseBands b{BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband),
                        BandMatrix<double>(model.ndof, mband)};
  replay_assembly(model, assembly_sequence(model, element_model),
                  AssemblyTargets{b.mass, b.stiffness, b.damping, nullptr, omega, 1, element_model},
                  RowWindow{1, model.ndof});
  return b;
}

RotorBands assemble_rotor_bands(const RotorModel& model, int mband, ElementModel element_model) {
  RotorBands b{BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband),
               BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband)};
  replay_assembly(model, assembly_sequence(model, element_model),
                  AssemblyTargets{b.mass, b.stiffness, b.damping, &b.gyroscopic, 0.0, 1, element_model},
                  RowWindow{1, model.ndof});
  return b;
}

}  // namespace kormal
