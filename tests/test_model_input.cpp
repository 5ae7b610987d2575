// Reading a case: record order, records over several lines, empty blocks.

#include <gtest/gtest.h>

#include "tests/support/case_runner.h"
#include "base/errors.h"
#include "model/model_input.h"

namespace kormal::testing {
namespace {

std::string headers(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "header " + std::to_string(i) + " 1 2 3\n";  // numbers in a header are skipped
  return text;
}

class ModelInput : public ::testing::Test {
 protected:
  ScratchCase dir_{"modelinput"};
  InputFile file(const std::string& name, const std::string& text) {
    dir_.write_input(name, text);
    return InputFile((dir_.root() / "dan" / name).string());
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
                    file("a.gaf", headers(9)), InputFile((dir_.root() / "dan/absent").string()),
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

}  // namespace
}  // namespace kormal::testing
