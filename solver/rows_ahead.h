#pragma once
// The rows of a band matrix formed on threads of their own, a few blocks
// ahead of the rows asked for, so that forming a row (assembling its window,
// reducing it, forming the dynamic stiffness) overlaps the elimination of
// the rows before it. With several sources (each able to form any row, with
// storage of its own), the blocks are shared out in turn among one thread a
// source. The rows are those of the sources, bit for bit.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/large_buffer.h"
#include "solver/streamed_band_solve.h"

namespace kormal {

class RowsAhead : public BandRowSource {
 public:
  // The rows 1..n of `source`, band width mband. The thread starts at once;
  // when the system refuses a thread, the rows are formed when asked for.
  RowsAhead(BandRowSource& source, int n, int mband);
  // The same with a thread for each source (at least one), block b formed by
  // sources[b mod sources.size()], in blocks of block_rows rows (0: about a
  // megabyte a block).
  RowsAhead(const std::vector<BandRowSource*>& sources, int n, int mband, int block_rows = 0);
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;
  // Stops the threads, wherever they are, and waits for them.
  ~RowsAhead() override;

  // Rows are asked for once each in increasing order (as by solve_band_rows).
  // A failure of a source in forming a row is thrown here.
  void band_row(int r, cplx* row) override;

 private:
  void form_blocks(int first_block, int step);
  int block_last_row(int b) const;

  std::vector<BandRowSource*> sources_;
  int n_;
  int mband_;
  int block_rows_;  // rows of a block
  int slots_;       // blocks held at once
  LargeBuffer<cplx> rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> slot_block_;  // the block formed in each slot, -1 none
  int released_ = 0;             // blocks whose rows have all been asked for
  bool stop_ = false;
  int failed_row_ = 0;           // the first row a source failed to form (0: none)
  std::exception_ptr failure_;
  // Asking thread only: rows up to ready_end_ are known to be formed; the
  // block they are taken from, its first and last rows and where it lies.
  int ready_end_ = 0;
  int block_ = -1;
  int block_first_ = 0;
  int block_last_ = 0;
  const cplx* block_rows_at_ = nullptr;
  std::vector<std::thread> threads_;
};

}  // namespace kormal
