// The element block read on several threads: the same tables and the same
// messages as the reading in sequence, and the block taken on threads only
// when every record stands whole on a line of its own.

#include <gtest/gtest.h>

#include "app/element_reading.h"
#include "base/parallel.h"
#include "tests/support/long_element_block.h"

namespace kormal::testing {
namespace {

TEST(ElementLinesOnThreads, SameTablesAndMessagesAsTheReadingInSequence) {
  for (const LongElementBlock& v : long_element_blocks()) {
    SCOPED_TRACE(v.name);
    CaseInputFiles in = v.files();
    RotorModel m;
    bool on_threads = false;
    v.read_and_check(in, m, [&on_threads](InputFile& wdy, RotorModel& model) {
      on_threads = read_element_lines_on_threads(wdy, model);
      return on_threads;
    });
    // A block with every record on its own line and no fault is read on
    // threads where there are two or more; any other goes back to the
    // reading in sequence, which gave the tables or the message checked.
    const bool whole = v.one_per_line && *v.message == '\0';
    EXPECT_EQ(on_threads, whole && thread_count() >= 2);
  }
}

}  // namespace
}  // namespace kormal::testing
