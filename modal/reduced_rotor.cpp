#include "modal/reduced_rotor.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "model/preparation.h"
#include "response/assembly.h"

namespace kormal::modal {
namespace {

// Deleting rows and columns keeps every entry within the half band width.
RealBand reduced_band(const BandMatrix<double>& full, const std::vector<int>& reduced, int nfree) {
  const int m = full.half_width();
  RealBand out(nfree, m);
  const int ndof = full.rows();
  for (int r = 1; r <= ndof; ++r) {
    const int rr = reduced[static_cast<std::size_t>(r)];
    if (rr < 0) continue;
    for (int c = std::max(1, r - m); c <= std::min(ndof, r + m); ++c) {
      const int rc = reduced[static_cast<std::size_t>(c)];
      if (rc >= 0) out.ref(rr, rc) = full(r, c - r + m + 1);
    }
  }
  return out;
}

}  // namespace

int ReducedRotor::index(int dof) const {
  if (dof < 1 || dof >= static_cast<int>(reduced.size())) return -1;
  return reduced[static_cast<std::size_t>(dof)];
}

ReducedRotor reduce_rotor(const RotorModel& model, const PreparedTables& tables, ElementModel element_model) {
  ReducedRotor rotor;
  rotor.reduced.assign(static_cast<std::size_t>(model.ndof) + 1, 0);
  rotor.reduced[0] = -1;
  for (int i = 1; i <= tables.nfix; ++i) {
    const int dof = tables.nok(i);
    if (dof >= 1 && dof <= model.ndof) rotor.reduced[static_cast<std::size_t>(dof)] = -1;
  }
  int nfree = 0;
  for (int dof = 1; dof <= model.ndof; ++dof) {
    int& r = rotor.reduced[static_cast<std::size_t>(dof)];
    if (r == 0) r = nfree++;
  }

  {
    const RotorBands bands = assemble_rotor_bands(model, tables.mband, element_model);
    rotor.mass = reduced_band(bands.mass, rotor.reduced, nfree);
    rotor.damping = reduced_band(bands.damping, rotor.reduced, nfree);
    rotor.gyroscopic = reduced_band(bands.gyroscopic, rotor.reduced, nfree);
    rotor.stiffness = reduced_band(bands.stiffness, rotor.reduced, nfree);
  }

  for (int k = 1; k <= model.nelem; ++k) {
    rotor.shaft_nodes.push_back(model.nw(k, 1));
    rotor.shaft_nodes.push_back(model.nw(k, 2));
  }
  std::sort(rotor.shaft_nodes.begin(), rotor.shaft_nodes.end());
  rotor.shaft_nodes.erase(std::unique(rotor.shaft_nodes.begin(), rotor.shaft_nodes.end()),
                          rotor.shaft_nodes.end());
  for (int n : rotor.shaft_nodes) {
    rotor.shaft_dofs.push_back(NodeDofs{rotor.index(4 * n - 3), rotor.index(4 * n - 2),
                                        rotor.index(4 * n - 1), rotor.index(4 * n)});
  }
  return rotor;
}

ReducedRotor reduce_rotor(const RotorModel& model, const PreparedTables& tables, ElementModel element_model,
                          const SpeedTables& speed_tables) {
  ReducedRotor rotor = reduce_rotor(model, tables, element_model);
  if (speed_tables.empty()) return rotor;
  // The supports at a speed come from the whole assembly of the model at that
  // speed, the one the forced response solves; its difference from the
  // reduced C and K is added, so that changes made to the reduced rotor (a
  // cross coupling) stay, and a table equal to the fixed values adds zeros.
  struct Reference {
    RotorModel model;
    SpeedTables speed_tables;
    int mband;
    ElementModel element_model;
    std::vector<int> reduced;
    RealBand damping;
    RealBand stiffness;
  };
  const auto reference = std::make_shared<const Reference>(
      Reference{model, speed_tables, tables.mband, element_model, rotor.reduced, rotor.damping, rotor.stiffness});
  rotor.support_change = [reference](double omega, RealBand& damping, RealBand& stiffness) {
    const Reference& r = *reference;
    const RotorBands bands =
        assemble_rotor_bands(model_at_speed(r.model, r.speed_tables, rpm_of(omega)), r.mband, r.element_model);
    const RealBand c = reduced_band(bands.damping, r.reduced, r.damping.n);
    const RealBand k = reduced_band(bands.stiffness, r.reduced, r.stiffness.n);
    for (std::size_t i = 0; i < c.a.size(); ++i) damping.a[i] += c.a[i] - r.damping.a[i];
    for (std::size_t i = 0; i < k.a.size(); ++i) stiffness.a[i] += k.a[i] - r.stiffness.a[i];
  };
  return rotor;
}

QuadraticProblem problem_at(const ReducedRotor& rotor, double omega) {
  QuadraticProblem p{rotor.mass, rotor.damping, rotor.stiffness};
  if (rotor.support_change) rotor.support_change(omega, p.damping, p.stiffness);
  for (std::size_t i = 0; i < p.damping.a.size(); ++i) p.damping.a[i] += omega * rotor.gyroscopic.a[i];
  return p;
}

}  // namespace kormal::modal
