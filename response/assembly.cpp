#include "response/assembly.h"

#include <cstddef>

#include "elements/beam_stiffness.h"
#include "elements/element_matrix.h"
#include "elements/inertia.h"
#include "elements/supports.h"
#include "response/model_items.h"

namespace kormal {

namespace {

// Adds the entries of an element matrix whose global row lies in the window.
template <int N>
void add_element(BandMatrix<double>& band, const ElementMatrix<N>& e, RowWindow w) {
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= N; ++i) {
      const int row = e.idx(i);
      if (row >= w.first && row <= w.last) band.at(row, e.idx(j)) += e.em(i, j);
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
      const std::size_t i = column + static_cast<std::size_t>(r - 1);
      cw[i] = m.alfa * mw[i] + m.beta * kw[i];
    }
  }
}

void support_items(BandMatrix<double>& band, void (*routine)(const SupportElement&, ElementMatrix8&),
                   const CoefficientTables& tables, int count, RowWindow w) {
  ElementMatrix8 e;
  for (int k = 1; k <= count; ++k) {
    routine(support_element(tables, k), e);
    add_element(band, e, w);
  }
}

void replay_step(const RotorModel& m, AssemblyStep step, const AssemblyTargets& t, RowWindow w) {
  ElementMatrix8 e8;
  ElementMatrix4 e4;
  switch (step.kind) {
    case AssemblyStep::kShaftMass:
      for (int k = 1; k <= step.count; ++k) {
        beam_mass(beam_element(m, k), m.ro, e8);
        add_element(t.mass, e8, w);
      }
      break;
    case AssemblyStep::kShaftStiffness:
      for (int k = 1; k <= step.count; ++k) {
        if (m.ityp == 1) {
          timoshenko_beam_stiffness(beam_element(m, k), m.emod, m.pois, e8);
        } else {
          beam_stiffness(beam_element(m, k), m.emod, e8);
        }
        add_element(t.stiffness, e8, w);
      }
      break;
    case AssemblyStep::kShaftDamping:
      shaft_damping(m, t, w);
      break;
    case AssemblyStep::kDiskMass:
      for (int k = 1; k <= step.count; ++k) {
        disk_mass_matrix(disk_element(m, k), m.rod, e4);
        add_element(t.mass, e4, w);
      }
      break;
    case AssemblyStep::kDiskGyroscopic:
      // omega enters each element matrix before it is added, so the forced
      // response gets omega G exactly as formed element by element.
      for (int k = 1; k <= step.count; ++k) {
        disk_gyroscopic(disk_element(m, k), t.gyroscopic ? 1.0 : t.omega, m.ro, e4);
        add_element(t.gyroscopic ? *t.gyroscopic : t.damping, e4, w);
      }
      break;
    case AssemblyStep::kSupportMass:
      for (int k = 1; k <= step.count; ++k) {
        support_mass(support_mass_item(m, k), e8);
        add_element(t.mass, e8, w);
      }
      break;
    case AssemblyStep::kOilFilmDamping:
      support_items(t.damping, support_damping, oil_film_damping(m), step.count, w);
      break;
    case AssemblyStep::kFoundationDamping:
      support_items(t.damping, support_damping, foundation_damping(m), step.count, w);
      break;
    case AssemblyStep::kSealDamping:
      support_items(t.damping, support_damping, seal_damping(m), step.count, w);
      break;
    case AssemblyStep::kOilFilmStiffness:
      support_items(t.stiffness, support_stiffness, oil_film_stiffness(m), step.count, w);
      break;
    case AssemblyStep::kFoundationStiffness:
      support_items(t.stiffness, support_stiffness, foundation_stiffness(m), step.count, w);
      break;
    case AssemblyStep::kSealStiffness:
      support_items(t.stiffness, support_stiffness, seal_stiffness(m), step.count, w);
      break;
  }
}

}  // namespace

std::vector<AssemblyStep> assembly_sequence(const RotorModel& m) {
  return {
      {AssemblyStep::kShaftMass, m.nelem},
      {AssemblyStep::kShaftStiffness, m.nelem},
      {AssemblyStep::kShaftDamping, 0},
      {AssemblyStep::kDiskMass, m.ndisk},
      {AssemblyStep::kDiskGyroscopic, m.ndisk},
      {AssemblyStep::kSupportMass, m.nbear},
      {AssemblyStep::kOilFilmDamping, m.nbear},
      {AssemblyStep::kFoundationDamping, m.nbear},
      {AssemblyStep::kSealDamping, m.nseal},
      {AssemblyStep::kOilFilmStiffness, m.nbear},
      {AssemblyStep::kFoundationStiffness, m.nbear},
      {AssemblyStep::kSealStiffness, m.nseal},
  };
}

void replay_assembly(const RotorModel& model, const std::vector<AssemblyStep>& steps,
                     const AssemblyTargets& targets, RowWindow window) {
  for (const AssemblyStep& step : steps) replay_step(model, step, targets, window);
}

ForcedResponseBands assemble_forced_response_bands(const RotorModel& model, int mband, double omega) {
  ForcedResponseBands b{BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband),
                        BandMatrix<double>(model.ndof, mband)};
  replay_assembly(model, assembly_sequence(model),
                  AssemblyTargets{b.mass, b.stiffness, b.damping, nullptr, omega},
                  RowWindow{1, model.ndof});
  return b;
}

RotorBands assemble_rotor_bands(const RotorModel& model, int mband) {
  RotorBands b{BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband),
               BandMatrix<double>(model.ndof, mband), BandMatrix<double>(model.ndof, mband)};
  replay_assembly(model, assembly_sequence(model),
                  AssemblyTargets{b.mass, b.stiffness, b.damping, &b.gyroscopic, 0.0},
                  RowWindow{1, model.ndof});
  return b;
}

}  // namespace kormal
