// The results pass: node blocks of the report, orbit files, amplitude table.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "textio/free_format.h"
#include "report/result_files.h"
#include "textio/text_file.h"
#include "textio/line_template.h"
#include "base/errors.h"
#include "report/amplitude_table.h"
#include "report/ellipse.h"
#include "report/orbit_records.h"
#include "report/node_report.h"
#include "tests/support/files.h"
#include "tests/support/scratch_directory.h"
#include "model/case_files.h"
#include "model/preparation.h"
#include "model/read_case.h"
#include "response/forced_response_pipeline.h"

namespace kormal {
namespace {

namespace fs = std::filesystem;

const std::string kCases = std::string(KORMAL_TEST_DATA) + "/cases/";

using testing::split_lines;

// The file, which the results pass must have written.
std::string read_file(const fs::path& path) {
  EXPECT_TRUE(fs::exists(path)) << path;
  return testing::read_file(path);
}

double real_of(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  double v = 0;
  EXPECT_TRUE(parse_real(field, v)) << "[" << field << "]";
  return v;
}

// The rotor as the results pass sees it: moduli and phases of every node.
struct Model {
  std::vector<double> amp;  // 4 entries per node
  double omega = 100.0;
  std::vector<int> nwtra;
  std::vector<std::array<int, 2>> bearings;  // journal, housing

  void node(int i, double mx, double px, double my, double py) {
    if (amp.size() < static_cast<std::size_t>(4 * i)) amp.resize(static_cast<std::size_t>(4 * i), 0.0);
    amp[static_cast<std::size_t>(4 * i - 4)] = mx;
    amp[static_cast<std::size_t>(4 * i - 3)] = px;
    amp[static_cast<std::size_t>(4 * i - 2)] = my;
    amp[static_cast<std::size_t>(4 * i - 1)] = py;
  }
};

// Runs the results pass in a fresh directory with fresh result files, as the job driver
// leaves them, and keeps what it wrote.
class ResultsPass : public ::testing::Test {
 protected:

  fs::path path(const std::string& name) const { return scratch_ / name; }

  // Runs the pass into the test's directory, or into a subdirectory of it.
  void run(const Model& m, const ResultsThreads& threads = {}, const std::string& sub = "") {
    const fs::path dir = sub.empty() ? dir_ : dir_ / sub;
    fs::create_directories(dir);
    const auto path = [&dir](const std::string& name) { return dir / name; };
    const int nnode = static_cast<int>(m.amp.size() / 4);
    Array1<double> amp(nnode * 4);
    for (int i = 1; i <= nnode * 4; ++i) amp(i) = m.amp[static_cast<std::size_t>(i - 1)];
    const int ntra = static_cast<int>(m.nwtra.size());
    Array1<int> nwtra(std::max(ntra, 1));
    for (int j = 1; j <= ntra; ++j) nwtra(j) = m.nwtra[static_cast<std::size_t>(j - 1)];
    const int nbear = static_cast<int>(m.bearings.size());
    Array2<int> nl(std::max(nbear, 1), 2);
    for (int k = 1; k <= nbear; ++k) {
      nl(k, 1) = m.bearings[static_cast<std::size_t>(k - 1)][0];
      nl(k, 2) = m.bearings[static_cast<std::size_t>(k - 1)][1];
    }

    ResultFiles files;
    files.job_name = "case01  ";
    files.report = TextFile::start_fresh(path("case01.tra").string());
    files.amplitudes = TextFile::start_fresh(path("case01.amp").string());
    for (int k = 1; k <= nbear; ++k) {
      files.bearing_orbits.push_back(start_result_file(path("case01.cp" + std::to_string(k)).string(), false));
    }
    for (int j = 1; j <= ntra; ++j) {
      files.node_orbits.push_back(start_result_file(
          path("case01." + std::to_string(m.nwtra[static_cast<std::size_t>(j - 1)])).string(), false));
    }

    el_ = Array2<double>(nnode, 3, -1.0);
    write_node_report(ResultsInput{amp, m.omega, nnode * 4, ntra, nwtra, nbear, nl}, el_, files, threads);
    files.report.close();
    files.amplitudes.close();
    report_ = read_file(path("case01.tra"));
    table_ = split_lines(read_file(path("case01.amp")));
  }

