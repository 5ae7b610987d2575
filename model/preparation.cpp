#include "model/preparation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/constants.h"

namespace kormal {

double angular_speed(double rpm) {
  // pi rounded to single precision and widened, times 1/30 in double: every
  // printed phase and time depends on these exact factors (reference cases;
  // test_preparation pins the value at 3000 rpm).
  constexpr double kOneThirtieth = 0.03333333333333333;
  return (rpm * kPiSingle) * kOneThirtieth;
}

double rpm_of(double omega) { return omega * 30.0 / kPiSingle; }

Array1<int> fixed_degrees_of_freedom(const RotorModel& m) {
  const int listed = 6 * m.nbear + 4 * m.nseal;
  Array1<int> nok(listed);
  for (int i = 1; i <= m.nbear; ++i) {
    const int g = m.nf(i, 2);  // ground node: all four fixed
    const int h = m.nl(i, 2);  // housing node: its two rotations fixed
    nok(6 * i - 5) = 4 * g - 3;
    nok(6 * i - 4) = 4 * g - 2;
    nok(6 * i - 3) = 4 * g - 1;
    nok(6 * i - 2) = 4 * g;
    nok(6 * i - 1) = 4 * h - 2;
    nok(6 * i) = 4 * h;
  }
  for (int i = 1; i <= m.nseal; ++i) {
    const int g = m.nu(i, 2);
    const int base = 6 * m.nbear + 4 * i;
    nok(base - 3) = 4 * g - 3;
    nok(base - 2) = 4 * g - 2;
    nok(base - 1) = 4 * g - 1;
    nok(base) = 4 * g;
  }
  // Ascending order of integers is unique: any correct sort gives the list.
  // The seals' entries usually come in ascending order already (seals listed
  // along the shaft), so they are sorted only when they are not, and merged
  // with the few of the bearings.
  int* const first = nok.data();
  int* const seals = first + 6 * m.nbear;
  int* const last = first + listed;
  std::sort(first, seals);
  if (!std::is_sorted(seals, last)) std::sort(seals, last);
  std::inplace_merge(first, seals, last);

  // Two bearings on one ground or housing node, or two seals on one ground
  // node, name a degree of freedom twice: it is fixed once.
  const int distinct =
      static_cast<int>(std::unique(nok.data(), nok.data() + listed) - nok.data());
  Array1<int> merged(distinct);
  std::copy(nok.data(), nok.data() + distinct, merged.data());
  return merged;
}

int band_width(const RotorModel& m) {
  int d = 1;
  auto widen = [&d](const Array2<int>& pairs, int count) {
    for (int k = 1; k <= count; ++k) d = std::max(d, std::abs(pairs(k, 2) - pairs(k, 1)));
  };
  widen(m.nw, m.nelem);
  widen(m.nl, m.nbear);
  widen(m.nf, m.nbear);
  if (m.nseal != 0) widen(m.nu, m.nseal);
  return 8 * (d + 1) - 1;
}

PreparedTables prepare(const RotorModel& model) {
  PreparedTables t;
  t.nok = fixed_degrees_of_freedom(model);
  t.nfix = t.nok.size();
  t.nfree = model.ndof - t.nfix;
  t.mband = band_width(model);
  return t;
}

}  // namespace kormal
