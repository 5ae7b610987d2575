// The streamed forced-response solve (bands assembled in row windows, rows of
// the dynamic stiffness formed as the elimination takes them, only the upper
// factor kept) against the complete path (whole bands, then the band solver):
// the same status and the same bits in every amplitude and phase, for any
// window of rows, narrower than the band too, on the reference cases and on
// shafts whose numbering gives bands of several widths.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/memory_limit.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "model/speed_coefficients.h"
#include "response/dynamic_stiffness_rows.h"
#include "response/forced_response_pipeline.h"
#include "response/speed_invariant_bands.h"
#include "response/window_index_ahead.h"
#include "solver/streamed_band_solve.h"
#include "textio/input_file.h"
#include "tests/support/case_names.h"
#include "tests/support/jeffcott.h"

namespace kormal {
namespace {

namespace fs = std::filesystem;

template <class T>
bool same_bits(const Array1<T>& a, const Array1<T>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), sizeof(T) * static_cast<std::size_t>(a.size())) == 0;
}

// Whether the rows of the model's dynamic stiffness go through the streamed
// solve to the end (rather than being handed to the complete path).
bool streams_to_the_end(const RotorModel& model, const PreparedTables& tables, int rows_per_window) {
  RowWindowStorage windows;
  StreamedSolveStorage solve;
  DynamicStiffnessRows rows(model, tables, angular_speed(model.rpm), windows, rows_per_window);
  Array1<cplx> b(tables.nfree, cplx(1.0, -1.0));
  return solve_band_rows(tables.nfree, tables.mband, rows, b, solve) == StreamedSolve::kSolved;
}

// Solves both ways at the model's own speed, the streamed solve with windows
// of each of `windows` rows (0: the default), and compares. `streamed`: the
// system is one the streamed solve carries to the end by itself.
void expect_streamed_as_complete(const RotorModel& model, const std::vector<int>& windows,
                                 const std::string& label, bool streamed = true) {
  PreparedTables tables = prepare(model);
  const double omega = angular_speed(model.rpm);
  SolutionVectors complete(model);
  const BandSolveStatus want = solve_forced_response_completely(model, tables, omega, complete);
  for (const int rows : windows) {
    for (const bool ahead : {false, true}) {
      ForcedResponseStorage storage;
      storage.rows_per_window = rows;
      storage.rows_ahead = ahead;
      SolutionVectors result(model);
      const BandSolveStatus got = solve_forced_response(model, tables, omega, result, storage);
      const std::string where = label + ", windows of " + std::to_string(rows) + " rows, mband " +
                                std::to_string(tables.mband) + (ahead ? ", rows ahead" : "");
      EXPECT_EQ(streams_to_the_end(model, tables, rows), streamed) << where;
      EXPECT_EQ(got.kind, want.kind) << where;
      EXPECT_EQ(got.step, want.step) << where;
      if (!want.solved()) continue;
      EXPECT_TRUE(same_bits(result.x1, complete.x1)) << where;
      EXPECT_TRUE(same_bits(result.amp, complete.amp)) << where;
    }
  }
}

struct ReferenceCase {
  const char* name;
  const char* folder;  // below the test data, or the example
  const char* job;
  bool streamed;  // false: an exact zero pivot, for the complete path
};

class StreamedOnCase : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(StreamedOnCase, SameBitsAsTheCompletePath) {
  const ReferenceCase c = GetParam();
  const fs::path dir = std::string(c.folder) == "example" ? fs::path(KORMAL_EXAMPLES) / "rotor"
                                                          : fs::path(KORMAL_TEST_DATA) / "cases" / c.folder;
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const RotorModel model = read_case(c.job);
  fs::current_path(before);
  expect_streamed_as_complete(model, {0, 1, 3, 8, 1000}, c.name, c.streamed);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamedOnCase,
                         ::testing::Values(ReferenceCase{"smoke", "smoke", "smoke001", true},
                                           ReferenceCase{"train", "train", "train   ", true},
                                           ReferenceCase{"zeropivot", "zeropivot", "smoke001", false},
                                           ReferenceCase{"example", "example", "rotor001", true}),
                         testing::case_name<ReferenceCase>);

