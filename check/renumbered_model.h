#pragma once
// The same rotor with its nodes numbered anew.

#include <vector>

#include "model/model.h"

namespace kormal {

// Every node number of the model (elements, disks, bearings, foundations,
// seals, unbalances, listed nodes) replaced by numbering[old]. Records keep
// their numbers and order.
RotorModel renumbered_model(const RotorModel& model, const std::vector<int>& numbering);

}  // namespace kormal
