// The model check: its warnings on a table of small cases, the numbering for a
// narrow band, and renumbered copies of the reference cases that give the
// same amplitudes as the originals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef KORMAL_TOOLS_BUILT

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "check/connectivity.h"
#include "check/model_graph.h"
#include "check/narrow_band.h"
#include "check/renumbered_model.h"
#include "model/model.h"
#include "model/preparation.h"
#include "tests/support/jeffcott.h"
#include "tests/support/scratch_case.h"
#include "model/case_writer.h"
#include "check/model_warnings.h"

namespace kormal {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;
using kormal::testing::Jeffcott;
using kormal::testing::read_file;
using kormal::testing::ScratchCase;
using kormal::testing::split_lines;

const fs::path kCases = fs::path(KORMAL_TEST_DATA) / "cases";
const fs::path kExamples = fs::path(KORMAL_EXAMPLES);

// The Jeffcott rotor is a path from ground to ground (ground, housing,
// journal, the shaft, journal, housing, ground): numbered along it, every item
// joins two neighbouring numbers, D = 1 and mband = 15, the narrowest band.
constexpr Jeffcott::Numbering kNarrow{{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 2, 1, 14, 15};
// Shaft first, then housing and ground of each bearing: the natural numbering
// of a new user. Journal 1 and its housing 12 are 11 apart: mband = 95, above
// the 48 equations of the model.
constexpr Jeffcott::Numbering kNatural{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 13, 14, 15};

// The Jeffcott rotor as the check finds it clean: a steel shaft (the light
// shaft of the closed-form response is no material) on supports of 1e12 N/m.
RotorModel jeffcott(const Jeffcott::Numbering& n = kNarrow) {
  RotorModel m = Jeffcott::model(3000.0, 1.0e-4, n);
  m.ro = 7800.0;
  for (int k = 1; k <= m.nbear; ++k) m.kxx(k) = m.kyy(k) = m.fkxx(k) = m.fkyy(k) = -1.0e12;
  return m;
}

// ---------------------------------------------------------------- numbering

// Chains of shaft elements with bearings and seals numbered the natural way
// (shaft first). A node with three neighbours needs D >= 2, since only two
// numbers lie within 1 of its own: a journal inside the shaft or a shaft node
// with a seal. The band found reaches that bound; a shaft whose supports all
// sit at its ends is a path, D = 1.
TEST(NarrowBand, BearingsAndSealsNextToTheirShaftNodes) {
  struct Case {
    int nelem;
    std::vector<int> journals;  // shaft node number of each bearing (shaft = 1..nelem+1)
    std::vector<int> seals;
    int narrowest;              // D
  };
  const Case cases[] = {{10, {2, 9}, {}, 2},
                        {10, {1, 11}, {5}, 2},
                        {300, {1, 150, 301}, {3, 100, 200}, 2},
                        {10, {1, 11}, {}, 1},
                        {1, {1}, {}, 1}};
  for (const Case& c : cases) {
    RotorModel m;
    m.nelem = c.nelem;
    m.nbear = static_cast<int>(c.journals.size());
    m.nseal = static_cast<int>(c.seals.size());
    m.allocate();
    for (int k = 1; k <= m.nelem; ++k) {
      m.nw(k, 1) = k;
      m.nw(k, 2) = k + 1;
    }
    int next = m.nelem + 2;
    for (int k = 1; k <= m.nbear; ++k) {
      m.nl(k, 1) = c.journals[static_cast<std::size_t>(k - 1)];
      m.nl(k, 2) = m.nf(k, 1) = next++;
      m.nf(k, 2) = next++;
    }
    for (int k = 1; k <= m.nseal; ++k) {
      m.nu(k, 1) = c.seals[static_cast<std::size_t>(k - 1)];
      m.nu(k, 2) = next++;
    }
    const std::vector<int> numbering = narrow_band_numbering(m);
    // A permutation of 1..nnode.
    std::vector<int> sorted(numbering.begin() + 1, numbering.end());
    std::sort(sorted.begin(), sorted.end());
    for (int n = 1; n <= m.nnode; ++n) ASSERT_EQ(sorted[static_cast<std::size_t>(n - 1)], n);
    EXPECT_EQ(largest_link_difference(node_links(m), numbering), c.narrowest) << c.nelem << " elements";
    // The renumbered model keeps every item between the same two nodes.
    const RotorModel r = renumbered_model(m, numbering);
    for (int k = 1; k <= m.nbear; ++k) {
      EXPECT_EQ(r.nl(k, 1), numbering[static_cast<std::size_t>(m.nl(k, 1))]);
      EXPECT_EQ(r.nf(k, 2), numbering[static_cast<std::size_t>(m.nf(k, 2))]);
    }
  }
}

TEST(NarrowBand, KeepsANumberingThatIsAlreadyNarrowest) {
  const RotorModel m = jeffcott(kNarrow);
  EXPECT_EQ(narrow_band_numbering(m), identity_numbering(m.nnode));
}

// ---------------------------------------------------------------- connectivity

TEST(Connectivity, UnjoinedNodesAndPartsHeldByNothing) {
  RotorModel m = jeffcott();
  EXPECT_TRUE(unjoined_nodes(m).empty());
  EXPECT_TRUE(ungrounded_groups(m).empty());
  // Both bearings share ground 1: node 15 is joined to nothing.
  m.nf(2, 2) = 1;
  EXPECT_EQ(unjoined_nodes(m), std::vector<int>{15});
  EXPECT_TRUE(ungrounded_groups(m).empty());
  // Oil films without any coefficient hold nothing: the shaft floats.
  m = jeffcott();
  for (int k = 1; k <= 2; ++k) m.kxx(k) = m.kyy(k) = 0.0;
  const auto groups = ungrounded_groups(m);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0], (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

// ---------------------------------------------------------------- the program

struct CheckRun {
  int status = -1;
  std::string out, err;
};

// Writes `model` as case NAME in a scratch directory and runs kormalw-check there.
CheckRun check(ScratchCase& dir, const RotorModel& model, const std::string& name = "jeffcott",
               const std::string& arguments = "") {
  write_case(dir.root().string(), name, model, "test case");
  CheckRun r;
  r.status = dir.run(KORMAL_CHECK_EXE, arguments);
  r.out = dir.console();
  r.err = dir.errors();
  return r;
}

// A uniform shaft of `nelem` elements on a bearing at each end. Its nodes are
// numbered along the shaft, except that the housing and ground of the first
// bearing take the numbers gap + 1 and gap + 2, inside the shaft's run: the
// first journal (node 1) and its housing are `gap` apart, every other item
// joins numbers at most 3 apart, so D = gap.
RotorModel far_housing(int nelem, int gap) {
  const RotorModel j = jeffcott();
  RotorModel m = j;
  m.nelem = nelem;
  m.allocate();
  m.emod = j.emod; m.ro = j.ro; m.rod = j.rod; m.pois = j.pois; m.beta = j.beta; m.rpm = j.rpm;
  const auto shaft = [gap](int i) { return i <= gap ? i : i + 2; };  // shaft node i = 1..nelem+1
  for (int k = 1; k <= nelem; ++k) {
    m.nw(k, 1) = shaft(k);
    m.nw(k, 2) = shaft(k + 1);
    m.l(k) = 1.0 / nelem;
    m.dzm(k) = m.dzb(k) = j.dzm(1);
  }
  m.nwd(1) = shaft(nelem / 2 + 1); m.sdz(1) = j.sdz(1); m.sdw(1) = j.sdw(1); m.gd(1) = j.gd(1);
  const int journal[2] = {1, shaft(nelem + 1)};
  const int housing[2] = {gap + 1, nelem + 4};
  for (int k = 1; k <= 2; ++k) {
    m.nl(k, 1) = journal[k - 1];
    m.nl(k, 2) = m.nf(k, 1) = housing[k - 1];
    m.nf(k, 2) = housing[k - 1] + 1;
    m.kxx(k) = m.kyy(k) = m.fkxx(k) = m.fkyy(k) = j.kxx(k);
  }
  m.now(1) = m.nwd(1); m.mnw(1) = j.mnw(1); m.rnw(1) = j.rnw(1);
  m.nwtra(1) = m.nwd(1);
  return m;
}

struct WarningCase {
  const char* label;
  std::function<void(RotorModel&)> edit;
  const char* expected;  // in a warning line; empty: no warning at all
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.label; }

class CheckWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CheckWarnings, OnSmallCases) {
  const WarningCase& c = GetParam();
  RotorModel m = jeffcott();
  c.edit(m);
  ScratchCase dir(std::string("check-") + c.label);
  const CheckRun r = check(dir, m);
  if (std::string(c.expected).empty()) {
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_THAT(r.out, HasSubstr("\nno warnings\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("warning:")));
    return;
  }
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr(std::string("warning: ") + c.expected)) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckWarnings,
    ::testing::Values(
        WarningCase{"clean", [](RotorModel&) {}, ""},
        WarningCase{"filmsign", [](RotorModel& m) { m.kxx(1) = m.kyy(1) = 2.0e7; },
                    "oil film of bearing 1 (nodes 3 and 2): kxx = 2e+07 and kyy = 2e+07 N/m are positive: "
                    "here a positive direct stiffness is a negative spring"},
        WarningCase{"foundationdamping", [](RotorModel& m) { m.fcyy(2) = 500.0; },
                    "foundation of bearing 2 (nodes 14 and 15): fcyy = 500 N s/m is positive: a negative damper"},
        WarningCase{"sharedground", [](RotorModel& m) { m.nf(2, 2) = 1; },
                    "node 15 is joined to nothing"},
        WarningCase{"unbalanceonnothing", [](RotorModel& m) { m.nf(2, 2) = 1; m.now(1) = 15; },
                    "unbalance 1 sits on node 15, which is joined to nothing"},
        WarningCase{"diskonground", [](RotorModel& m) { m.nwd(1) = 1; },
                    "disk 1 sits on node 1, a ground node held fixed"},
        WarningCase{"twohousings", [](RotorModel& m) { m.nf(1, 1) = 1; m.nf(1, 2) = 2; },
                    "bearing 1 names two housings: the oil film ends on node 2 (third value), the foundation "
                    "and support mass stand on node 1 (fourth value)"},
        WarningCase{"housingonshaft", [](RotorModel& m) { m.nl(1, 2) = m.nf(1, 1) = 4; },
                    "bearing 1: its housing node 4 is also a shaft node"},
        WarningCase{"floating", [](RotorModel& m) { m.kxx(1) = m.kyy(1) = m.kxx(2) = m.kyy(2) = 0.0; },
                    "nodes 3-13 have no path to a ground node"},
        WarningCase{"natural", [](RotorModel& m) { m = jeffcott(kNatural); },
                    "the band is mband = 95 wide (nodes up to 11 apart in one item) for only 48 equations: "
                    "the solve fails with N<=MBAND; a renumbering gives mband = 15"},
        // 600 elements, housing 200 numbers from its journal: 605 nodes, ndof 2420,
        // nfree 2420 - 8 (grounds) - 4 (housing rotations) = 2408 > mband = 8 (200 + 1) - 1
        // = 1607. Band storage (24 ndof + 16 nfree) mband = 155 249 056 B, with 56 B per
        // dof of vectors 155 MB; time 1.4e-9 s per byte of band plus 0.6e-9 s per step,
        // nfree (mband - 1)/2 mband of them: 0.217 + 1.864 = 2.1 s, above one second.
        // Every length typed in millimetres: ten elements of 100 "m", 50 "m" thick.
        WarningCase{"millimetres",
                    [](RotorModel& m) {
                      for (int k = 1; k <= m.nelem; ++k) {
                        m.l(k) *= 1000.0;
                        m.dzm(k) = m.dzb(k) = 50.0;
                      }
                      m.sdz(1) *= 1000.0;
                      m.gd(1) *= 1000.0;
                    },
                    "the shaft is 1000 m long (its elements' lengths added up): longer than 50 m; millimetres "
                    "typed for metres? (1000 mm is 1 m)"},
        WarningCase{"millimetresthick", [](RotorModel& m) { m.dzm(4) = m.dzb(4) = 50.0; },
                    "element 4 is 50 m in outer diameter: thicker than 5 m; millimetres typed for metres? (50 mm "
                    "is 0.05 m)"},
        WarningCase{"shortelements", [](RotorModel& m) { m.l(3) = m.l(4) = 5e-5; m.l(6) = 8e-5; },
                    "elements 3-4, 6 are shorter than 0.1 mm (the shortest 5e-05 m)"},
        WarningCase{"megapascals", [](RotorModel& m) { m.emod = 2.1e5; },
                    "Young's modulus E = 210000 Pa: outside the 1e+09 to 1e+12 Pa of structural materials (steel "
                    "2.1e11); MPa typed for Pa? (210000 MPa is "},
        WarningCase{"gramspercc", [](RotorModel& m) { m.ro = 7.8; },
                    "shaft density = 7.8 kg/m3: outside the 500 to 25000 kg/m3 of solid materials (steel 7800); "
                    "g/cm3 typed for kg/m3? (7.8 g/cm3 is 7800 kg/m3)"},
        WarningCase{"poissonpercent", [](RotorModel& m) { m.pois = 30.0; },
                    "Poisson's ratio = 30: outside 0 to 0.5 (steel 0.3); a percentage?"},
        WarningCase{"filmexponent", [](RotorModel& m) { m.kxy(2) = -2.0e80; },
                    "support coefficients beyond 1e+12 N/m or N s/m: oil film of bearing 2: kxy = -2e+80 N/m: "
                    "stiffer than any oil film"},
        // The shaft 7800 pi/4 0.05^2 1 = 15.3 kg; a disk 1 m across and 0.5 m
        // thick 7800 pi/4 0.5 = 3063 kg, 200 times it.
        WarningCase{"heavydisk", [](RotorModel& m) { m.sdz(1) = 1.0; m.gd(1) = 0.5; },
                    "disk 1 3063.1 kg: over 100 times the shaft's 15.3 kg"},
        WarningCase{"fastspeed", [](RotorModel& m) { m.rpm = 3.0e5; },
                    "the speed 300000 rpm is above 200000 rpm"},
        WarningCase{"farhousing", [](RotorModel& m) { m = far_housing(600, 200); },
                    "the solve needs about 155 MB and 2.1 s: the band is mband = 1607 wide (nodes up to 200 apart "
                    "in one item); a renumbering gives mband = 15 (kormalw-check --renumber DIR writes it)"}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.label); });

// A band wider than needed for a solve of microseconds is a hint: a note, and
// the status stays 0. Along the shaft the Jeffcott rotor's housings sit 3
// numbers from a shaft node (mband = 8 (3 + 1) - 1 = 31); path numbering gives 15.
TEST(CheckProgram, ANarrowableBandOfACheapSolveIsANote) {
  ScratchCase dir("check-band-note");
  const CheckRun r = check(dir, jeffcott(Jeffcott::kAlongShaft));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("\nno warnings\n"));
  EXPECT_THAT(r.out, HasSubstr("\nnote: the band is mband = 31 wide (nodes up to 3 apart in one item); a "
                               "renumbering gives mband = 15 (kormalw-check --renumber DIR writes it); the solve "
                               "takes about "));
  EXPECT_THAT(r.out, Not(HasSubstr("warning:")));
}

TEST(CheckProgram, ShortJobNameAndInputErrors) {
  ScratchCase dir("check-name");
  const CheckRun r = check(dir, jeffcott(), "rotor");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("warning: the job name \"rotor\" has 5 characters: every file name carries 3 "
                               "blanks before its dot (dan/rotor   .wdy)"));

