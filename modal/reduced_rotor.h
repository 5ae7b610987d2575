#pragma once
// The rotor's assembled matrices on its free degrees of freedom: mass M,
// damping C (shaft proportional damping, oil films, foundations, seals),
// gyroscopic G per unit speed and stiffness K, in the band layout and with the
// sign conventions of the forced response. At speed Omega the free motion is
// M q'' + (C + Omega G) q' + K q = 0.

#include <vector>

#include "elements/element_model.h"
#include "modal/mode.h"
#include "modal/quadratic_problem.h"
#include "model/model.h"

namespace kormal::modal {

struct ReducedRotor {
  RealBand mass;
  RealBand damping;
  RealBand gyroscopic;
  RealBand stiffness;
  std::vector<int> reduced;             // global dof (1..ndof) -> index, -1 when fixed; [0] unused
  std::vector<int> shaft_nodes;         // nodes of the beam elements, ascending
  std::vector<NodeDofs> shaft_dofs;     // their degrees of freedom, same order

  int size() const { return stiffness.n; }
  // Index of global degree of freedom `dof`, -1 when it is fixed or outside.
  int index(int dof) const;
};

// The shaft and disk matrices come from the element model chosen, as in the
// forced response.
ReducedRotor reduce_rotor(const RotorModel& model, const PreparedTables& tables,
                          ElementModel element_model = ElementModel::legacy);

// The problem at angular speed omega [rad/s]: D = C + omega G.
QuadraticProblem problem_at(const ReducedRotor& rotor, double omega);

}  // namespace kormal::modal