// A stepped shaft of `nelem` elements on two bearings (housing and ground
// nodes numbered right after their journal), a seal on every 5th node (its
// ground node numbered right after it) and a disk with an unbalance on every
// 7th. The shaft nodes are numbered in blocks of `block` taken in reverse
// order, which widens the band as `block` grows.
RotorModel numbered_shaft(int nelem, int block) {
  std::vector<int> seal_nodes, disk_nodes;
  for (int p = 5; p <= nelem; p += 5) seal_nodes.push_back(p);
  for (int p = 4; p <= nelem; p += 7) disk_nodes.push_back(p);
  RotorModel m;
  m.nelem = nelem;
  m.nbear = 2;
  m.nseal = static_cast<int>(seal_nodes.size());
  m.ndisk = m.nunb = static_cast<int>(disk_nodes.size());
  m.ityp = 1;
  m.ntra = 1;
  m.allocate();
  m.emod = 2.1e11; m.ro = 7800.0; m.rod = 7800.0; m.pois = 0.3;
  m.alfa = 0.3; m.beta = 2.0e-5; m.rpm = 4700.0;

  // Shaft positions 1..nelem+1 in numbering order, and the numbers.
  const int positions = nelem + 1;
  std::vector<int> order;
  for (int start = 1; start <= positions; start += block) {
    for (int p = std::min(start + block - 1, positions); p >= start; --p) order.push_back(p);
  }
  std::vector<int> number(static_cast<std::size_t>(positions) + 1), seal_ground(number.size());
  int housing[2] = {0, 0}, ground[2] = {0, 0};
  int next = 1;
  for (const int p : order) {
    number[static_cast<std::size_t>(p)] = next++;
    if (std::find(seal_nodes.begin(), seal_nodes.end(), p) != seal_nodes.end()) {
      seal_ground[static_cast<std::size_t>(p)] = next++;
    }
    if (p == 1 || p == positions) {
      const int b = p == 1 ? 0 : 1;
      housing[b] = next++;
      ground[b] = next++;
    }
  }
  for (int k = 1; k <= nelem; ++k) {
    m.nw(k, 1) = number[static_cast<std::size_t>(k)];
    m.nw(k, 2) = number[static_cast<std::size_t>(k) + 1];
    m.l(k) = 0.05;
    m.dzm(k) = m.dzb(k) = 0.06 + 0.01 * (k % 3);
    m.dwm(k) = m.dwb(k) = 0.01 * (k % 2);
  }
  for (int b = 1; b <= 2; ++b) {
    m.mp(b) = 40.0 * b;
    m.nl(b, 1) = number[b == 1 ? 1 : static_cast<std::size_t>(positions)];
    m.nl(b, 2) = housing[b - 1];
    m.nf(b, 1) = housing[b - 1];
    m.nf(b, 2) = ground[b - 1];
    m.kxx(b) = -1.0e8 * b; m.kxy(b) = 2.0e6; m.kyx(b) = -3.0e6; m.kyy(b) = -1.2e8;
    m.cxx(b) = -2.0e4; m.cxy(b) = 500.0; m.cyx(b) = 700.0; m.cyy(b) = -2.5e4;
    m.fkxx(b) = -5.0e8; m.fkxy(b) = 0.0; m.fkyx(b) = 0.0; m.fkyy(b) = -6.0e8;
    m.fcxx(b) = -1.0e4; m.fcxy(b) = 0.0; m.fcyx(b) = 0.0; m.fcyy(b) = -1.0e4;
  }
  for (int k = 1; k <= m.nseal; ++k) {
    const int p = seal_nodes[static_cast<std::size_t>(k - 1)];
    m.nu(k, 1) = number[static_cast<std::size_t>(p)];
    m.nu(k, 2) = seal_ground[static_cast<std::size_t>(p)];
    m.ukxx(k) = -1.0e6; m.ukxy(k) = 3.0e5; m.ukyx(k) = -3.0e5; m.ukyy(k) = -1.0e6;
    m.ucxx(k) = -200.0; m.ucxy(k) = 0.0; m.ucyx(k) = 0.0; m.ucyy(k) = -200.0;
  }
  for (int k = 1; k <= m.ndisk; ++k) {
    const int p = disk_nodes[static_cast<std::size_t>(k - 1)];
    m.nwd(k) = number[static_cast<std::size_t>(p)];
    m.sdz(k) = 0.3; m.sdw(k) = 0.06; m.gd(k) = 0.04;
    m.now(k) = m.nwd(k); m.mnw(k) = 1.0e-3 * k; m.rnw(k) = 0.1; m.fi(k) = 40.0 * k;
  }
  m.nwtra(1) = m.nwd(1);
  return m;
}

