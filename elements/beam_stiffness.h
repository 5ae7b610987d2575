#pragma once
// Stiffness of a shaft beam element (hollow circular section, stiffness
// diameters dzb/dwb), Bernoulli-Euler or Timoshenko.

#include "elements/element_matrix.h"
#include "elements/element_views.h"

namespace kormal {

// Area moment of inertia pi (D^4 - d^4) / 64 of a hollow circular section [m^4],
// D outer and d inner diameter [m]. Shared by the stiffness and the rotary
// inertia of a shaft element so that both use the very same number.
double section_moment(double outer, double inner);

void beam_stiffness(const BeamElement& beam, double emod, ElementMatrix8& out);

// With shear deformation for a thick element (D / 2L >= 0.05); a slender one
// gets the Bernoulli-Euler matrix.
void timoshenko_beam_stiffness(const BeamElement& beam, double emod, double pois,
                               ElementMatrix8& out);

}  // namespace kormal
