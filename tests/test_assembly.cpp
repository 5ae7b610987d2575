// The assembly sequence serves the forced response and the separate M, C, G,
// K bands, whole or a window of rows at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "model/preparation.h"
#include "response/assembly.h"
#include "tests/support/jeffcott.h"

namespace kormal {
namespace {

using testing::Jeffcott;

// The Jeffcott rotor with a heavy shaft, so that the disk's gyroscopic term
// (taken with the shaft density) and the shaft's own damping are not negligible.
RotorModel heavy_jeffcott() {
  RotorModel m = Jeffcott::model(3000.0, 1.0e-4);
  m.ro = 7800.0;
  m.alfa = 0.5;
  return m;
}

bool same_bits(const BandMatrix<double>& a, const BandMatrix<double>& b) {
  const std::size_t n = static_cast<std::size_t>(a.rows()) * static_cast<std::size_t>(a.mband());
  if (a.rows() != b.rows() || a.mband() != b.mband()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::memcmp(&a.data()[i], &b.data()[i], sizeof(double)) != 0) return false;
  }
  return true;
}

TEST(Assembly, RowWindowsOneAfterTheOtherGiveTheWholeBands) {
  const RotorModel m = heavy_jeffcott();
  const int mband = band_width(m);
  const double omega = angular_speed(m.rpm);
  const ForcedResponseBands whole = assemble_forced_response_bands(m, mband, omega);

  ForcedResponseBands windows{BandMatrix<double>(m.ndof, mband), BandMatrix<double>(m.ndof, mband),
                              BandMatrix<double>(m.ndof, mband)};
  const std::vector<AssemblyStep> steps = assembly_sequence(m);
  const AssemblyTargets targets{windows.mass, windows.stiffness, windows.damping, nullptr, omega};
  // Windows of 7 rows: they cut through nodes and elements.
  for (int first = 1; first <= m.ndof; first += 7) {
    replay_assembly(m, steps, targets, RowWindow{first, std::min(first + 6, m.ndof)});
  }
  EXPECT_TRUE(same_bits(whole.mass, windows.mass));
  EXPECT_TRUE(same_bits(whole.stiffness, windows.stiffness));
  EXPECT_TRUE(same_bits(whole.damping, windows.damping));
}

// C of the forced response is C + omega G of the separate bands; M and K are
// the same bits.
TEST(Assembly, SeparateBandsRecombineIntoTheForcedResponseBands) {
  const RotorModel m = heavy_jeffcott();
  const int mband = band_width(m);
  const double omega = angular_speed(m.rpm);
  const ForcedResponseBands forced = assemble_forced_response_bands(m, mband, omega);
  const RotorBands rotor = assemble_rotor_bands(m, mband);
  EXPECT_TRUE(same_bits(forced.mass, rotor.mass));
  EXPECT_TRUE(same_bits(forced.stiffness, rotor.stiffness));

  // The disk (node 8, slopes 30 and 32) carries omega X in rows 30/32: the
  // gyroscopic coefficient per unit speed is m ((R^2 - r^2)/4 + h^2/12) with
  // the shaft density, and G is skew.
  const int node = m.nwd(1);
  const int xs = 4 * node - 2;
  const int ys = 4 * node;
  const double mass = Jeffcott::pi() * 7800.0 * Jeffcott::kDiskD * Jeffcott::kDiskD * Jeffcott::kDiskH / 4.0;
  const double r = Jeffcott::kDiskD / 2.0;
  const double x = mass * (r * r / 4.0 + Jeffcott::kDiskH * Jeffcott::kDiskH / 12.0);
  BandMatrix<double> g = rotor.gyroscopic;
  EXPECT_NEAR(g.at(xs, ys), -x, 1e-12 * x);
  EXPECT_NEAR(g.at(ys, xs), x, 1e-12 * x);

  BandMatrix<double> c = rotor.damping;
  BandMatrix<double> f = forced.damping;
  int compared = 0;
  for (int r1 = 1; r1 <= m.ndof; ++r1) {
    for (int c1 = std::max(1, r1 - c.half_width()); c1 <= std::min(m.ndof, r1 + c.half_width()); ++c1) {
      const double expected = c.at(r1, c1) + omega * g.at(r1, c1);
      EXPECT_NEAR(f.at(r1, c1), expected, 1e-12 * (std::fabs(expected) + 1.0)) << r1 << "," << c1;
      ++compared;
    }
  }
  EXPECT_GT(compared, m.ndof);
}

}  // namespace
}  // namespace kormal
