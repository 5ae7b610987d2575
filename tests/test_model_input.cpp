// Reading a case: record order, records over several lines, empty blocks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "model/model_input.h"
#include "tests/support/case_names.h"
#include "tests/support/long_element_block.h"

namespace kormal::testing {
namespace {

std::string headers(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "header " + std::to_string(i) + " 1 2 3\n";  // numbers in a header are skipped
  return text;
}

using ::testing::HasSubstr;

// The files of these tests stay in memory: the reader sees only their lines.
class ModelInput : public ::testing::Test {
 protected:
  InputFile file(const std::string& name, const std::string& text) { return InputFile::from_text(name, text); }

  // Reads the case whole into m; with a message, expects the reading of its
  // rest to be refused with a message holding it instead.
  static void read_or_refused(CaseInputFiles& in, RotorModel& m, const char* message) {
    read_node_count(in.dst, m);
    read_counts(in.wdy, m);
    m.allocate();
    if (*message == '\0') {
      read_rest_of_input(in, m);
      return;
    }
    try {
      read_rest_of_input(in, m);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_THAT(e.what(), HasSubstr(message));
    }
  }
};

TEST_F(ModelInput, CountsMayStandOnSixLines) {
  InputFile wdy = file("a.wdy", headers(9) + "3\n0\n0\n1\n0\n1\n");
  RotorModel m;
  read_counts(wdy, m);
  EXPECT_EQ(m.nelem, 3);
  EXPECT_EQ(m.nunb, 1);
  EXPECT_EQ(m.ityp, 1);
}

TEST_F(ModelInput, RecordsInAnyOrderAndEmptyBlocks) {
  // No bearings, disks or seals: each block is its header line alone, and the
  // coefficient files hold their 9 header lines and nothing more.
  const std::string model =
      "masses\n"
      "material\n2.0e11 7800 7800 0.3 0 0 1000\n"
      "elements\n"
      "3 3 4 0.3 0.05 0 0.05 0\n"
      "1 1 2\n 0.1 0.05 0 0.05 0\n"
      "2 2 3 0.2 0.05 0 0.05 0 99 99\n"
      "disks\n"
      "bearings\n"
      "unbalances\n1 1e-3 0.1 90 2\n"
      "seals\n";
  CaseInputFiles in{file("a.wdy", headers(9) + "3 0 0 1 0 0\n" + model), file("a.gab", headers(9)),
                    file("a.gaf", headers(9)), InputFile("dan/absent"),
                    file("a.dst", headers(9) + "0\nnodes\n")};
  RotorModel m;
  read_node_count(in.dst, m);
  read_counts(in.wdy, m);
  m.allocate();
  read_rest_of_input(in, m);
  EXPECT_EQ(m.ntra, 0);
  EXPECT_EQ(m.nnode, 4);
  const double lengths[3] = {0.1, 0.2, 0.3};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(m.nw(k, 1), k);
    EXPECT_EQ(m.nw(k, 2), k + 1);
    EXPECT_EQ(m.l(k), lengths[k - 1]);
  }
  EXPECT_EQ(m.now(1), 2);
  EXPECT_EQ(m.fi(1), 90.0);
  EXPECT_EQ(m.rpm, 1000.0);
}

// Many seals: their coefficients arrive in their tables, and of two faulty
// files the one read first in the sequence is reported.
TEST_F(ModelInput, ManySealsTheirCoefficientsAndTheFirstFaultInFileOrder) {
  const int nseal = 20000;
  auto model_file = [&](int bad_seal) {
    std::string text = headers(9) + "1 0 0 0 " + std::to_string(nseal) + " 0\n" +
                       "masses\nmaterial\n2.0e11 7800 7800 0.3 0 0 1000\n"
                       "elements\n1 1 2 0.1 0.05 0 0.05 0\ndisks\nbearings\nunbalances\nseals\n";
    for (int k = 1; k <= nseal; ++k) {
      const int ground = k == bad_seal ? 0 : 2 + k;  // node 0 does not exist
      text += std::to_string(k) + " 1 " + std::to_string(ground) + "\n";
    }
    return text;
  };
  auto seal_file = [&](int bad_record) {
    std::string text = headers(9);
    for (int k = 1; k <= nseal; ++k) {
      text += k == bad_record ? "1 2 x 4 5 6 7 8\n" : std::to_string(k) + " 2 3 4 5 6 7 " + std::to_string(k) + "\n";
    }
    return text;
  };
  struct Faults {
    int bad_seal, bad_record;
    const char* message;  // empty: read whole
  } cases[] = {{0, 0, ""}, {0, 15000, "plik a.gau, wiersz 15009"}, {7, 15000, "plik a.wdy, wiersz 26"},
               {7, 0, "plik a.wdy, wiersz 26"}};
  for (const Faults& f : cases) {
    SCOPED_TRACE(::testing::Message() << "seal " << f.bad_seal << ", coefficient record " << f.bad_record);
    CaseInputFiles in{file("a.wdy", model_file(f.bad_seal)), file("a.gab", headers(9)), file("a.gaf", headers(9)),
                      file("a.gau", seal_file(f.bad_record)), file("a.dst", headers(9) + "0\nnodes\n")};
    RotorModel m;
    read_or_refused(in, m, f.message);
    if (*f.message == '\0') {
      EXPECT_EQ(m.nu(nseal, 2), nseal + 2);
      EXPECT_EQ(m.ukxx(1), 1.0);
      EXPECT_EQ(m.ucyy(nseal), static_cast<double>(nseal));
      EXPECT_EQ(m.ucxx(12345), 5.0);
    }
  }
}

// A long element block read in sequence: read whole, also with a record over
// two lines, and each fault reported at its line (tests/support/long_element_block.h).
TEST_F(ModelInput, LongElementBlockReadWholeOrFaultsAtTheirLines) {
  for (const LongElementBlock& v : long_element_blocks()) {
    SCOPED_TRACE(v.name);
    CaseInputFiles in = v.files();
    RotorModel m;
    v.read_and_check(in, m, {});
  }
}

// The tables of a model share one block: each starts zeroed and none
// overlaps another (each filled with a value of its own keeps it throughout),
// and a copy of the model owns its tables, which outlive the original. The
// element count makes a block of several megabytes, whose pages helper
// threads provide while the tables are written.
TEST_F(ModelInput, TablesStartZeroedApartAndCopiesOwnTheirs) {
  std::optional<RotorModel> original(std::in_place);
  RotorModel& m = *original;
  m.nelem = 100000;
  m.nbear = 3;
  m.ndisk = 2;
  m.nunb = 2;
  m.nseal = 5;
  m.ntra = 4;
  m.allocate();
  std::vector<std::pair<double*, std::size_t>> reals;
  std::vector<std::pair<int*, std::size_t>> integers;
  for (Array1<double>* a : {&m.l, &m.dzm, &m.dwm, &m.dzb, &m.dwb, &m.sdz, &m.sdw, &m.gd, &m.mp, &m.kxx, &m.kxy,
                            &m.kyx, &m.kyy, &m.cxx, &m.cxy, &m.cyx, &m.cyy, &m.fkxx, &m.fkxy, &m.fkyx, &m.fkyy,
                            &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy, &m.ukxx, &m.ukxy, &m.ukyx, &m.ukyy, &m.ucxx,
                            &m.ucxy, &m.ucyx, &m.ucyy, &m.mnw, &m.rnw, &m.fi}) {
    reals.emplace_back(a->data(), static_cast<std::size_t>(a->size()));
  }
  for (Array1<int>* a : {&m.nwd, &m.now, &m.nwtra}) integers.emplace_back(a->data(), static_cast<std::size_t>(a->size()));
  for (Array2<int>* a : {&m.nw, &m.nl, &m.nf, &m.nu}) {
    integers.emplace_back(a->data(), static_cast<std::size_t>(a->rows()) * static_cast<std::size_t>(a->cols()));
  }
  const std::size_t sizes[] = {100000, 2, 3, 5, 2, 4};
  for (const auto& [p, n] : reals) EXPECT_NE(std::find(std::begin(sizes), std::end(sizes), n), std::end(sizes));
  EXPECT_EQ(m.nw.rows(), 100000);
  EXPECT_EQ(m.nu.rows(), 5);
  EXPECT_EQ(m.nwtra.size(), 4);
  auto all_equal = [](const auto* p, std::size_t n, double value) {
    return std::all_of(p, p + n, [value](auto x) { return x == value; });
  };
  for (std::size_t t = 0; t < reals.size(); ++t) EXPECT_TRUE(all_equal(reals[t].first, reals[t].second, 0.0)) << t;
  for (std::size_t t = 0; t < integers.size(); ++t) EXPECT_TRUE(all_equal(integers[t].first, integers[t].second, 0.0)) << t;
  for (std::size_t t = 0; t < reals.size(); ++t) std::fill_n(reals[t].first, reals[t].second, t + 1.0);
  for (std::size_t t = 0; t < integers.size(); ++t) std::fill_n(integers[t].first, integers[t].second, -1 - static_cast<int>(t));
  for (std::size_t t = 0; t < reals.size(); ++t) EXPECT_TRUE(all_equal(reals[t].first, reals[t].second, t + 1.0)) << t;
  for (std::size_t t = 0; t < integers.size(); ++t) {
    EXPECT_TRUE(all_equal(integers[t].first, integers[t].second, -1.0 - static_cast<double>(t))) << t;
  }

  RotorModel copy = m;
  copy.l(100000) = 0.5;
  copy.nu(5, 2) = 7;
  EXPECT_EQ(m.l(100000), 1.0);
  EXPECT_NE(m.nu(5, 2), 7);
  original.reset();
  EXPECT_EQ(copy.l(1), 1.0);
  EXPECT_EQ(copy.l(100000), 0.5);
  EXPECT_EQ(copy.nu(5, 2), 7);
  EXPECT_EQ(copy.nwtra(4), -3);
}

TEST_F(ModelInput, MissingHeaderLineShiftsTheNextRecord) {
  // Without the material block's header line the material record is taken as
  // that header, and the element header is read as the material record.
  const std::string model = "masses\n2.0e11 7800 7800 0.3 0 0 1000\nelements\n";
  InputFile wdy = file("a.wdy", headers(9) + "1 0 0 0 0 0\n" + model);
  RotorModel m;
  read_counts(wdy, m);
  m.allocate();
  EXPECT_THROW(read_model_blocks(wdy, m), InputError);
}

// The head of the model file: the six counts after nine header lines, read
// and checked. Either the counts come out as given, or the message names the
// file, the line and what was expected there.
struct CountsCase {
  const char* name;
  std::string after_headers;        // lines 10... of a.wdy
  std::function<void(const RotorModel&)> check;  // for a valid head
  std::string message;              // for an invalid one: every piece must appear
};

void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.name; }

