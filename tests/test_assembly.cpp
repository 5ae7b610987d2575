// The assembly sequence serves the forced response and the separate M, C, G,
// K bands, whole or a window of rows at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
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

// Every kind of item on nodes spread over the numbering: 12 shaft elements
// (nodes 1..13), disks on 4 and 9, bearings from journals 2 and 12 to
// housings 14 and 16 and grounds 15 and 17, seals from 5, 7 and 10 to grounds
// 18..20. Only the node numbers matter to the index.
RotorModel spread_model() {
  RotorModel m;
  m.nelem = 12;
  m.nbear = 2;
  m.ndisk = 2;
  m.nunb = 1;
  m.nseal = 3;
  m.allocate();
  for (int k = 1; k <= m.nelem; ++k) {
    m.nw(k, 1) = k;
    m.nw(k, 2) = k + 1;
  }
  m.nwd(1) = 4;
  m.nwd(2) = 9;
  const int journal[2] = {2, 12}, housing[2] = {14, 16}, ground[2] = {15, 17};
  for (int i = 1; i <= m.nbear; ++i) {
    m.nl(i, 1) = journal[i - 1];
    m.nl(i, 2) = housing[i - 1];
    m.nf(i, 1) = housing[i - 1];
    m.nf(i, 2) = ground[i - 1];
  }
  const int shaft[3] = {5, 7, 10};
  for (int i = 1; i <= m.nseal; ++i) {
    m.nu(i, 1) = shaft[i - 1];
    m.nu(i, 2) = 17 + i;
  }
  return m;
}

// The two nodes of item k of a step, read from the model's tables.
std::pair<int, int> nodes_of(const RotorModel& m, AssemblyStep::Kind kind, int k) {
  switch (kind) {
    case AssemblyStep::Kind::kShaftMass:
    case AssemblyStep::Kind::kShaftStiffness:
    case AssemblyStep::Kind::kShaftGyroscopic:
      return {m.nw(k, 1), m.nw(k, 2)};
    case AssemblyStep::Kind::kDiskMass:
    case AssemblyStep::Kind::kDiskGyroscopic:
      return {m.nwd(k), m.nwd(k)};
    case AssemblyStep::Kind::kSupportMass:
    case AssemblyStep::Kind::kFoundationDamping:
    case AssemblyStep::Kind::kFoundationStiffness:
      return {m.nf(k, 1), m.nf(k, 2)};
    case AssemblyStep::Kind::kOilFilmDamping:
    case AssemblyStep::Kind::kOilFilmStiffness:
      return {m.nl(k, 1), m.nl(k, 2)};
    default:
      return {m.nu(k, 1), m.nu(k, 2)};
  }
}

// The index by its definition: for each window, every item of the sequence
// (of one side of the split, if any) whose rows meet the window's, in order.
AssemblyWindows index_by_definition(const RotorModel& m, const std::vector<AssemblyStep>& steps, int rows,
                                    const AssemblySplit* split, bool once) {
  AssemblyWindows w;
  w.rows = rows;
  const int windows = (m.ndof + rows - 1) / rows;
  w.start.push_back(0);
  for (int window = 0; window < windows; ++window) {
    const int first = window * rows + 1, last = (window + 1) * rows;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const bool damping = steps[s].kind == AssemblyStep::Kind::kShaftDamping;
      for (int k = damping ? 0 : 1; k <= (damping ? 0 : steps[s].count); ++k) {
        if (split && (split->once[s][static_cast<std::size_t>(k)] != 0) != once) continue;
        bool touches = damping;
        if (!damping) {
          const auto [a, b] = nodes_of(m, steps[s].kind, k);
          for (const int node : {a, b}) touches = touches || (4 * node >= first && 4 * node - 3 <= last);
        }
        if (touches) w.items.push_back({static_cast<int>(s), k});
      }
    }
    w.start.push_back(w.items.size());
  }
  return w;
}

// The index made in any number of parts (more parts than items too) is the
// index by definition: for both element models, windows that cut through
// nodes, one window for all rows, and either side of a split.
TEST(Assembly, WindowIndexInAnyNumberOfPartsIsTheIndexByDefinition) {
  const RotorModel m = spread_model();
  for (const ElementModel model : {ElementModel::kLegacy, ElementModel::kTextbook}) {
    const std::vector<AssemblyStep> steps = assembly_sequence(m, model);
    const AssemblySplit split = split_assembly(m, steps, steps_changing_with_speed(steps, SpeedTables{}));
    ASSERT_FALSE(split.empty());
    struct Side {
      const AssemblySplit* split;
      bool once;
    } sides[] = {{nullptr, false}, {&split, true}, {&split, false}};
    for (const Side side : sides) {
      for (const int rows : {3, 4, 7, 80}) {
        const AssemblyWindows expected = index_by_definition(m, steps, rows, side.split, side.once);
        for (const int parts : {1, 2, 3, 5, 64}) {
          SCOPED_TRACE(::testing::Message() << "textbook " << (model == ElementModel::kTextbook) << ", split "
                                            << (side.split != nullptr) << ", once " << side.once << ", rows "
                                            << rows << ", parts " << parts);
          AssemblyWindows index;
          index_assembly_windows(m, steps, rows, index, side.split, side.once, parts);
          EXPECT_EQ(index.rows, rows);
          ASSERT_EQ(std::vector<std::size_t>(index.start.begin(), index.start.end()),
                    std::vector<std::size_t>(expected.start.begin(), expected.start.end()));
          ASSERT_EQ(index.items.size(), expected.items.size());
          for (std::size_t i = 0; i < index.items.size(); ++i) {
            EXPECT_EQ(index.items[i].step, expected.items[i].step) << "entry " << i;
            EXPECT_EQ(index.items[i].k, expected.items[i].k) << "entry " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kormal
