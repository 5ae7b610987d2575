#pragma once
// The rows of a band matrix formed on a thread of their own, a few blocks
// ahead of the rows asked for, so that forming a row (assembling its window,
// reducing it, forming the dynamic stiffness) overlaps the elimination of
// the rows before it. The rows are those of the source, bit for bit.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "solver/streamed_band_solve.h"

namespace kormal {

class RowsAhead : public BandRowSource {
 public:
  // The rows 1..n of `source`, band width mband. The thread starts at once;
  // when the system refuses a thread, the rows are formed when asked for.
  RowsAhead(BandRowSource& source, int n, int mband);
  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;
  // Stops the thread, wherever it is, and waits for it.
  ~RowsAhead() override;

  // Rows are asked for once each in increasing order (as by solve_band_rows).
  // A failure of the source in forming a row is thrown here.
  void band_row(int r, cplx* row) override;

 private:
  void form_blocks();

  BandRowSource& source_;
  int n_;
  int mband_;
  int block_rows_;  // rows of a block
  int slots_;       // blocks held at once
  std::vector<cplx> rows_;

  std::mutex mutex_;
  std::condition_variable changed_;
  int formed_rows_ = 0;  // rows formed
  int released_ = 0;     // blocks whose rows have all been asked for
  bool stop_ = false;
  std::exception_ptr failure_;
  int ready_end_ = 0;  // rows up to this one are known to be formed (asking thread only)
  std::thread thread_;
};

}  // namespace kormal