  ScratchCase bad("check-bad");
  RotorModel m = jeffcott();
  m.l(3) = 0.0;
  const CheckRun e = check(bad, m);
  EXPECT_EQ(e.status, 2);
  EXPECT_THAT(e.err, HasSubstr("plik dan/jeffcott.wdy, wiersz 19: dlugosc elementu l(3)=0 nie jest dodatnia"));

  const CheckRun a = check(bad, jeffcott(), "jeffcott", "--frobnicate");
  EXPECT_EQ(a.status, 2);
  EXPECT_THAT(a.err, HasSubstr("usage: kormalw-check"));
}

// ---------------------------------------------------------------- renumbered copies

// "old -> new" lines of the check's table.
std::map<int, int> renumbering_table(const std::string& out) {
  std::map<int, int> table;
  static const std::regex line("^([0-9]+) -> ([0-9]+)$");
  for (const std::string& l : split_lines(out)) {
    std::smatch m;
    if (std::regex_match(l, m, line)) table[std::stoi(m[1])] = std::stoi(m[2]);
  }
  return table;
}

// The ellipse report by node: each node's block without its title line.
std::map<int, std::string> report_blocks(const std::string& report) {
  std::map<int, std::string> blocks;
  static const std::regex title("NUMER WEZLA = *([0-9]+)");
  int node = 0;
  for (const std::string& l : split_lines(report)) {
    std::smatch m;
    if (std::regex_search(l, m, title)) {
      node = std::stoi(m[1]);
      continue;
    }
    if (node > 0) blocks[node] += l + "\n";
  }
  return blocks;
}

