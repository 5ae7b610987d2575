#include "base/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kormal {

namespace {

// The state shared by the makers and the taker.
class OrderedItems {
 public:
  OrderedItems(std::size_t count, std::size_t ahead, const std::function<void(std::size_t)>& make)
      : count_(count), ahead_(ahead), make_(make), done_(ahead), failure_(ahead) {}

  // A maker's loop: claims the next item while it lies within `ahead` of the
  // next one to be taken, makes it and marks its slot done.
  void make_items() {
    std::unique_lock lock(mutex_);
    for (;;) {
      room_.wait(lock, [this] { return stop_ || next_ >= count_ || next_ < taken_ + ahead_; });
      if (stop_ || next_ >= count_) return;
      make_next(lock);
    }
  }

  // Waits for item i; returns its failure, if any. Rather than sit idle, the
  // taker makes an unclaimed item meanwhile (item i itself, when no maker has
  // claimed it yet).
  std::exception_ptr wait_for(std::size_t i) {
    std::unique_lock lock(mutex_);
    while (!done_[i % ahead_]) {
      if (!stop_ && next_ < count_ && next_ < taken_ + ahead_) {
        make_next(lock);
      } else {
        ready_.wait(lock);
      }
    }
    return failure_[i % ahead_];
  }

  // Item i is taken: its slot is free for item i + ahead.
  void taken(std::size_t i) {
    const std::lock_guard lock(mutex_);
    done_[i % ahead_] = false;
    failure_[i % ahead_] = nullptr;
    taken_ = i + 1;
    room_.notify_all();
  }

  void stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    room_.notify_all();
  }

 private:
  // Claims the next item and makes it with the lock released; its slot is
  // marked done, with the failure if any, under the lock again.
  void make_next(std::unique_lock<std::mutex>& lock) {
    const std::size_t i = next_++;
    lock.unlock();
    std::exception_ptr failure;
    try {
      make_(i);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    done_[i % ahead_] = true;
    failure_[i % ahead_] = failure;
    ready_.notify_all();
  }

  const std::size_t count_;
  const std::size_t ahead_;
  const std::function<void(std::size_t)>& make_;
  std::mutex mutex_;
  std::condition_variable room_;   // an item may be claimed
  std::condition_variable ready_;  // an item is made
  std::size_t next_ = 0;           // the next item to claim
  std::size_t taken_ = 0;          // items taken so far
  bool stop_ = false;
  std::vector<bool> done_;
  std::vector<std::exception_ptr> failure_;
};

// Joins the makers on every way out.
class Makers {
 public:
  explicit Makers(OrderedItems& items) : items_(items) {}
  Makers(const Makers&) = delete;
  Makers& operator=(const Makers&) = delete;
  ~Makers() {
    items_.stop();
    for (std::thread& t : threads_) t.join();
  }
  // Starts up to n makers; a thread the system refuses leaves fewer.
  void start(unsigned n) {
    for (unsigned t = 0; t < n; ++t) {
      try {
        threads_.emplace_back([this] { items_.make_items(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  bool empty() const { return threads_.empty(); }

 private:
  OrderedItems& items_;
  std::vector<std::thread> threads_;
};

}  // namespace

void make_in_order(std::size_t count, unsigned threads, std::size_t ahead,
                   const std::function<void(std::size_t)>& make, const std::function<void(std::size_t)>& take) {
  ahead = std::max<std::size_t>(ahead, 1);
  if (threads == 0 || count <= 1 || ahead == 1) {
    for (std::size_t i = 0; i < count; ++i) {
      make(i);
      take(i);
    }
    return;
  }
  OrderedItems items(count, ahead, make);
  Makers makers(items);
  makers.start(threads);
  if (makers.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      make(i);
      take(i);
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (const std::exception_ptr failure = items.wait_for(i)) std::rethrow_exception(failure);
    take(i);
    items.taken(i);
  }
}

unsigned core_count() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace kormal
