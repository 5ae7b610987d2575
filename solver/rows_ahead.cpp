#include "solver/rows_ahead.h"

#include <algorithm>
#include <cstddef>
#include <system_error>

namespace kormal {

namespace {
// About 256 KiB a block for one thread, 1 MiB for several: a thread's
// blocks are long runs of rows, so the windows a block shares with the
// blocks of other threads (and assembles twice) are few.
constexpr std::size_t kBlockValues = 16384;
constexpr std::size_t kSharedBlockValues = 65536;
}  // namespace

RowsAhead::RowsAhead(BandRowSource& source, int n, int mband)
    : RowsAhead(std::vector<BandRowSource*>{&source}, n, mband) {}

RowsAhead::RowsAhead(const std::vector<BandRowSource*>& sources, int n, int mband, int block_rows)
    : sources_(sources), n_(n), mband_(mband) {
  const std::size_t values = sources_.size() > 1 ? kSharedBlockValues : kBlockValues;
  block_rows_ = block_rows > 0 ? block_rows
                               : static_cast<int>(std::max<std::size_t>(1, values / static_cast<std::size_t>(mband)));
  slots_ = static_cast<int>(sources_.size()) + 3;
  rows_ = LargeBuffer<cplx>(static_cast<std::size_t>(slots_) * static_cast<std::size_t>(block_rows_) *
                               static_cast<std::size_t>(mband_),
                           cplx{});
  slot_block_.assign(static_cast<std::size_t>(slots_), -1);
  const int step = static_cast<int>(sources_.size());
  try {
    for (int t = 0; t < step; ++t) threads_.emplace_back([this, t, step] { form_blocks(t, step); });
  } catch (const std::system_error&) {
    // Fewer threads than sources: their blocks would never come, so the
    // threads started stop and band_row forms each row itself.
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
  }
}

RowsAhead::~RowsAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

int RowsAhead::block_last_row(int b) const { return std::min((b + 1) * block_rows_, n_); }

void RowsAhead::form_blocks(int first_block, int step) {
  BandRowSource& source = *sources_[static_cast<std::size_t>(first_block)];
  const int blocks = (n_ + block_rows_ - 1) / block_rows_;
  for (int b = first_block; b < blocks; b += step) {
    const int first = b * block_rows_ + 1;
    {
      // After a failure, the blocks before it are still formed: the rows
      // ahead of the failed one are handed out first.
      std::unique_lock lock(mutex_);
      const auto beyond_failure = [this, first] { return failed_row_ > 0 && first > failed_row_; };
      changed_.wait(lock, [&] { return stop_ || beyond_failure() || b - released_ < slots_; });
      if (stop_ || beyond_failure()) return;
    }
    cplx* block = rows_.data() + static_cast<std::size_t>(b % slots_) * static_cast<std::size_t>(block_rows_) *
                                     static_cast<std::size_t>(mband_);
    const int last = block_last_row(b);
    for (int r = first; r <= last; ++r) {
      try {
        source.band_row(r, block + static_cast<std::size_t>(r - first) * static_cast<std::size_t>(mband_));
      } catch (...) {
        // The rows before this one are good; this one fails when asked for.
        const std::lock_guard lock(mutex_);
        if (failed_row_ == 0 || r < failed_row_) {
          failed_row_ = r;
          failure_ = std::current_exception();
        }
        changed_.notify_all();
        return;
      }
    }
    const std::lock_guard lock(mutex_);
    slot_block_[static_cast<std::size_t>(b % slots_)] = b;
    changed_.notify_all();
  }
}

void RowsAhead::band_row(int r, cplx* row) {
  if (threads_.empty()) {
    sources_.front()->band_row(r, row);
    return;
  }
  if (r > ready_end_) {
    // A row beyond those known to be formed: its block, found and waited for.
    const int b = (r - 1) / block_rows_;
    std::unique_lock lock(mutex_);
    // A failure stops every thread; the rows of the failing thread's block
    // before the failed one are formed, and so may be those of other blocks,
    // but only rows before the failed one are handed out.
    const std::size_t s = static_cast<std::size_t>(b % slots_);
    changed_.wait(lock, [&] { return slot_block_[s] == b || (failed_row_ > 0 && failed_row_ <= block_last_row(b)); });
    if (slot_block_[s] == b && (failed_row_ == 0 || r < failed_row_)) {
      ready_end_ = block_last_row(b);
    } else if (failed_row_ > 0 && r >= failed_row_) {
      std::rethrow_exception(failure_);
    } else {
      // The block of the failed row, before it: formed by the failing thread.
      ready_end_ = failed_row_ - 1;
    }
    block_ = b;
    block_first_ = b * block_rows_ + 1;
    block_last_ = block_last_row(b);
    block_rows_at_ = rows_.data() + s * static_cast<std::size_t>(block_rows_) * static_cast<std::size_t>(mband_);
  }
  const cplx* from = block_rows_at_ + static_cast<std::size_t>(r - block_first_) * static_cast<std::size_t>(mband_);
  std::copy(from, from + mband_, row);
  if (r == block_last_) {
    {
      const std::lock_guard lock(mutex_);
      released_ = block_ + 1;
    }
    changed_.notify_all();
  }
}

}  // namespace kormal