class Counts : public ::testing::TestWithParam<CountsCase> {};

TEST_P(Counts, ReadOrRejected) {
  const CountsCase& c = GetParam();
  InputFile wdy = InputFile::from_text("a.wdy", headers(9) + c.after_headers);
  RotorModel m;
  if (c.message.empty()) {
    read_counts(wdy, m);
    c.check(m);
  } else {
    try {
      read_counts(wdy, m);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    HeadOfTheModelFile, Counts,
    ::testing::Values(
        CountsCase{"OneLine", "3 1 0 1 0 1\n",
                   [](const RotorModel& m) {
                     EXPECT_EQ(m.nelem, 3);
                     EXPECT_EQ(m.nbear, 1);
                     EXPECT_EQ(m.nunb, 1);
                     EXPECT_EQ(m.ityp, 1);
                   },
                   ""},
        CountsCase{"CommasAndARepeat", "4, 2*0, 1 2*0\n",
                   [](const RotorModel& m) {
                     EXPECT_EQ(m.nelem, 4);
                     EXPECT_EQ(m.nbear, 0);
                     EXPECT_EQ(m.ndisk, 0);
                     EXPECT_EQ(m.nunb, 1);
                     EXPECT_EQ(m.ityp, 0);
                   },
                   ""},
        CountsCase{"LetterForNelem", "x 0 0 1 0 0\n", {},
                   "plik a.wdy, wiersz 10: oczekiwano liczby calkowitej (nelem), jest \"x\""},
        CountsCase{"RealForNbear", "3 1.5 0 1 0 0\n", {},
                   "plik a.wdy, wiersz 10: oczekiwano liczby calkowitej (nbear)"},
        CountsCase{"EndBeforeTheCounts", "", {}, "plik a.wdy, wiersz 10: koniec pliku"},
        CountsCase{"EndInsideTheCounts", "3 0\n0\n", {}, "plik a.wdy, wiersz 12: koniec pliku"},
        CountsCase{"NegativeCount", "-1 0 0 1 0 0\n", {}, "plik a.wdy, wiersz 10: liczba nelem=-1"},
        CountsCase{"TenBearings", "3 10 0 1 0 0\n", {}, "plik a.wdy, wiersz 10: liczba nbear=10 poza zakresem 0..9"},
        CountsCase{"BeamTheoryTwo", "3 0 0 1 0 2\n", {}, "plik a.wdy, wiersz 10: ityp=2"}),
    case_name<CountsCase>);


// The tables of a model come from one list: their byte count is the sum of
// their sizes, and allocate() gives each of them room of its own, of that
// size, in the model's one block of storage.
struct TableCase {
  int nelem, nbear, ndisk, nunb, nseal, ntra;
  std::size_t bytes;  // by hand
};

TEST(ModelTables, ByteCountIsTheSumOfTheTablesEachWithRoomOfItsOwn) {
  // Per record: an element 2 node numbers and 5 reals (2 x 4 + 5 x 8 = 48
  // bytes), a disk 1 + 3 (28), a bearing 4 node numbers and 17 reals (152),
  // a seal 2 + 8 (72), an unbalance 1 + 3 (28), a listed node 4. A model
  // without disks or seals keeps one row of their tables.
  const TableCase cases[] = {
      {3, 2, 0, 1, 2, 4, 3 * 48 + 1 * 28 + 2 * 152 + 2 * 72 + 1 * 28 + 4 * 4},  // 664
      {1, 0, 5, 0, 0, 0, 1 * 48 + 5 * 28 + 0 + 1 * 72 + 0 + 0},                 // 260
      {10, 9, 4, 3, 1, 2, 10 * 48 + 4 * 28 + 9 * 152 + 1 * 72 + 3 * 28 + 2 * 4},  // 2124
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    RotorModel m;
    m.nelem = c.nelem;
    m.nbear = c.nbear;
    m.ndisk = c.ndisk;
    m.nunb = c.nunb;
    m.nseal = c.nseal;
    m.ntra = c.ntra;
    m.derive_sizes();
    EXPECT_EQ(m.table_bytes(), c.bytes);

    m.allocate(false);
    const char* const block = static_cast<const char*>(m.table_memory.data());
    const char* const block_end = block + m.table_memory.size();
    std::vector<std::pair<const char*, const char*>> spans;
    std::size_t stored = 0;
    for_each_table(m, [&](auto& table, int rows, int cols) {
      const std::size_t bytes =
          static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * sizeof(*table.data());
      const char* const begin = reinterpret_cast<const char*>(table.data());
      if (bytes > 0) spans.emplace_back(begin, begin + bytes);
      stored += bytes;
      table.fill(0);
      // Every table holds rows x cols entries, from index 1.
      if constexpr (requires { table.rows(); }) {
        EXPECT_EQ(table.rows(), rows);
        EXPECT_EQ(table.cols(), cols);
      } else {
        EXPECT_EQ(table.size(), rows);
      }
    });
    EXPECT_EQ(stored, c.bytes);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_GE(spans[i].first, block);
      EXPECT_LE(spans[i].second, block_end);
      if (i > 0) {
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "tables overlap";
      }
    }
    // The memory check counts the same tables and, per node, the solution's
    // three complex vectors and one real vector over four degrees of freedom
    // and the ellipse's three reals.
    EXPECT_EQ(model_memory(m), static_cast<double>(c.bytes) + 248.0 * m.nnode);
  }
}

}  // namespace
}  // namespace kormal::testing
