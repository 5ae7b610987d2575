#pragma once
// The undamped critical speed map: every bearing's oil film replaced by a
// plain spring of stiffness k in x and in y (no damping anywhere, no cross
// coupling; foundations, seals' direct stiffness and support masses kept),
// and the lowest critical speeds found for each k.

#include <vector>

#include "elements/element_model.h"
#include "modal/modal_solver.h"
#include "model/model.h"

namespace kormal::modal {

struct UcsPoint {
  double stiffness = 0.0;              // [N/m]
  std::vector<double> critical_omega;  // ascending [rad/s]; fewer when not found
};

// The model with its oil films replaced by springs of stiffness k (entered
// with the program's sign: a restraining spring k is a coefficient -k) and
// every damping and cross-coupling term removed.
RotorModel undamped_with_bearing_stiffness(const RotorModel& model, double k);

// For each stiffness, the first `count` roots of omega_d(Omega) = Omega.
std::vector<UcsPoint> ucs_map(const RotorModel& model, const std::vector<double>& stiffness, int count,
                              const ModalSettings& settings, int jobs,
                              ElementModel element_model = ElementModel::kLegacy);

// The stiffness values kmin..kmax spaced evenly on a logarithmic scale.
std::vector<double> log_spaced(double kmin, double kmax, int points);

}  // namespace kormal::modal