TEST(StreamedResponse, BandsOfSeveralWidthsAndWindowsNarrowerThanTheBand) {
  for (const int block : {1, 2, 3, 5}) {
    const RotorModel m = numbered_shaft(60, block);
    expect_streamed_as_complete(m, {0, 1, 2, 5, 13, 40}, "block " + std::to_string(block));
  }
}

// Two formers sharing one index, taking turns in runs of 7 rows as the
// threads forming rows ahead do, give the rows of one former taking them all.
TEST(StreamedResponse, FormersSharingTheIndexGiveTheSameRows) {
  for (const int block : {1, 3}) {
    const RotorModel m = numbered_shaft(60, block);
    PreparedTables tables = prepare(m);
    const double omega = angular_speed(m.rpm);
    for (const int rows : {0, 1, 5, 13}) {
      SCOPED_TRACE(::testing::Message() << "block " << block << ", windows of " << rows << " rows");
      RowWindowStorage alone_storage, shared_storage;
      DynamicStiffnessRows alone(m, tables, omega, alone_storage, rows);
      DynamicStiffnessRows first(m, tables, omega, shared_storage, rows);
      WindowBands bands;
      DynamicStiffnessRows second(first, bands);
      const std::size_t width = static_cast<std::size_t>(tables.mband);
      std::vector<cplx> want(width), got(width);
      for (int r = 1; r <= tables.nfree; ++r) {
        alone.band_row(r, want.data());
        ((r - 1) / 7 % 2 == 0 ? first : second).band_row(r, got.data());
        ASSERT_EQ(std::memcmp(want.data(), got.data(), width * sizeof(cplx)), 0) << "row " << r;
      }
    }
  }
}

// A value that is not finite reaches a pivot or a factor: the streamed solve
// hands the system to the complete path, which spreads it as it always has.
TEST(StreamedResponse, NonFiniteValuesGiveTheCompletePathsBits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  RotorModel m = numbered_shaft(40, 2);
  m.kxy(2) = nan;
  expect_streamed_as_complete(m, {0, 3}, "NaN bearing coefficient", false);
  m = numbered_shaft(40, 2);
  m.dzb(17) = 1.0e200;
  expect_streamed_as_complete(m, {0, 3}, "overflowing stiffness", false);
  // Only the load is infinite: the streamed solve carries it to the end.
  m = numbered_shaft(40, 2);
  m.mnw(3) = inf;
  expect_streamed_as_complete(m, {0, 3}, "infinite unbalance");
}

// A response finite in double precision but beyond the single range near the
// far end of a long shaft: the moduli overflow there only. The moduli of a
// single solve are taken in runs of nodes on several threads; the node
// reported is still the first whose x or y part leaves the single range.
TEST(StreamedResponse, FirstNodeBeyondTheSingleRangeAmongManyNodes) {
  RotorModel m = numbered_shaft(14000, 1);
  m.mnw(m.nunb) = 1.0e42;
  PreparedTables tables = prepare(m);
  const double omega = angular_speed(m.rpm);
  SolutionVectors complete(m);
  const BandSolveStatus want = solve_forced_response_completely(m, tables, omega, complete);
  int first = 0;
  for (int j = 1; j < m.ndof && first == 0; j += 2) {
    const cplx q = complete.x1(j);
    ASSERT_TRUE(std::isfinite(q.real()) && std::isfinite(q.imag())) << "entry " << j;
    if (std::isinf(static_cast<float>(q.real())) || std::isinf(static_cast<float>(q.imag()))) first = (j + 3) / 4;
  }
  ASSERT_GT(first, 16384) << "first " << first;  // beyond the first run of 65 536 entries
  EXPECT_EQ(want.kind, BandSolveStatus::Kind::kNotFinite);
  EXPECT_EQ(want.node, first);
  ForcedResponseStorage storage;
  storage.rows_ahead = true;
  SolutionVectors streamed(m);
  const BandSolveStatus got = solve_forced_response(m, tables, omega, streamed, storage);
  EXPECT_EQ(got.kind, BandSolveStatus::Kind::kNotFinite);
  EXPECT_EQ(got.node, first) << "first " << first;
  EXPECT_TRUE(same_bits(streamed.amp, complete.amp));
}