  testing::ScratchDirectory scratch_{"results"};
  const fs::path dir_ = scratch_.path();
  Array2<double> el_;
  std::string report_;
  std::vector<std::string> table_;
};

std::string fixed_block(const std::string& number) {
  return "\n     ********************NUMER WEZLA = " + number +
         "  ********************\n     WEZEL UNIERUCHOMIONY\n";
}

const char* const kWorkedExampleBlock =
    "\n"
    "     ************************ NUMER WEZLA =   7 *************************\n"
    "     POLOS DUZA ELIPSY AEL=0.2002E-04   POLOS MALA ELIPSY BEL=0.9967E-05\n"
    "     KAT POCH. OSI DUZEJ GEL=   2.69    OGNISKOWA ELIPSY CEL=0.1736E-04\n"
    "     WSPOLRZEDNE OSI DUZEJ XA=0.1999E-04   YA=0.9408E-06\n"
    "     A=0.1755E-04   B=0.9589E-05   C=-.4161E-05   D=0.9093E-05\n"
    "     FAZA(tau=0)= 316.52\n";

const std::vector<std::string> kTableHead = {
    "                                 case01  .amp",
    "                                 ==============",
    "          Nr wezla Amplitudy drgan poprzecznych",
    "                           [M]                ",
};
const std::vector<std::string> kBearingHead = {
    "          Nr podp. Amplitudy drgan wzglednych ze zbiorow \"nazwa.cpi\"",
    "                            [M]                 ",
};

TEST_F(ResultsPass, WorkedExampleNode7) {
  // Nodes 1..6 at rest, node 7 as in the worked example, listed; no bearing.
  Model m;
  m.node(7, 2.0e-5, 0.5, 1.0e-5, 2.0);
  m.nwtra = {7};
  run(m);

  std::string expected;
  for (int i = 1; i <= 6; ++i) expected += fixed_block("  " + std::to_string(i));
  expected += kWorkedExampleBlock;
  EXPECT_EQ(report_, expected);

  EXPECT_EQ(el_(1, 1), 0.0);
  EXPECT_EQ(el_(6, 3), 0.0);
  EXPECT_NEAR(el_(7, 1), 2.0017e-5, 1e-9);
  EXPECT_NEAR(el_(7, 2), 9.9667e-6, 1e-10);
  EXPECT_NEAR(el_(7, 3), 2.694, 1e-3);

  const std::vector<std::string> orbit = split_lines(read_file(path("case01.7")));
  ASSERT_EQ(orbit.size(), 145u);
  EXPECT_EQ(orbit[0], " 0.00000E+00 0.95885E-05 0.90930E-05 0.00000E+00");
  EXPECT_EQ(orbit[1], " 0.43633E-03 0.10345E-04 0.89028E-05 0.25000E+01");
  // The last point repeats the first, one period 2 pi / omega later.
  EXPECT_EQ(orbit[144], " 0.62832E-01 0.95885E-05 0.90930E-05 0.36000E+03");
  for (const std::string& line : orbit) EXPECT_EQ(line.size(), 48u);

  std::vector<std::string> table = kTableHead;
  table.push_back("               7        0.200162043E-04");
  table.insert(table.end(), kBearingHead.begin(), kBearingHead.end());
  EXPECT_EQ(table_, table) << "nbear = 0: the table ends with the bearing header";
}

TEST_F(ResultsPass, StraightLineOrbitBlock) {
  Model m;
  m.node(1, 1.0e-5, 0.0, 2.0e-5, 0.0);
  run(m);
  EXPECT_EQ(report_,
            "\n"
            "     ************************ NUMER WEZLA =   1 *************************\n"
            "     POLOS DUZA ELIPSY AEL=0.1000E-04   POLOS MALA ELIPSY BEL=0.2000E-04\n"
            "     KAT POCH. OSI DUZEJ GEL=   0.00    OGNISKOWA ELIPSY CEL=-.2000E+01\n"
            "     WSPOLRZEDNE OSI DUZEJ XA=0.1000E-04   YA=0.0000E+00\n"
            "     A=0.1000E-04   B=0.0000E+00   C=0.2000E-04   D=0.0000E+00\n"
            "     FAZA(tau=0)=   0.00\n");
  std::vector<std::string> table = kTableHead;
  table.insert(table.end(), kBearingHead.begin(), kBearingHead.end());
  EXPECT_EQ(table_, table) << "ntra = 0 and nbear = 0";
}

TEST_F(ResultsPass, FixedListedNodes) {
  // Node 1 has |x| = 0 but |y| != 0: still reported as fixed. Node 2 moves.
  // Listed: node 1 (fixed), node 2, and 9, which is not a node of the model.
  Model m;
  m.node(1, 0.0, 1.0, 3.0e-6, 2.0);
  m.node(2, 1.0e-6, 0.0, 1.0e-6, 1.5707963267948966);
  m.nwtra = {9, 1, 2};
  run(m);

  EXPECT_EQ(report_.substr(0, fixed_block("  1").size()), fixed_block("  1"));
  EXPECT_EQ(el_(1, 1), 0.0);
  EXPECT_EQ(el_(1, 2), 0.0);
  EXPECT_EQ(el_(1, 3), 0.0);
  EXPECT_EQ(read_file(path("case01.1")), "");
  EXPECT_EQ(read_file(path("case01.9")), "");
  EXPECT_EQ(split_lines(read_file(path("case01.2"))).size(), 145u);

  // Node 2 moves on a circle of radius 1e-6; its row is that radius to the
  // accuracy of the printed samples (opposite points are both sampled).
  ASSERT_EQ(table_.size(), 9u);
  EXPECT_EQ(table_[4], "               9        0.000000000E+00");
  EXPECT_EQ(table_[5], "               1        0.000000000E+00");
  EXPECT_EQ(table_[6].substr(0, 24), "               2        ");
  EXPECT_NEAR(real_of(table_[6].substr(24)), 1.0e-6, 1e-11);
}

// x, y of the records of an orbit file, as printed.
std::vector<std::array<double, 2>> orbit_points(const std::string& text) {
  std::vector<std::array<double, 2>> points;
  for (const std::string& line : split_lines(text)) {
    EXPECT_EQ(line.size(), 48u);
    points.push_back({real_of(line.substr(12, 12)), real_of(line.substr(24, 12))});
  }
  return points;
}

TEST_F(ResultsPass, BearingFilesHoldJournalMinusHousing) {
  // Bearing 1: journal 1, housing 3. Bearing 2: journal 2, housing 3 as well
  // (recorded for bearing 1 only). Bearing 3: journal 3 (already recorded as
  // the housing of bearing 1), housing 4 (fixed). Bearing 4: journal 1 (already
  // recorded as the journal of bearing 1), housing 5 (not a node).
  Model m;
  m.node(1, 4.0e-6, 0.3, 2.0e-6, 1.2);
  m.node(2, 1.0e-6, 2.0, 5.0e-6, 4.0);
  m.node(3, 1.5e-6, 5.0, 1.0e-6, 0.7);
  m.node(4, 0.0, 0.0, 0.0, 0.0);
  m.bearings = {{1, 3}, {2, 3}, {3, 4}, {1, 5}};
  m.omega = 250.0;
  run(m);

  auto motion = [&](int node, double tau) {
    const double* a = &m.amp[static_cast<std::size_t>(4 * node - 4)];
    return std::array<double, 2>{a[0] * std::sin(tau + a[1]), a[2] * std::sin(tau + a[3])};
  };
  const double deg = std::atan(1.0) / 45.0;
  struct Expect {
    int bearing, journal, housing;  // 0: at rest
  } cases[] = {{1, 1, 3}, {2, 2, 0}, {3, 0, 0}, {4, 0, 0}};
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.bearing);
    const auto points = orbit_points(read_file(path("case01.cp" + std::to_string(c.bearing))));
    ASSERT_EQ(points.size(), 145u);
    for (int n = 0; n < 145; ++n) {
      const double tau = 2.5 * n * deg;
      std::array<double, 2> want{0.0, 0.0};
      if (c.journal) want = motion(c.journal, tau);
      if (c.housing) {
        want[0] -= motion(c.housing, tau)[0];
        want[1] -= motion(c.housing, tau)[1];
      }
      // 5 significant digits of values up to 9e-6.
      EXPECT_NEAR(points[static_cast<std::size_t>(n)][0], want[0], 1e-10);
      EXPECT_NEAR(points[static_cast<std::size_t>(n)][1], want[1], 1e-10);
    }
  }
  ASSERT_EQ(table_.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(table_.begin(), table_.begin() + 4), kTableHead);
  EXPECT_EQ(table_[4], kBearingHead[0]) << "ntra = 0: the bearing header follows at once";
  EXPECT_EQ(table_[5], kBearingHead[1]);
  EXPECT_EQ(table_[6].substr(0, 24), "               1        ");
  EXPECT_EQ(table_[8], "               3        0.000000000E+00");
  EXPECT_EQ(table_[9], "               4        0.000000000E+00");
}

