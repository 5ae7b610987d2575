#pragma once
// A long element block (50 000 records in reverse order, each on a line of
// its own unless a case changes that) and what reading it must give: read
// whole, also with a record over two lines; a number given twice, a value
// that is no number and a node out of range reported at their lines (element
// record at position p stands on line 14 + p); of two faults far apart, the
// one that comes first in the file. The same cases serve the reading in
// sequence and any faster reader put before it, which must give the same
// tables and the same messages.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "model/model_input.h"

namespace kormal::testing {

struct LongElementBlock {
  static constexpr int kElements = 50000;

  const char* name;
  int at;                 // position of the changed record (0: none)
  std::string line;       // its text
  const char* message;    // empty: read whole
  int also_at;            // a second changed record (0: none)
  std::string also_line;  // and its text
  bool one_per_line;      // every record on a line of its own

  // The five input files of the case, in memory.
  CaseInputFiles files() const {
    std::string header;
    for (int i = 1; i <= 9; ++i) header += "header " + std::to_string(i) + " 1 2 3\n";  // numbers in a header are skipped
    std::string text = header + std::to_string(kElements) +
                       " 0 0 0 0 0\nmasses\nmaterial\n2.0e11 7800 7800 0.3 0 0 1000\nelements\n";
    for (int p = 1; p <= kElements; ++p) {
      const int k = kElements + 1 - p;
      text += p == at        ? line
              : p == also_at ? also_line
                             : std::to_string(k) + " " + std::to_string(k) + " " + std::to_string(k + 1) + " " +
                                   std::to_string(k) + ".5 0.05 0 0.05 0";
      text += "\n";
    }
    text += "disks\nbearings\nunbalances\nseals\n";
    return CaseInputFiles{InputFile::from_text("a.wdy", text), InputFile::from_text("a.gab", header),
                          InputFile::from_text("a.gaf", header), InputFile("dan/absent"),
                          InputFile::from_text("a.dst", header + "0\nnodes\n")};
  }

  // Reads the case with `elements` before the reading in sequence and checks
  // the tables or the message.
  void read_and_check(CaseInputFiles& in, RotorModel& m, const ElementBlockReader& elements) const {
    read_node_count(in.dst, m);
    read_counts(in.wdy, m);
    m.allocate();
    if (*message != '\0') {
      try {
        read_rest_of_input(in, m, elements);
        ADD_FAILURE() << "accepted";
      } catch (const InputError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(message));
      }
      return;
    }
    read_rest_of_input(in, m, elements);
    for (const int k : {1, 20001, 33333, kElements}) {
      EXPECT_EQ(m.nw(k, 1), k);
      EXPECT_EQ(m.nw(k, 2), k + 1);
      EXPECT_EQ(m.l(k), k + 0.5);
      EXPECT_EQ(m.dzb(k), 0.05);
    }
  }
};

inline std::vector<LongElementBlock> long_element_blocks() {
  return {
      {"plain", 0, "", "", 0, "", true},
      {"over two lines", 30000, "20001 20001\n 20002 20001.5 0.05 0 0.05 0", "", 0, "", false},
      {"number twice", 40000, "10002 10001 10002 1 0.05 0 0.05 0",
       "plik a.wdy, wiersz 40014: rekord k=10002 podany dwukrotnie", 0, "", true},
      {"not a number", 45000, "5001 5001 5002 x 0.05 0 0.05 0", "plik a.wdy, wiersz 45014:", 0, "", true},
      {"node out of range", 2, "49999 49999 60000 1 0.05 0 0.05 0",
       "plik a.wdy, wiersz 16: numer wezla nw(49999)=60000", 0, "", true},
      {"two faults", 49990, "11 11 12 x 0.05 0 0.05 0", "plik a.wdy, wiersz 37: numer wezla nw(49978)=0", 23,
       "49978 0 49979 1 0.05 0 0.05 0", true},
  };
}

}  // namespace kormal::testing