// A plain shaft long enough for its index to be made ahead: nelem elements
// on nodes 3 .. nelem + 3, a bearing at each end whose housing and ground
// nodes are numbered next to its journal (1, 2 and nelem + 4, nelem + 5).
RotorModel long_shaft(int nelem) {
  RotorModel m;
  m.nelem = nelem;
  m.nbear = 2;
  m.nunb = 1;
  m.allocate();
  m.emod = 2.1e11; m.ro = 7800.0; m.rpm = 3000.0;
  for (int k = 1; k <= nelem; ++k) {
    m.nw(k, 1) = k + 2;
    m.nw(k, 2) = k + 3;
    m.l(k) = 0.01;
    m.dzm(k) = m.dzb(k) = 0.05;
  }
  for (int i = 1; i <= 2; ++i) {
    m.nl(i, 1) = i == 1 ? 3 : nelem + 3;
    m.nl(i, 2) = m.nf(i, 1) = i == 1 ? 1 : nelem + 4;
    m.nf(i, 2) = i == 1 ? 2 : nelem + 5;
    m.kxx(i) = m.kyy(i) = m.fkxx(i) = m.fkyy(i) = 1.0e8;
    m.mp(i) = 10.0;
  }
  m.now(1) = nelem / 2;
  m.mnw(1) = 1.0e-3;
  m.rnw(1) = 0.1;
  return m;
}

// The index made ahead of a large single solve is the one the rows make
// themselves, and rows that take it give the same bits; where the streamed
// solve would not fit in the memory left, nothing is made ahead.
TEST(StreamedResponse, IndexMadeAheadIsTheRowsOwn) {
  const RotorModel m = long_shaft(33000);
  ASSERT_GE(m.ndof, 1 << 17);
  PreparedTables tables = prepare(m);
  const double omega = angular_speed(m.rpm);
  RowWindowStorage ahead_storage;
  {
    WindowIndexAhead ahead(m, ElementModel::kLegacy, ahead_storage);
    ahead.wait();
  }
  const int rows = std::min(window_rows(tables.mband), m.ndof);
  ASSERT_EQ(ahead_storage.indexed_rows, rows);
  AssemblyWindows own;
  index_assembly_windows(m, assembly_sequence(m), rows, own);
  const AssemblyWindows& made = ahead_storage.windows;
  ASSERT_EQ(made.rows, own.rows);
  ASSERT_TRUE(std::equal(made.start.begin(), made.start.end(), own.start.begin(), own.start.end()));
  ASSERT_EQ(made.items.size(), own.items.size());
  for (std::size_t i = 0; i < own.items.size(); ++i) {
    ASSERT_EQ(made.items[i].step, own.items[i].step) << i;
    ASSERT_EQ(made.items[i].k, own.items[i].k) << i;
  }

  RowWindowStorage plain_storage;
  DynamicStiffnessRows plain(m, tables, omega, plain_storage);
  DynamicStiffnessRows taken(m, tables, omega, ahead_storage);
  EXPECT_EQ(ahead_storage.indexed_rows, 0);  // taken once
  const std::size_t width = static_cast<std::size_t>(tables.mband);
  std::vector<cplx> want(width), got(width);
  for (const int r : {1, 2, rows + 1, tables.nfree / 2, tables.nfree}) {
    plain.band_row(r, want.data());
    taken.band_row(r, got.data());
    EXPECT_EQ(std::memcmp(want.data(), got.data(), width * sizeof(cplx)), 0) << "row " << r;
  }

  struct LoweredLimit {
    LoweredLimit() { set_memory_limit(std::uint64_t{1} << 20); }
    ~LoweredLimit() { set_memory_limit(0); }
  };
  RowWindowStorage refused;
  {
    const LoweredLimit limit;
    WindowIndexAhead ahead(m, ElementModel::kLegacy, refused);
    ahead.wait();
  }
  EXPECT_EQ(refused.indexed_rows, 0);
  EXPECT_TRUE(refused.windows.items.empty());
}

