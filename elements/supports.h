#pragma once
// Two-node spring-damper items tying the shaft to its surroundings: oil films
// (nl), foundations (nf) and seals (nu), and the support mass of a bearing.
//
// Sign convention: the item matrix is [[-C, +C], [+C, -C]] on the deflection
// degrees of freedom, so a coefficient set restrains the relative motion of its
// nodes (acts as a positive spring or damper) when its direct terms are negative.

#include "elements/element_matrix.h"
#include "elements/element_views.h"

namespace kormal {

void support_stiffness(const SupportElement& stiffness, ElementMatrix8& out);
void support_damping(const SupportElement& damping, ElementMatrix8& out);
// The support mass on both deflections of the housing and of the ground node.
void support_mass(const SupportMass& support, ElementMatrix8& out);

}  // namespace kormal
