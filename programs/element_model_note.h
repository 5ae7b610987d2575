#pragma once
// The one line a review of a case gets when disks run at speed in the legacy
// element model: what the textbook model would change.

#include <string>

#include "model/model.h"

namespace kormal::programs {

// Empty without disks or at standstill. Otherwise names the disk whose
// effective tilt inertia in synchronous forward whirl differs most between
// the models, with both values, e.g.
//   "legacy element model with 1 disk at 1500 rpm: disk 1 (node 13) resists
//    tilting in forward whirl with J+X = 3.6055 kg m^2, the textbook model with
//    Id-Ip = -1.1806 kg m^2 (gyroscopic sign, disk inertias); critical speeds
//    move: compare with --model textbook"
std::string legacy_model_note(const RotorModel& model);

}  // namespace kormal::programs