// Too few free degrees of freedom for the band: the complete path's status.
TEST(StreamedResponse, OrderNotAboveTheBandWidth) {
  const RotorModel m = numbered_shaft(3, 1);
  const PreparedTables tables = prepare(m);
  ASSERT_LE(tables.nfree, tables.mband);
  expect_streamed_as_complete(m, {0, 1}, "three elements", false);
}

// One storage solving several speeds and then another model gives what fresh
// storage gives.
TEST(StreamedResponse, StorageReusedAcrossSpeedsAndModels) {
  ForcedResponseStorage storage;
  for (const int block : {3, 1}) {
    const RotorModel m = numbered_shaft(50, block);
    PreparedTables tables = prepare(m);
    for (const double rpm : {0.0, 1500.0, 9000.0}) {
      const double omega = angular_speed(rpm);
      SolutionVectors reused(m), fresh(m);
      ASSERT_TRUE(solve_forced_response(m, tables, omega, reused, storage).solved());
      ASSERT_TRUE(solve_forced_response_completely(m, tables, omega, fresh).solved());
      EXPECT_TRUE(same_bits(reused.amp, fresh.amp)) << "block " << block << " at " << rpm << " rpm";
      EXPECT_TRUE(same_bits(reused.x1, fresh.x1)) << "block " << block << " at " << rpm << " rpm";
    }
  }
}

// A model of the reference cases.
RotorModel case_model(const char* folder, const char* job) {
  const fs::path before = fs::current_path();
  fs::current_path(fs::path(KORMAL_TEST_DATA) / "cases" / folder);
  RotorModel model = read_case(job);
  fs::current_path(before);
  return model;
}

// What the windows of a streamed solve hold stays within row_window_memory.
TEST(StreamedResponse, WindowMemoryBoundsTheWindows) {
  const RotorModel models[] = {case_model("smoke", "smoke001"), case_model("train", "train   "),
                               numbered_shaft(50, 3), numbered_shaft(300, 1)};
  for (const RotorModel& m : models) {
    PreparedTables tables = prepare(m);
    const double omega = angular_speed(3000.0);
    ForcedResponseStorage storage;
    SolutionVectors solution(m);
    ASSERT_TRUE(solve_forced_response(m, tables, omega, solution, storage).solved());
    const RowWindowStorage& w = storage.windows;
    const double held = 3.0 * w.mass.rows() * w.mass.mband() * sizeof(double) +
                        static_cast<double>(w.free.capacity()) * sizeof(int) +
                        static_cast<double>(w.windows.items.capacity()) * sizeof(AssemblyWindows::Item) +
                        static_cast<double>(w.windows.start.capacity()) * sizeof(std::size_t);
    EXPECT_GT(w.windows.items.size(), 0u);
    EXPECT_LE(held, row_window_memory(m, tables)) << "nelem " << m.nelem << ", mband " << tables.mband;
  }
}

class StreamedMemory : public ::testing::Test {
 protected:
  void TearDown() override { set_memory_limit(0); }
};

// "N MB" as the refusal states a need of `bytes`: whole megabytes rounded up.
std::string needs(double bytes) {
  return "plik X: model wymaga " + std::to_string(static_cast<long long>(std::ceil(bytes / 1048576.0))) +
         " MB pamieci (macierze pasmowe: ndof=";
}