// The node rows of the amplitude table: node -> printed amplitude.
std::map<int, std::string> amplitude_rows(const std::string& table) {
  std::map<int, std::string> rows;
  static const std::regex row("^ +([0-9]+) +([0-9.E+-]+)$");
  for (const std::string& l : split_lines(table)) {
    if (l.find("Nr podp.") != std::string::npos) break;  // the bearing rows follow
    std::smatch m;
    if (std::regex_match(l, m, row)) rows[std::stoi(m[1])] = m[2];
  }
  return rows;
}

struct Copy {
  std::map<int, int> table;
  std::map<std::string, std::string> original, renumbered;
};

// Runs the check with --renumber on a case folder, then kormalw on the case and
// on its copy.
Copy renumber_and_run(const fs::path& case_dir, const std::string& label) {
  Copy c;
  ScratchCase original(label);
  original.copy_inputs_from(case_dir);
  const fs::path copy_dir = original.root() / "renumbered";
  const int status = original.run(KORMAL_CHECK_EXE, "--renumber '" + copy_dir.string() + "'");
  EXPECT_LE(status, 1) << original.errors();
  c.table = renumbering_table(original.console());
  EXPECT_EQ(original.run(), 0) << original.errors();
  c.original = original.results();
  const std::string command = "cd '" + copy_dir.string() + "' && '" KORMAL_EXE "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  for (const auto& entry : fs::directory_iterator(copy_dir / "wyn")) {
    c.renumbered[entry.path().filename().string()] = read_file(entry.path());
  }
  return c;
}