TEST(OrbitRecords, TimeColumnAtZeroSpeed) {
  std::string out;
  append_orbit_records(out, {1.0e-6, 0.0, 0.0, 1.0e-6}, {}, 0.0);
  const std::vector<std::string> lines = split_lines(out);
  ASSERT_EQ(lines.size(), 145u);
  EXPECT_EQ(lines[1], " 0.00000E+00 0.43619E-07 0.99905E-06 0.25000E+01");
  EXPECT_EQ(lines[144].substr(0, 13), " 0.00000E+00 ");
}

TEST_F(ResultsPass, ManyListedNodesKeepFewFilesOpen) {
  // With the open-file limit far below the number of listed nodes, every node
  // file still gets written: each is closed before the next is opened.
  Model m;
  for (int i = 1; i <= 120; ++i) m.node(i, 1.0e-6 * i, 0.1, 2.0e-6, 0.2);
  for (int i = 1; i <= 120; ++i) m.nwtra.push_back(i);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = std::min<rlim_t>(40, old.rlim_max);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_NO_THROW(run(m));
  setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_EQ(table_.size(), 4u + 120u + 2u);
  EXPECT_EQ(split_lines(read_file(path("case01.120"))).size(), 145u);
}

// The files of a directory by name.
std::map<std::string, std::string> files_in(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

// Nodes moving with amplitudes and phases spread by a fixed sequence, every
// 13th node at rest and every 17th with |x| = 0 (reported as fixed).
Model spread_model(int nnode) {
  Model m;
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 8) & 0xffff) / 65536.0;
  };
  for (int i = 1; i <= nnode; ++i) {
    if (i % 13 == 0) {
      m.node(i, 0.0, 0.0, 0.0, 0.0);
    } else if (i % 17 == 0) {
      m.node(i, 0.0, 1.0, 2.0e-6, 0.5);
    } else {
      m.node(i, 1.0e-4 * next(), 6.283 * next(), 1.0e-4 * next(), 6.283 * next());
    }
  }
  return m;
}

