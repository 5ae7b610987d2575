#pragma once
// The rotor's assembled matrices on its free degrees of freedom: mass M,
// damping C (shaft proportional damping, oil films, foundations, seals),
// gyroscopic G per unit speed and stiffness K, in the band layout and with the
// sign conventions of the forced response. At speed Omega the free motion is
// M q'' + (C + Omega G) q' + K q = 0.

#include <functional>
#include <vector>

#include "elements/element_model.h"
#include "modal/mode.h"
#include "modal/quadratic_problem.h"
#include "model/model.h"
#include "model/speed_coefficients.h"

namespace kormal::modal {

struct ReducedRotor {
  RealBand mass;
  RealBand damping;
  RealBand gyroscopic;
  RealBand stiffness;
  std::vector<int> reduced;             // global dof (1..ndof) -> index, -1 when fixed; [0] unused
  std::vector<int> shaft_nodes;         // nodes of the beam elements, ascending
  std::vector<NodeDofs> shaft_dofs;     // their degrees of freedom, same order
  // Supports whose coefficients change with the speed: adds to the damping and
  // stiffness of the problem at angular speed omega their change from the
  // ones above. Empty when the supports do not depend on the speed.
  std::function<void(double omega, RealBand& damping, RealBand& stiffness)> support_change;

  int size() const { return stiffness.n; }
  // Index of global degree of freedom `dof`, -1 when it is fixed or outside.
  int index(int dof) const;
};

// The shaft and disk matrices come from the element model chosen, as in the
// forced response.
ReducedRotor reduce_rotor(const RotorModel& model, const PreparedTables& tables,
                          ElementModel element_model = ElementModel::kLegacy);

// The same with the coefficient tables of oil films, foundations and seals:
// at every speed of a problem the supports take the tables' values there (the
// speed in rpm from omega by rpm_of). Without tables, the rotor above.
ReducedRotor reduce_rotor(const RotorModel& model, const PreparedTables& tables, ElementModel element_model,
                          const SpeedTables& speed_tables);

// The problem at angular speed omega [rad/s]: D = C + omega G, with the
// supports at that speed.
QuadraticProblem problem_at(const ReducedRotor& rotor, double omega);

}  // namespace kormal::modal
