#pragma once
// Inertia of the rotor: the consistent mass matrix with rotary inertia of a
// shaft element, the mass of a rigid disk and its gyroscopic matrix.

#include "elements/element_matrix.h"
#include "elements/element_views.h"

namespace kormal {

void beam_mass(const BeamElement& beam, double ro, ElementMatrix8& out);

void disk_mass_matrix(const DiskElement& disk, double rod, ElementMatrix4& out);

// The gyroscopic matrix multiplied by omega (omega = 1 gives the matrix per
// unit speed). `ro` is the shaft density: the disk's gyroscopic mass is taken
// with it, not with the disk density rod.
void disk_gyroscopic(const DiskElement& disk, double omega, double ro, ElementMatrix4& out);

}  // namespace kormal
