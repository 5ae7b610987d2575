#pragma once
// Inertia of the rotor: the consistent mass matrix with rotary inertia of a
// shaft element (ibeam), the mass of a rigid disk (idisk) and its gyroscopic
// matrix already multiplied by the angular speed (giro).

#include "driver/arrays.h"
#include "elements/element_matrix.h"

namespace kormal {

void ibeam(int k, const Array2<int>& nw, const Array1<double>& dzm, const Array1<double>& dwm,
           const Array1<double>& dzb, const Array1<double>& dwb, const Array1<double>& l,
           double ro, ElementMatrix8& out);

void idisk(int k, const Array1<int>& nwd, double rod, const Array1<double>& sdz,
           const Array1<double>& sdw, const Array1<double>& gd, ElementMatrix4& out);

// `ro` is the shaft density, as the program has always used here.
void giro(int k, const Array1<int>& nwd, double omega, double ro, const Array1<double>& sdz,
          const Array1<double>& sdw, const Array1<double>& gd, ElementMatrix4& out);

}  // namespace kormal
