#pragma once
// What the element model changes at a disk: the inertia with which the disk
// resists tilting when the rotor whirls forward in step with its rotation
// (the whirl of an unbalance response), in either model.
//
// With the tilt a = A cos(omega t), b = A sin(omega t) of the disk's node the
// moment needed is -(I - g) omega^2 times the tilt, I the diametral inertia and
// g the gyroscopic coefficient per unit speed in the row of the x slope and the
// column of the y slope. The effective inertia I - g is Id - Ip in the textbook
// model (the spin stiffens the disk, a negative inertia for a thin disk) and
// J + X in the legacy one, whose gyroscopic sign acts as if the disk spun
// backwards.

#include <vector>

#include "model/model.h"

namespace kormal {

struct DiskTiltInertia {
  int disk = 0;
  int node = 0;
  double legacy = 0.0;    // J + X [kg m^2]
  double textbook = 0.0;  // Id - Ip [kg m^2]
};

// One entry per disk of the model, in disk order.
std::vector<DiskTiltInertia> synchronous_tilt_inertias(const RotorModel& model);

}  // namespace kormal
