#pragma once
// One item of the rotor model as the element routines take it: the entries of
// record k of the model tables.

#include "elements/element_views.h"
#include "model/model.h"

namespace kormal {

BeamElement beam_element(const RotorModel& model, int k);
DiskElement disk_element(const RotorModel& model, int k);
// Bearing k's support mass mp(k) between its housing and ground nodes nf(k, .).
SupportMass support_mass_item(const RotorModel& model, int k);

// The four coefficients of record k of one kind of spring-damper item, between
// the node pair of record k of `pairs`.
struct CoefficientTables {
  const Array2<int>& pairs;
  const Array1<double>& xx;
  const Array1<double>& xy;
  const Array1<double>& yx;
  const Array1<double>& yy;
};
SupportElement support_element(const CoefficientTables& tables, int k);

// The six kinds of spring-damper tables of a model.
CoefficientTables oil_film_stiffness(const RotorModel& m);
CoefficientTables oil_film_damping(const RotorModel& m);
CoefficientTables foundation_stiffness(const RotorModel& m);
CoefficientTables foundation_damping(const RotorModel& m);
CoefficientTables seal_stiffness(const RotorModel& m);
CoefficientTables seal_damping(const RotorModel& m);

}  // namespace kormal