// Every file of the pass, and el, are the same whatever the number of threads
// and the runs of nodes they format: compared with one thread formatting all
// nodes in one run.
TEST_F(ResultsPass, SameBytesOnAnyNumberOfThreads) {
  Model m = spread_model(301);
  // Unsorted, a node at rest, one with |x| = 0, one beyond the model, the last node.
  // Nodes 28 and 29 end and begin runs of 7 nodes.
  m.nwtra = {300, 2, 26, 150, 999, 1, 301, 34, 28, 29};
  // A node shared by two bearings, a housing outside the model.
  m.bearings = {{1, 5}, {5, 40}, {26, 41}, {100, 0}, {301, 299}};
  m.omega = 314.0;
  run(m, ResultsThreads{0, 1 << 20}, "one");
  const Array2<double> el_one = el_;
  const auto one = files_in(dir_ / "one");
  ASSERT_EQ(one.size(), 2u + 10u + 5u);

  // No thread of their own, one (a two-core machine), several; runs of one
  // node, of a few, of the whole model, and of the length chosen by default.
  const ResultsThreads splits[] = {{4, 1}, {3, 7}, {8, 64}, {2, 301}, {1, 5}, {0, 7}, {1, 0}, {7, 0}};
  for (const ResultsThreads& split : splits) {
    const std::string sub = "t" + std::to_string(split.threads) + "_" + std::to_string(split.nodes_per_chunk);
    SCOPED_TRACE(sub);
    run(m, split, sub);
    EXPECT_EQ(files_in(dir_ / sub), one);
    for (int i = 1; i <= 301; ++i) {
      for (int c = 1; c <= 3; ++c) ASSERT_EQ(el_(i, c), el_one(i, c)) << "node " << i;
    }
  }
}