// The solve asks for the memory of the path it takes: the streamed solve is
// refused one byte below its own need and solves at it, though the complete
// path would need more; a system it hands to the complete path (an exact zero
// pivot) is refused there, on the complete path's need, with the same words.
TEST_F(StreamedMemory, EachPathIsCheckedForWhatItNeeds) {
  struct Case {
    const char* folder;
    bool streamed;  // solved by the streamed path
  } cases[] = {{"smoke", true}, {"zeropivot", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    set_memory_limit(0);
    const RotorModel m = case_model(c.folder, "smoke001");
    const PreparedTables tables = prepare(m);
    const double omega = angular_speed(m.rpm);
    const double streamed = streamed_solution_memory(m, tables);
    const double complete = solution_memory(m, tables);
    ASSERT_LT(streamed, complete);
    SolutionVectors want(m);
    const BandSolveStatus want_status = solve_forced_response_completely(m, tables, omega, want);
    ASSERT_EQ(want_status.solved(), c.streamed);

    const auto refusal = [&](std::uint64_t limit) {
      set_memory_limit(limit);
      SolutionVectors s(m);
      try {
        solve_forced_response(m, tables, omega, s, ElementModel::kLegacy, "plik X: ");
      } catch (const InputError& e) {
        return std::string(e.what());
      }
      return std::string();
    };
    EXPECT_EQ(refusal(static_cast<std::uint64_t>(streamed) - 1).rfind(needs(streamed), 0), 0u);
    if (c.streamed) {
      set_memory_limit(static_cast<std::uint64_t>(streamed));
      SolutionVectors s(m);
      ASSERT_TRUE(solve_forced_response(m, tables, omega, s, ElementModel::kLegacy, "plik X: ").solved());
      EXPECT_TRUE(same_bits(s.amp, want.amp));
    } else {
      EXPECT_EQ(refusal(static_cast<std::uint64_t>(streamed)).rfind(needs(complete), 0), 0u);
      set_memory_limit(static_cast<std::uint64_t>(complete));
      SolutionVectors s(m);
      const BandSolveStatus got = solve_forced_response(m, tables, omega, s, ElementModel::kLegacy, "plik X: ");
      EXPECT_EQ(got.kind, want_status.kind);
      EXPECT_EQ(got.step, want_status.step);
    }

    // A path decided once is checked once: solves on it are not refused when
    // less memory is left afterwards, but a complete path taken over from the
    // streamed solve is checked, on its own need, when it is taken.
    set_memory_limit(static_cast<std::uint64_t>(streamed));
    const SolvePath path(m, tables, "plik X: ");
    ASSERT_TRUE(path.streamed());
    EXPECT_EQ(path.bytes(), streamed);
    set_memory_limit(static_cast<std::uint64_t>(streamed) - 1);
    ForcedResponseStorage storage;
    SolutionVectors s(m);
    if (c.streamed) {
      ASSERT_TRUE(solve_forced_response(m, tables, path, omega, s, storage).solved());
      EXPECT_TRUE(same_bits(s.amp, want.amp));
    } else {
      try {
        solve_forced_response(m, tables, path, omega, s, storage);
        ADD_FAILURE() << "the complete path taken over was not checked";
      } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(needs(complete), 0), 0u) << e.what();
      }
    }
  }
}

// ------------------------------------------- assembly shared across speeds

// A table of `items` spring-dampers at 1000 and 8000 rpm whose every
// coefficient grows between the two speeds, from `base` (kxx ... cyy).
CoefficientTable growing_table(const char* path, int items, const double (&base)[8]) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "header\n";
  text += "2\n";
  for (const double rpm : {1000.0, 8000.0}) {
    text += std::to_string(rpm);
    for (int k = 1; k <= items; ++k) {
      for (int c = 0; c < 8; ++c) {
        const double v = base[c] * (rpm == 1000.0 ? 1.0 : 1.5 + 0.1 * k + 0.03 * c);
        char number[32];
        std::snprintf(number, sizeof number, " %.17g", v);
        text += number;
      }
    }
    text += "\n";
  }
  InputFile file = InputFile::from_text(path, text);
  return read_coefficient_table(file, items, {"kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy"});
}

