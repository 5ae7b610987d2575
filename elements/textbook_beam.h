#pragma once
// The textbook shaft element: Timoshenko beam with shear deformation in
// stiffness and mass (ityp 1) or, with shear parameter 0, the Rayleigh beam
// (Euler-Bernoulli stiffness, translational and rotary inertia; ityp 0). Both
// carry the gyroscopic matrix of the spinning shaft.
//
// Local order as for every two-node item: x, slope dx/dz, y, slope dy/dz at
// the first node, then at the second. The slope degrees of freedom are the
// rotations of the cross-sections, which with shear differ from dw/dz by the
// shear angle.

#include "elements/element_matrix.h"
#include "elements/element_views.h"

namespace kormal {

// Shear coefficient of a hollow circular section after Cowper:
//   kappa = 6 (1+nu) (1+m^2)^2 / ((7+6 nu)(1+m^2)^2 + (20+12 nu) m^2),  m = d/D,
// 6 (1+nu)/(7+6 nu) for a solid section, 2 (1+nu)/(4+3 nu) for a thin tube.
double hollow_shear_coefficient(double pois, double outer, double inner);

// Shear parameter phi = 12 E I / (kappa G A L^2) of the element's stiffness
// section, with G = E / (2 (1+nu)): the ratio of shear to bending flexibility.
// No threshold: every element, slender or not, gets its shear term.
double timoshenko_shear_parameter(const BeamElement& beam, double pois);

// Bending stiffness of the stiffness section with shear parameter phi
// (phi = 0: Euler-Bernoulli).
void textbook_beam_stiffness(const BeamElement& beam, double emod, double phi, ElementMatrix8& out);

// Consistent translational mass rho A and rotary inertia rho I, both with the
// shear terms of phi, from the mass diameters: the stiffness section enters
// only through phi.
void textbook_beam_mass(const BeamElement& beam, double ro, double phi, ElementMatrix8& out);

// omega times the gyroscopic matrix of the spinning element (omega = 1 gives
// the matrix G itself). The polar inertia per length is 2 rho I, so G couples
// the x plane to the y plane with twice the rotary inertia block: +2 M_r in
// the rows of the x plane and columns of the y plane, -2 M_r in the mirror
// block (a rotor turning from +x towards +y).
void textbook_beam_gyroscopic(const BeamElement& beam, double omega, double ro, double phi,
                              ElementMatrix8& out);

}  // namespace kormal