// An orbit file that cannot be written stops the pass with the report ending
// with the block of its node, however the nodes are shared among threads.
TEST_F(ResultsPass, FailingOrbitFileLeavesTheReportEndingWithItsNode) {
  Model m = spread_model(301);
  m.nwtra = {150};
  run(m, ResultsThreads{0, 1 << 20}, "whole");
  const std::size_t next_block = report_.find("\n     ************************ NUMER WEZLA = 151");
  ASSERT_NE(next_block, std::string::npos);
  const std::string expected = report_.substr(0, next_block);

  const int nnode = 301;
  Array1<double> amp(nnode * 4);
  for (int i = 1; i <= nnode * 4; ++i) amp(i) = m.amp[static_cast<std::size_t>(i - 1)];
  Array1<int> nwtra(1, 150);
  Array2<int> nl(1, 2);
  for (const ResultsThreads split : {ResultsThreads{0, 7}, ResultsThreads{3, 7}, ResultsThreads{1, 0}}) {
    SCOPED_TRACE(::testing::Message() << split.threads << " threads, runs of " << split.nodes_per_chunk);
    ResultFiles files;
    files.job_name = "case01  ";
    files.report = TextFile::start_fresh(path("case01.tra").string());
    files.amplitudes = TextFile::start_fresh(path("case01.amp").string());
    fs::remove_all(path("case01.150"));
    files.node_orbits.push_back(start_result_file(path("case01.150").string(), false));
    // A directory in the orbit file's place: the file cannot be opened again.
    fs::remove(path("case01.150"));
    fs::create_directory(path("case01.150"));
    Array2<double> el(nnode, 3);
    EXPECT_THROW(write_node_report(ResultsInput{amp, m.omega, nnode * 4, 1, nwtra, 0, nl}, el, files, split),
                 FileError);
    files.report.close();
    const std::string written = read_file(path("case01.tra"));
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    EXPECT_TRUE(fs::is_directory(path("case01.150")));
  }
}

