#pragma once
// Axial positions of the shaft nodes, from the element lengths: element k joins
// nodes nw(k,1) and nw(k,2) over l(k) metres.

#include <vector>

#include "model/model.h"

namespace kormal {

struct ShaftStation {
  int node = 0;
  double z = 0;  // axial position [m], 0 at the first end of the shaft
};

// The shaft nodes in order of position. Each connected piece of shaft is laid
// out from its lowest-numbered end; a second piece continues after the first.
std::vector<ShaftStation> shaft_stations(const RotorModel& model);

}  // namespace kormal