class RenumberedCopy : public ::testing::TestWithParam<fs::path> {};

TEST_P(RenumberedCopy, GivesTheSameAmplitudesAtTheMappedNodes) {
  const fs::path case_dir = GetParam();
  const Copy c = renumber_and_run(case_dir, "renumber-" + case_dir.filename().string());
  ASSERT_FALSE(c.table.empty());

  std::string report, copy_report, table, copy_table;
  for (const auto& [name, text] : c.original) {
    if (name.ends_with(".tra")) report = text;
    if (name.ends_with(".amp")) table = text;
  }
  for (const auto& [name, text] : c.renumbered) {
    if (name.ends_with(".tra")) copy_report = text;
    if (name.ends_with(".amp")) copy_table = text;
  }
  // Every node's ellipse, to every printed digit, under its new number.
  const auto blocks = report_blocks(report);
  const auto copy_blocks = report_blocks(copy_report);
  ASSERT_EQ(blocks.size(), c.table.size());
  for (const auto& [old_node, new_node] : c.table) {
    EXPECT_EQ(blocks.at(old_node), copy_blocks.at(new_node)) << "node " << old_node << " -> " << new_node;
  }
  // The listed nodes' amplitudes, and the bearings' part of the table unchanged.
  const auto rows = amplitude_rows(table);
  const auto copy_rows = amplitude_rows(copy_table);
  ASSERT_FALSE(rows.empty());
  for (const auto& [node, amplitude] : rows) EXPECT_EQ(copy_rows.at(c.table.at(node)), amplitude) << node;
  EXPECT_EQ(table.substr(table.find("Nr podp.")), copy_table.substr(copy_table.find("Nr podp.")));
}

