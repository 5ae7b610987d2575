// Rows of a band matrix formed on threads of their own ahead of the rows
// asked for: the same rows, a failure of a source where it happened, and
// an elimination that stops early leaves no thread behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "solver/rows_ahead.h"

namespace kormal {
namespace {

// Row r holds (r, j) in band column j; row `fail_at` throws.
class NumberedRows : public BandRowSource {
 public:
  NumberedRows(int mband, int fail_at) : mband_(mband), fail_at_(fail_at) {}
  void band_row(int r, cplx* row) override {
    if (r == fail_at_) throw std::runtime_error("row " + std::to_string(r));
    for (int j = 1; j <= mband_; ++j) row[j - 1] = cplx(r, j);
  }

 private:
  int mband_;
  int fail_at_;
};

// Asks for rows 1..n: each must be the source's row.
void expect_rows_in_order(RowsAhead& ahead, int n, int mband) {
  std::vector<cplx> row(static_cast<std::size_t>(mband));
  for (int r = 1; r <= n; ++r) {
    ahead.band_row(r, row.data());
    ASSERT_EQ(row.front(), cplx(r, 1)) << r;
    ASSERT_EQ(row.back(), cplx(r, mband)) << r;
  }
}

// Asks for the rows up to `fail_at` of a 23-column band: every row before it
// comes out, and the source's failure at it.
void expect_failure_at(RowsAhead& ahead, int fail_at) {
  std::vector<cplx> row(23);
  for (int r = 1; r < fail_at; ++r) {
    ahead.band_row(r, row.data());
    ASSERT_EQ(row[5], cplx(r, 6));
  }
  EXPECT_THROW(ahead.band_row(fail_at, row.data()), std::runtime_error);
}

// Asks for the first `asked` rows of a 23-column band only and drops the rest.
void ask_for_first_rows(RowsAhead& ahead, int asked) {
  std::vector<cplx> row(23);
  for (int r = 1; r <= asked; ++r) ahead.band_row(r, row.data());
  if (asked > 0) {
    EXPECT_EQ(row[0], cplx(asked, 1));
  }
}

TEST(RowsAhead, SameRowsInOrder) {
  struct Size {
    int n, mband;
  } sizes[] = {{1, 3}, {5, 3}, {20000, 7}, {3000, 16023}, {70, 40000}};
  for (const Size s : sizes) {
    SCOPED_TRACE(::testing::Message() << "n " << s.n << ", mband " << s.mband);
    NumberedRows source(s.mband, 0);
    RowsAhead ahead(source, s.n, s.mband);
    expect_rows_in_order(ahead, s.n, s.mband);
  }
}

TEST(RowsAhead, FailureOfTheSourceAtItsRow) {
  for (const int fail_at : {1, 2500, 9999}) {
    SCOPED_TRACE(fail_at);
    NumberedRows source(23, fail_at);
    RowsAhead ahead(source, 10000, 23);
    expect_failure_at(ahead, fail_at);
  }
}

// Asked for a few rows only (an elimination stopped at an irregular step),
// or for none: the thread stops when the rows are dropped.
TEST(RowsAhead, StopsWhenDroppedEarly) {
  for (const int asked : {0, 1, 3000}) {
    NumberedRows source(23, 0);
    RowsAhead ahead(source, 1000000, 23);
    ask_for_first_rows(ahead, asked);
  }
}

// Three sources, each forming every third block.
struct ThreeSources {
  ThreeSources(int mband, int fail_at)
      : a(mband, fail_at), b(mband, fail_at), c(mband, fail_at), all{&a, &b, &c} {}
  NumberedRows a, b, c;
  std::vector<BandRowSource*> all;
};

TEST(RowsAhead, SeveralSourcesGiveTheRowsInOrder) {
  struct Size {
    int n, mband, block_rows;
  } sizes[] = {{1, 3, 1}, {5, 3, 1}, {20000, 7, 7}, {20000, 23, 0}, {3001, 5, 1000}};
  for (const Size s : sizes) {
    SCOPED_TRACE(::testing::Message() << "n " << s.n << ", mband " << s.mband << ", blocks of " << s.block_rows);
    ThreeSources sources(s.mband, 0);
    RowsAhead ahead(sources.all, s.n, s.mband, s.block_rows);
    expect_rows_in_order(ahead, s.n, s.mband);
  }
}

// Blocks of 10 rows: the failing row lies in the first, second or third
// source's block, at a block's start, inside it or at its end; every row
// before it comes out, whichever source formed it, and the failure at it.
TEST(RowsAhead, SeveralSourcesFailAtTheFirstFailingRow) {
  for (const int fail_at : {1, 11, 25, 30, 31, 999}) {
    SCOPED_TRACE(fail_at);
    ThreeSources sources(23, fail_at);
    RowsAhead ahead(sources.all, 1000, 23, 10);
    expect_failure_at(ahead, fail_at);
  }
}

// Rows taken in place: each is the source's row, and it stays as the asking
// thread leaves it (here: negated) while the next m rows are asked for, with
// blocks as short as m + 1 rows, so that the rows held reach into the next
// block at every block's end, and formed by one source or by three.
TEST(RowsAhead, RowsInPlaceStayWhileTheNextMRowsAreAskedFor) {
  struct Size {
    int n, mband, block_rows;
  } sizes[] = {{5000, 23, 12}, {5000, 23, 13}, {4000, 3, 2}, {20000, 23, 0}, {30, 23, 0}};
  for (const Size s : sizes) {
    for (const int formers : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << "n " << s.n << ", mband " << s.mband << ", blocks of " << s.block_rows
                                        << ", " << formers << " formers");
      const int m = (s.mband - 1) / 2;
      ThreeSources sources(s.mband, 0);
      sources.all.resize(static_cast<std::size_t>(formers));
      RowsAhead ahead(sources.all, s.n, s.mband, s.block_rows);
      std::vector<cplx*> held(static_cast<std::size_t>(m) + 1, nullptr);
      for (int r = 1; r <= s.n; ++r) {
        cplx* row = ahead.formed_row(r);
        ASSERT_NE(row, nullptr);
        for (int j = 1; j <= s.mband; ++j) {
          ASSERT_EQ(row[j - 1], cplx(r, j)) << "row " << r << " column " << j;
          row[j - 1] = -row[j - 1];
        }
        held[static_cast<std::size_t>(r % (m + 1))] = row;
        for (int q = std::max(1, r - m); q <= r; ++q) {
          const cplx* kept = held[static_cast<std::size_t>(q % (m + 1))];
          ASSERT_EQ(kept[0], cplx(-q, -1)) << "row " << q << " asked for at row " << r;
          ASSERT_EQ(kept[s.mband - 1], cplx(-q, -s.mband)) << "row " << q << " asked for at row " << r;
        }
      }
    }
  }
}

// Blocks shorter than m + 1 rows cannot hold the rows in place (nor can a
// source without threads): band_row serves.
TEST(RowsAhead, NoRowsInPlaceInBlocksShorterThanTheRowsHeld) {
  ThreeSources sources(23, 0);
  RowsAhead ahead(sources.all, 1000, 23, 11);
  EXPECT_EQ(ahead.formed_row(1), nullptr);
  expect_rows_in_order(ahead, 1000, 23);
}

// Rows in place up to the failing row, formed by three sources in blocks of
// 12: the failure is thrown at its row.
TEST(RowsAhead, RowsInPlaceFailAtTheFirstFailingRow) {
  for (const int fail_at : {1, 12, 13, 30, 37, 999}) {
    SCOPED_TRACE(fail_at);
    ThreeSources sources(23, fail_at);
    RowsAhead ahead(sources.all, 1000, 23, 12);
    for (int r = 1; r < fail_at; ++r) {
      const cplx* row = ahead.formed_row(r);
      ASSERT_NE(row, nullptr);
      ASSERT_EQ(row[5], cplx(r, 6));
    }
    EXPECT_THROW(ahead.formed_row(fail_at), std::runtime_error);
  }
}

TEST(RowsAhead, SeveralSourcesStopWhenDroppedEarly) {
  for (const int asked : {0, 1, 3000}) {
    ThreeSources sources(23, 0);
    RowsAhead ahead(sources.all, 1000000, 23, 100);
    ask_for_first_rows(ahead, asked);
  }
}

}  // namespace
}  // namespace kormal