// The templates of the report blocks write what their layouts write, for
// values that round up a decade, overflow their fields or are not finite,
// and for node numbers beyond the three columns of the field.
TEST(NodeBlocks, TemplatesWriteWhatTheLayoutsWrite) {
  const LineTemplate moving(node_block_layout());
  const LineTemplate fixed(fixed_node_block_layout());
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Values {
    int node;
    OrbitCoefficients k;
    Ellipse e;
  };
  const Values table[] = {
      {1, {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      {7, {1.755e-5, 9.589e-6, -4.161e-6, 9.093e-6}, {2.0017e-5, 9.967e-6, 2.694, 1.736e-5, 1.999e-5, 9.408e-7, 316.52}},
      {999, {-0.99996e-3, -1.0, -0.0, 9.99996e99}, {0.99995, 9.9996e-5, -179.996, -1e-120, 1e300, -5e-324, -0.004}},
      {1000, {inf, -inf, nan, 1.0}, {nan, inf, 10000.0, -inf, nan, 0.0, -999.995}},
      {-12, {1e-300, -1e-300, 1e-99, -1e-100}, {99.996, -99.996, 359.999, 1e99, -1e99, 1e-99, 9999.99}},
  };
  for (const Values& v : table) {
    SCOPED_TRACE(::testing::Message() << "node " << v.node);
    std::string expected;
    append_node_block(expected, v.node, v.k, v.e);
    std::string filled(moving.size(), '#');
    moving.put(filled.data(), {v.node, v.e.ael, v.e.bel, v.e.gel, v.e.cel, v.e.xa, v.e.ya, v.k.a, v.k.b, v.k.c,
                               v.k.d, v.e.faza});
    EXPECT_EQ(filled, expected);

    expected.clear();
    append_fixed_node_block(expected, v.node);
    filled.assign(fixed.size(), '#');
    fixed.put(filled.data(), {v.node});
    EXPECT_EQ(filled, expected);
  }
}

// The reference cases solved and their results written by many threads in
// runs of a few nodes: the same bytes as the reference files.
TEST_F(ResultsPass, ReferenceCasesOnManyThreads) {
  for (const char* name : {"smoke", "train"}) {
    SCOPED_TRACE(name);
    const std::string case_dir = kCases + name;
    const std::string job = read_job_name(case_dir);
    const RotorModel model = read_case(job, case_dir);
    const PreparedTables tables = prepare(model);
    const double omega = angular_speed(model.rpm);
    SolutionVectors solution(model);
    ASSERT_TRUE(solve_forced_response(model, tables, omega, solution).solved());

    const fs::path dir = dir_ / name;
    fs::create_directories(dir);
    const auto file = [&dir](const std::string& result) { return dir / fs::path(result).filename(); };
    ResultFiles files;
    files.job_name = job;
    files.report = TextFile::start_fresh(file(result_path(job, ".tra")).string());
    files.amplitudes = TextFile::start_fresh(file(result_path(job, ".amp")).string());
    for (int k = 1; k <= model.nbear; ++k) {
      files.bearing_orbits.push_back(start_result_file(file(bearing_orbit_path(job, k)).string(), false));
    }
    for (int j = 1; j <= model.ntra; ++j) {
      files.node_orbits.push_back(start_result_file(file(node_orbit_path(job, model.nwtra(j))).string(), false));
    }
    Array2<double> el(model.nnode, 3);
    write_node_report(ResultsInput{solution.amp, omega, model.ndof, model.ntra, model.nwtra, model.nbear,
                                   model.nl},
                      el, files, ResultsThreads{4, 3});
    files.report.close();
    files.amplitudes.close();

    const fs::path expected_dir = fs::path(case_dir) / "expected" / "wyn";
    const auto written = files_in(dir);
    ASSERT_EQ(written.size(), static_cast<std::size_t>(2 + model.nbear + model.ntra));
    for (const auto& [result, text] : written) {
      SCOPED_TRACE(result);
      const std::string expected = read_file(expected_dir / result);
      if (fs::path(result).extension() != ".tra") {
        EXPECT_EQ(text, expected);
        continue;
      }
      // The report's node blocks follow its header box (8 lines) and the beam-theory line.
      ASSERT_GT(text.size(), 0u);
      ASSERT_LT(text.size(), expected.size());
      EXPECT_EQ(expected.substr(expected.size() - text.size()), text);
      EXPECT_EQ(split_lines(expected.substr(0, expected.size() - text.size())).size(), 9u);
    }
  }
}

// The amplitude of the reference orbit files, read back from their printed
// records, reproduces the rows of the reference amplitude tables exactly.
TEST(Ampmax, ReproducesReferenceRows) {
  struct Case {
    const char* table;
    const char* orbit;
    int label;
    int row;  // 0-based line of the table
  } cases[] = {
      {"smoke/expected/wyn/smoke001.amp", "smoke/expected/wyn/smoke001.6", 6, 4},
      {"smoke/expected/wyn/smoke001.amp", "smoke/expected/wyn/smoke001.11", 11, 5},
      {"smoke/expected/wyn/smoke001.amp", "smoke/expected/wyn/smoke001.cp1", 1, 8},
      {"smoke/expected/wyn/smoke001.amp", "smoke/expected/wyn/smoke001.cp2", 2, 9},
      {"train/expected/wyn/train   .amp", "train/expected/wyn/train   .24", 24, 5},
      {"train/expected/wyn/train   .amp", "train/expected/wyn/train   .72", 72, 7},
      {"train/expected/wyn/train   .amp", "train/expected/wyn/train   .cp3", 3, 12},
  };
  const testing::ScratchDirectory scratch("ampmax");
  const fs::path out = scratch / "amplitudes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbit);
    {
      TextFile table = TextFile::start_fresh(out.string());
      write_amplitude_row(c.label, orbit_amplitude(kCases + c.orbit), table);
      table.close();
    }
    const std::vector<std::string> expected = split_lines(read_file(kCases + c.table));
    ASSERT_GT(expected.size(), static_cast<std::size_t>(c.row));
    EXPECT_EQ(read_file(out), expected[static_cast<std::size_t>(c.row)] + "\n");
  }
}

TEST(Ampmax, ReadsAtMost720RecordsAndStopsAtTheEnd) {
  const testing::ScratchDirectory scratch("orbit");
  const fs::path file = scratch / "orbit";
  auto amplitude_of = [&](const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return orbit_amplitude(file.string());
  };
  EXPECT_EQ(amplitude_of(""), 0.0);
  // Chord (0,0)-(3,4) of length 5; a record cut short at the end is no point.
  EXPECT_DOUBLE_EQ(amplitude_of(" 0 0 0 0\n 0 3 4 0\n 0 1 1 0\n 0 -9 -9\n"), 2.5);
  EXPECT_DOUBLE_EQ(amplitude_of(" 0 0 0 0\n 0 0 -6 0\n"), 3.0);
  // A point beyond the 720th record is not read.
  std::string many;
  for (int i = 0; i < 720; ++i) many += " 0.0 1.0E-6 0.0 0.0\n";
  EXPECT_EQ(amplitude_of(many + " 0.0 5.0 0.0 0.0\n"), 0.0);
  EXPECT_DOUBLE_EQ(amplitude_of(many.substr(20) + " 0.0 5.0 0.0 0.0\n"), 0.5 * (5.0 - 1.0e-6));
}

// Values of one printed node block, recovered from its text.
struct PrintedBlock {
  int node = 0;
  bool fixed = false;
  OrbitCoefficients k;
  Ellipse e;
};

double field_after(const std::string& line, const std::string& key, std::size_t width) {
  const std::size_t at = line.find(key);
  EXPECT_NE(at, std::string::npos) << key << " in " << line;
  return real_of(std::string_view(line).substr(at + key.size(), width));
}

// Splits the node blocks of a reference report (everything after its header
// box and beam-theory line) and reads their values back.
std::vector<PrintedBlock> printed_blocks(const std::vector<std::string>& lines, std::size_t first) {
  std::vector<PrintedBlock> blocks;
  std::size_t i = first;
  while (i < lines.size()) {
    EXPECT_EQ(lines[i], "");
    PrintedBlock b;
    const std::string& title = lines[i + 1];
    b.node = static_cast<int>(real_of(title.substr(title.find("= ") + 2, 3)));
    if (lines[i + 2] == "     WEZEL UNIERUCHOMIONY") {
      b.fixed = true;
      i += 3;
    } else {
      b.e.ael = field_after(lines[i + 2], "AEL=", 10);
      b.e.bel = field_after(lines[i + 2], "BEL=", 10);
      b.e.gel = field_after(lines[i + 3], "GEL=", 7);
      b.e.cel = field_after(lines[i + 3], "CEL=", 10);
      b.e.xa = field_after(lines[i + 4], "XA=", 10);
      b.e.ya = field_after(lines[i + 4], "YA=", 10);
      b.k.a = field_after(lines[i + 5], "A=", 10);
      b.k.b = field_after(lines[i + 5], "B=", 10);
      b.k.c = field_after(lines[i + 5], "C=", 10);
      b.k.d = field_after(lines[i + 5], "D=", 10);
      b.e.faza = field_after(lines[i + 6], "FAZA(tau=0)=", 7);
      i += 7;
    }
    blocks.push_back(b);
  }
  return blocks;
}

class ReferenceReport : public ::testing::TestWithParam<const char*> {};

// Every block of a reference report is rewritten from its own printed values
// character for character, and its ellipse recomputed from the printed A, B,
// C, D (4 digits) agrees with the printed one to the accuracy those allow.
TEST_P(ReferenceReport, BlocksAgree) {
  const std::string text = read_file(kCases + GetParam());
  const std::vector<std::string> lines = split_lines(text);
  constexpr std::size_t kFirstBlockLine = 9;  // header box (8 lines), beam-theory line
  const std::vector<PrintedBlock> blocks = printed_blocks(lines, kFirstBlockLine);
  ASSERT_GT(blocks.size(), 5u);

  std::string rewritten;
  for (std::size_t i = 0; i < kFirstBlockLine; ++i) rewritten += lines[i] + "\n";
  int fixed = 0;
  for (const PrintedBlock& b : blocks) {
    if (b.fixed) {
      append_fixed_node_block(rewritten, b.node);
      ++fixed;
      continue;
    }
    append_node_block(rewritten, b.node, b.k, b.e);

    SCOPED_TRACE(::testing::Message() << "node " << b.node);
    const Ellipse e = ellipse(b.k);
    const double scale = b.e.ael;
    // 4 printed digits in A..D and in the printed axes: about 1e-3 of AEL.
    EXPECT_NEAR(e.ael, b.e.ael, 2e-3 * scale);
    EXPECT_NEAR(e.bel, b.e.bel, 2e-3 * scale);
    EXPECT_NEAR(e.cel * e.cel, b.e.cel * b.e.cel, 8e-3 * scale * scale);
    // The angular position of the start point, modulo a full turn.
    const double dphase = std::fmod(std::fabs(e.faza - b.e.faza) + 180.0, 360.0) - 180.0;
    EXPECT_LT(std::fabs(dphase), 0.1);
    // The axis direction is well defined only away from a circle.
    const double spread = (b.e.ael * b.e.ael - b.e.bel * b.e.bel) / (scale * scale);
    if (spread > 0.05) {
      const double tolerance = 0.2 / spread;  // degrees
      const double dgel = std::fmod(std::fabs(e.gel - b.e.gel) + 90.0, 180.0) - 90.0;
      EXPECT_LT(std::fabs(dgel), tolerance);
      const double sign = (e.xa * b.e.xa + e.ya * b.e.ya) < 0.0 ? -1.0 : 1.0;
      EXPECT_NEAR(sign * e.xa, b.e.xa, 4e-3 * scale / spread);
      EXPECT_NEAR(sign * e.ya, b.e.ya, 4e-3 * scale / spread);
    }
  }
  EXPECT_GT(fixed, 0);
  EXPECT_EQ(rewritten, text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceReport,
                         ::testing::Values("smoke/expected/wyn/smoke001.tra",
                                         "train/expected/wyn/train   .tra"));

}  // namespace
}  // namespace kormal