INSTANTIATE_TEST_SUITE_P(ReferenceCases, RenumberedCopy,
                         ::testing::Values(kCases / "smoke", kCases / "train", kExamples / "rotor",
                                           kExamples / "template"),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           return info.param.filename().string();
                         });

// The natural numbering fails in the solver; its renumbered copy runs and
// gives the Jeffcott rotor's closed-form response at the disk: x and y move
// with A = m e w^2 / |k - M w^2 + i w c| each, the x force leading the y force
// by 1.5707 rad instead of pi/2, so the orbit is an ellipse whose semi-major
// axis, the amplitude of the table, is A sqrt(1 + |cos 1.5707|) (tolerance as
// in the forced-response tests: 1e-5).
TEST(RenumberedCopy, NaturalNumberingFailsItsCopyMatchesTheClosedForm) {
  ScratchCase dir("renumber-natural");
  const CheckRun r = check(dir, Jeffcott::model(3000.0, 1.0e-4, kNatural), "jeffcott", "--renumber renumbered");
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, HasSubstr("mband 95 -> 15"));
  EXPECT_EQ(dir.run(), 3);
  EXPECT_THAT(read_file(dir.root() / "wyn" / "jeffcott.sld"), HasSubstr("N<=MBAND - PROC. CBAND"));

  const std::string command = "cd '" + (dir.root() / "renumbered").string() + "' && '" KORMAL_EXE "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::map<int, int> table = renumbering_table(r.out);
  const int disk = table.at(kNatural.middle());
  const auto rows = amplitude_rows(read_file(dir.root() / "renumbered" / "wyn" / "jeffcott.amp"));
  const double amplitude = std::stod(rows.at(disk));
  const double omega = 3000.0 * 3.1415927410125732 / 30.0;
  const double k = Jeffcott::stiffness();
  const double re = k - Jeffcott::disk_mass() * omega * omega;
  const double im = omega * 1.0e-4 * k;
  const double a = Jeffcott::kUnbalance * Jeffcott::kRadius * omega * omega / std::sqrt(re * re + im * im);
  const double expected = a * std::sqrt(1.0 + std::fabs(std::cos(1.5707)));
  EXPECT_NEAR(amplitude, expected, 1e-5 * expected);
}

