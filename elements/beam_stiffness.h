#pragma once
// Stiffness of a shaft beam element k (hollow circular section, stiffness
// diameters dzb/dwb): sbeam for Bernoulli-Euler, sbeamt for Timoshenko.

#include "driver/arrays.h"
#include "elements/element_matrix.h"

namespace kormal {

// Area moment of inertia pi (D^4 - d^4) / 64 of a hollow circular section [m^4],
// D outer and d inner diameter [m]. Shared by the stiffness and the rotary
// inertia of a shaft element so that both use the very same number.
double section_moment(double outer, double inner);

void sbeam(int k, const Array2<int>& nw, const Array1<double>& dzb, const Array1<double>& dwb,
           const Array1<double>& l, double emod, ElementMatrix8& out);

void sbeamt(int k, const Array2<int>& nw, const Array1<double>& dzb, const Array1<double>& dwb,
            const Array1<double>& l, double emod, double pois, ElementMatrix8& out);

}  // namespace kormal
