#pragma once
// The whirl of the critical speeds of the undamped critical speed map. At a
// critical speed Omega of stiffness k a mode of the undamped rotor turns at
// omega_d = Omega; its orbits say whether it whirls with the rotation
// (forward, the whirl an unbalance excites) or against it (backward). The map
// keeps the lowest critical speeds of either whirl: backward ones do not
// count among the forward ones.

#include <vector>

#include "elements/element_model.h"
#include "modal/mode.h"
#include "modal/modal_solver.h"
#include "modal/ucs_map.h"
#include "model/model.h"

namespace kormal::modal {

// One critical speed of the map: `mode` counts the critical speeds of its
// whirl at that stiffness from 1.
struct UcsCritical {
  double stiffness = 0.0;  // [N/m]
  int mode = 0;
  double omega = 0.0;      // [rad/s]
  Whirl whirl = Whirl::kNone;  // none: its orbits mix both senses
};

// The whirl of every critical speed of `map` (one list per point, as its
// critical_omega), from the mode of the undamped rotor at that speed whose
// damped natural frequency lies nearest the speed.
std::vector<std::vector<Whirl>> ucs_whirls(const RotorModel& model, const std::vector<UcsPoint>& map,
                                              const ModalSettings& settings, int jobs,
                                              ElementModel element_model = ElementModel::kLegacy);

// The first `per_whirl` forward critical speeds of every point (a mode whose
// orbits mix both senses counts with them), and with `backward` the first
// `per_whirl` backward ones after them; stiffness by stiffness.
std::vector<UcsCritical> ucs_criticals(const std::vector<UcsPoint>& map,
                                       const std::vector<std::vector<Whirl>>& whirls, int per_whirl,
                                       bool backward);

}  // namespace kormal::modal
