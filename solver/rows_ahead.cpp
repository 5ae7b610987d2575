#include "solver/rows_ahead.h"

#include <algorithm>
#include <cstddef>
#include <system_error>

namespace kormal {

namespace {
// About 256 KiB a block, four blocks: the blocks stay in the second-level
// cache between the thread that forms them and the one that takes them.
constexpr std::size_t kBlockValues = 16384;
constexpr int kSlots = 4;
}  // namespace

RowsAhead::RowsAhead(BandRowSource& source, int n, int mband)
    : source_(source), n_(n), mband_(mband),
      block_rows_(static_cast<int>(std::max<std::size_t>(1, kBlockValues / static_cast<std::size_t>(mband)))),
      slots_(kSlots) {
  rows_.resize(static_cast<std::size_t>(slots_) * static_cast<std::size_t>(block_rows_) *
               static_cast<std::size_t>(mband_));
  try {
    thread_ = std::thread([this] { form_blocks(); });
  } catch (const std::system_error&) {
    // No thread: band_row forms each row itself.
  }
}

RowsAhead::~RowsAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RowsAhead::form_blocks() {
  const int blocks = (n_ + block_rows_ - 1) / block_rows_;
  for (int b = 0; b < blocks; ++b) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this, b] { return stop_ || b - released_ < slots_; });
      if (stop_) return;
    }
    cplx* block = rows_.data() + static_cast<std::size_t>(b % slots_) * static_cast<std::size_t>(block_rows_) *
                                     static_cast<std::size_t>(mband_);
    const int first = b * block_rows_ + 1;
    const int last = std::min(first + block_rows_ - 1, n_);
    for (int r = first; r <= last; ++r) {
      try {
        source_.band_row(r, block + static_cast<std::size_t>(r - first) * static_cast<std::size_t>(mband_));
      } catch (...) {
        // The rows before this one are good; this one fails when asked for.
        const std::lock_guard lock(mutex_);
        formed_rows_ = r - 1;
        failure_ = std::current_exception();
        changed_.notify_all();
        return;
      }
    }
    const std::lock_guard lock(mutex_);
    formed_rows_ = last;
    changed_.notify_all();
  }
}

void RowsAhead::band_row(int r, cplx* row) {
  if (!thread_.joinable()) {
    source_.band_row(r, row);
    return;
  }
  const int b = (r - 1) / block_rows_;
  if (r > ready_end_) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, r] { return formed_rows_ >= r || failure_ != nullptr; });
    if (formed_rows_ < r) std::rethrow_exception(failure_);
    ready_end_ = formed_rows_;
  }
  const int first = b * block_rows_ + 1;
  const cplx* from = rows_.data() +
                     (static_cast<std::size_t>(b % slots_) * static_cast<std::size_t>(block_rows_) +
                      static_cast<std::size_t>(r - first)) *
                         static_cast<std::size_t>(mband_);
  std::copy(from, from + mband_, row);
  if (r == std::min(first + block_rows_ - 1, n_)) {
    {
      const std::lock_guard lock(mutex_);
      released_ = b + 1;
    }
    changed_.notify_all();
  }
}

}  // namespace kormal
