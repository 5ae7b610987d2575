/*
 * Builds the assembly's items from a model's arrays, one per index k. Beam and disk elements and
 * support masses come straight from the model. Support elements come from coefficient tables, each
 * pairing a two-column table with four coefficient arrays in xx, xy, yx, yy order.
 */
#include "response/model_items.h"

namespace kormal {

BeamElement beam_element(const RotorModel& m, int k) {
  return BeamElement{m.nw(k, 1), m.nw(k, 2), m.l(k), m.dzm(k), m.dwm(k), m.dzb(k), m.dwb(k)};
}

DiskElement disk_element(const RotorModel& m, int k) {
  return DiskElement{m.nwd(k), m.sdz(k), m.sdw(k), m.gd(k)};
}

SupportMass support_mass_item(const RotorModel& m, int k) {
  return SupportMass{m.nf(k, 1), m.nf(k, 2), m.mp(k)};
}

// Row k of `pairs` and entry k of each coefficient array form one item.
SupportElement support_element(const CoefficientTables& t, int k) {
  return SupportElement{t.pairs(k, 1), t.pairs(k, 2), t.xx(k), t.xy(k), t.yx(k), t.yy(k)};
}

// Each stiffness table and its damping table share the same pair table, so an index k names the
// same pair in both.
CoefficientTables oil_film_stiffness(const RotorModel& m) { return {m.nl, m.kxx, m.kxy, m.kyx, m.kyy}; }
CoefficientTables oil_film_damping(const RotorModel& m) { return {m.nl, m.cxx, m.cxy, m.cyx, m.cyy}; }
CoefficientTables foundation_stiffness(const RotorModel& m) {
  return {m.nf, m.fkxx, m.fkxy, m.fkyx, m.fkyy};
}
CoefficientTables foundation_damping(const RotorModel& m) {
  return {m.nf, m.fcxx, m.fcxy, m.fcyx, m.fcyy};
}
CoefficientTables seal_stiffness(const RotorModel& m) { return {m.nu, m.ukxx, m.ukxy, m.ukyx, m.ukyy}; }
CoefficientTables seal_damping(const RotorModel& m) { return {m.nu, m.ucxx, m.ucxy, m.ucyx, m.ucyy}; }

}  // namespace kormal