// The tables of numbered_shaft's films, foundations and seals: each alone,
// and all three.
std::vector<std::pair<std::string, SpeedTables>> table_choices(const RotorModel& m) {
  const double film[8] = {-1.0e8, 2.0e6, -3.0e6, -1.2e8, -2.0e4, 500.0, 700.0, -2.5e4};
  const double foundation[8] = {-5.0e8, 1.0e6, 0.0, -6.0e8, -1.0e4, 0.0, 30.0, -1.0e4};
  const double seal[8] = {-1.0e6, 3.0e5, -3.0e5, -1.0e6, -200.0, 10.0, 0.0, -200.0};
  SpeedTables films, foundations, seals, all;
  films.films = all.films = growing_table("dan/s.gabv", m.nbear, film);
  foundations.foundations = all.foundations = growing_table("dan/s.gafv", m.nbear, foundation);
  seals.seals = all.seals = growing_table("dan/s.gauv", m.nseal, seal);
  return {{"no tables", SpeedTables{}}, {"films", films}, {"foundations", foundations}, {"seals", seals},
          {"all tables", all}};
}

// numbered_shaft with coefficients of full mantissas, so that additions to one
// entry in another order round differently, and seal 1 moved onto bearing 1's
// journal, whose entries then receive the shaft's, the oil film's and the
// seal's terms.
RotorModel shaft_for_shared_assembly(int block) {
  RotorModel m = numbered_shaft(60, block);
  for (int b = 1; b <= m.nbear; ++b) {
    for (Array1<double>* c : {&m.kxx, &m.kxy, &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy, &m.fkxx, &m.fkxy,
                              &m.fkyx, &m.fkyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy}) {
      (*c)(b) *= 1.0 / 3.0;
    }
  }
  for (int k = 1; k <= m.nseal; ++k) {
    for (Array1<double>* c : {&m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx, &m.ucxy, &m.ucyx, &m.ucyy}) {
      (*c)(k) *= 1.0 / 7.0;
    }
  }
  m.nu(1, 1) = m.nl(1, 1);
  return m;
}

// The assembly shared by every speed, with the items changing with speed
// replayed on its rows at each speed, gives every row of Z and every amplitude
// of the full replay bit for bit: disks, bearings, foundations and seals, with
// each speed table and without, both element models, speeds below, between
// and beyond the tables' speeds (0 rpm: no gyroscopic terms), windows cutting
// through nodes and the default ones.
TEST(SharedAssembly, SameBitsAsTheFullReplayAtEverySpeed) {
  for (const int block : {1, 3}) {
    const RotorModel base = shaft_for_shared_assembly(block);
    for (const auto& [label, speed_tables] : table_choices(base)) {
      for (const ElementModel em : {ElementModel::kLegacy, ElementModel::kTextbook}) {
        for (const int rows : {5, 0}) {
          PreparedTables tables = prepare(base);
          const std::unique_ptr<SpeedInvariantBands> shared = speed_invariant_bands(
              base, speed_tables, tables.mband, em, rows > 0 ? rows : window_rows(tables.mband));
          ASSERT_NE(shared, nullptr);
          ForcedResponseStorage storage;
          for (const double rpm : {0.0, 3700.0, 12000.0}) {
            const std::string where = "block " + std::to_string(block) + ", " + label + ", " +
                                      (em == ElementModel::kLegacy ? "legacy" : "textbook") + ", windows of " +
                                      std::to_string(rows) + " rows, " + std::to_string(rpm) + " rpm";
            const RotorModel m = model_at_speed(base, speed_tables, rpm);
            const double omega = angular_speed(rpm);
            RowWindowStorage full_storage, shared_storage;
            shared_storage.invariant = shared.get();
            DynamicStiffnessRows full(m, tables, omega, full_storage, rows, em);
            DynamicStiffnessRows on_shared(m, tables, omega, shared_storage, rows, em);
            const std::size_t width = static_cast<std::size_t>(tables.mband);
            std::vector<cplx> want(width), got(width);
            for (int r = 1; r <= tables.nfree; ++r) {
              full.band_row(r, want.data());
              on_shared.band_row(r, got.data());
              ASSERT_EQ(std::memcmp(want.data(), got.data(), width * sizeof(cplx)), 0) << where << ", row " << r;
            }
            SolutionVectors complete(m), streamed(m);
            ASSERT_TRUE(solve_forced_response_completely(m, tables, omega, complete, em).solved()) << where;
            storage.windows.invariant = shared.get();
            ASSERT_TRUE(solve_forced_response(m, tables, omega, streamed, storage, em).solved()) << where;
            EXPECT_TRUE(same_bits(streamed.x1, complete.x1)) << where;
            EXPECT_TRUE(same_bits(streamed.amp, complete.amp)) << where;
          }
        }
      }
    }
  }
}