// A table of film coefficients against speed with an exponent typed wrong
// and a speed beyond any machine's: both named with the table.
TEST(CheckWarnings, SpeedTableBeyondPlausibleValues) {
  ScratchCase dir("check-table");
  write_case(dir.root().string(), "jeffcott", jeffcott(), "test case");
  std::string table;
  for (int line = 1; line <= 9; ++line) table += "films against speed\n";
  table += "2\n1000 -1e9 0 0 -1e9 -1e3 0 0 -1e3\n-1e9 0 0 -1e9 -1e3 0 0 -1e3\n";
  table += "300000 -1e9 0 0 -1e9 -1e3 0 0 -1e3\n-1e9 0 0 -3e15 -1e3 0 0 -1e3\n";
  dir.write_input("jeffcott.gabv", table);
  EXPECT_EQ(dir.run(KORMAL_CHECK_EXE), 1) << dir.errors();
  EXPECT_THAT(dir.console(), HasSubstr("warning: support coefficients beyond 1e+12 N/m or N s/m: dan/jeffcott.gabv: "
                                       "-3e+15 N/m of item 2 at 300000 rpm: stiffer than any oil film"));
  EXPECT_THAT(dir.console(), HasSubstr("warning: dan/jeffcott.gabv: speeds up to 300000 rpm, above 200000 rpm"));
}

// A disk at speed in the default element model gets a note, not a warning:
// the status stays 0.
TEST(CheckNotes, LegacyModelWithDiskAtSpeed) {
  RotorModel m = jeffcott();
  ASSERT_GT(m.ndisk, 0);
  ASSERT_GT(m.rpm, 0.0);
  ScratchCase dir("check-legacy-note");
  const CheckRun r = check(dir, m);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.out, HasSubstr("\nnote: legacy element model with 1 disk at "));
  EXPECT_THAT(r.out, HasSubstr("compare with --model textbook\n"));
}

// The template case that the README starts from runs, and the check finds nothing to say.
TEST(TemplateCase, RunsAndPassesTheCheck) {
  ScratchCase run("template");
  run.copy_inputs_from(kExamples / "template");
  EXPECT_EQ(run.run(KORMAL_CHECK_EXE), 0) << run.console() << run.errors();
  EXPECT_THAT(run.console(), HasSubstr("\nno warnings\n"));
  EXPECT_EQ(run.run(), 0) << run.errors();
  EXPECT_THAT(run.console(), HasSubstr("OBLICZENIA ZAKONCZONO POPRAWNIE"));
}

}  // namespace
}  // namespace kormal

#else

TEST(Check, ToolsNotBuilt) { GTEST_SKIP() << "configure with KORMAL_TOOLS=ON"; }

#endif
