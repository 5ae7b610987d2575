#pragma once
// Whirl direction of a shape from the orbits of the shaft nodes. With
// x(t) = Re(X e^{i w t}), y(t) = Re(Y e^{i w t}) and w > 0 a node moves from
// +x towards +y, the direction of rotation (forward), when Im(X conj Y) > 0.

#include <vector>

#include "modal/mode.h"

namespace kormal::modal {

// forward or backward when every shaft node with a noticeable elliptic orbit
// turns that way, none when they disagree or every orbit is a straight line.
// The slopes (whose orbit turns with the deflections') decide when no
// translation moves, as in a pure tilting mode of a disk.
Whirl whirl_of(const std::vector<cplx>& shape, const std::vector<NodeDofs>& shaft_nodes);

}  // namespace kormal::modal