// What is assembled once: without tables every item of M and K (no row of
// theirs replayed at each speed). In C the legacy model replays the disks'
// omega G and what follows it on their rows: the seal dampings of seals on
// disk nodes (numbered_shaft puts disks and seals on shaft positions 25 and
// 60), whose ground nodes' rows follow; the textbook model's shaft gyroscopic
// step reaches every row. A table makes its items replayed on their rows.
TEST(SharedAssembly, ReplaysOnlyWhatChangesWithSpeedAndWhatFollowsItOnItsRows) {
  const RotorModel m = numbered_shaft(60, 1);
  const std::vector<std::pair<std::string, SpeedTables>> choices = table_choices(m);
  const int mband = prepare(m).mband;
  const auto rows_of = [&](const std::vector<int>& nodes) {
    std::vector<char> rows(static_cast<std::size_t>(m.ndof), 0);
    for (const int n : nodes) std::fill_n(rows.begin() + 4 * (n - 1), 4, 1);
    return rows;
  };
  std::vector<int> disk_nodes, seal_on_disk, seal_nodes;
  for (int k = 1; k <= m.ndisk; ++k) disk_nodes.push_back(m.nwd(k));
  for (int k = 1; k <= m.nseal; ++k) {
    seal_nodes.push_back(m.nu(k, 1));
    seal_nodes.push_back(m.nu(k, 2));
    if (std::find(disk_nodes.begin(), disk_nodes.end(), m.nu(k, 1)) != disk_nodes.end()) {
      seal_on_disk.push_back(m.nu(k, 2));
    }
  }
  ASSERT_EQ(seal_on_disk.size(), 2u);
  std::vector<int> legacy_c = disk_nodes;
  legacy_c.insert(legacy_c.end(), seal_on_disk.begin(), seal_on_disk.end());

  const std::vector<char> none = rows_of({});
  const std::unique_ptr<SpeedInvariantBands> legacy = speed_invariant_bands(m, SpeedTables{}, mband, ElementModel::kLegacy, 8);
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->split.rows_of(AssemblySplit::Band::kMass), none);
  EXPECT_EQ(legacy->split.rows_of(AssemblySplit::Band::kStiffness), none);
  EXPECT_EQ(legacy->split.rows_of(AssemblySplit::Band::kDamping), rows_of(legacy_c));

  const std::unique_ptr<SpeedInvariantBands> textbook =
      speed_invariant_bands(m, SpeedTables{}, mband, ElementModel::kTextbook, 8);
  ASSERT_NE(textbook, nullptr);
  EXPECT_EQ(textbook->split.rows_of(AssemblySplit::Band::kStiffness), none);
  EXPECT_EQ(textbook->split.rows_of(AssemblySplit::Band::kDamping), std::vector<char>(m.ndof, 1));

  // A seal table: the seal stiffnesses (the last step into K) on the rows of
  // both nodes of every seal.
  const std::unique_ptr<SpeedInvariantBands> seals = speed_invariant_bands(m, choices[3].second, mband, ElementModel::kLegacy, 8);
  ASSERT_NE(seals, nullptr);
  EXPECT_EQ(seals->split.rows_of(AssemblySplit::Band::kMass), none);
  EXPECT_EQ(seals->split.rows_of(AssemblySplit::Band::kStiffness), rows_of(seal_nodes));
}


}  // namespace
}  // namespace kormal
