#include "base/shared_work.h"

#include <atomic>
#include <memory>
#include <system_error>

namespace kormal {

std::vector<std::thread> start_together(unsigned threads, const std::function<void()>& work) {
  const auto go = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::thread> started;
  const auto release = [&go] {
    go->store(true);
    go->notify_all();
  };
  try {
    started.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
      started.emplace_back([go, work] {
        go->wait(false);
        work();
      });
    }
  } catch (const std::system_error&) {
    // Fewer threads.
  } catch (...) {
    release();
    for (std::thread& t : started) t.join();
    throw;
  }
  release();
  return started;
}

void share_work(unsigned threads, const std::function<void()>& work) {
  std::vector<std::thread> helpers = start_together(threads > 1 ? threads - 1 : 0, work);
  work();
  for (std::thread& t : helpers) t.join();
}

WorkBeside::WorkBeside(bool beside, const std::function<void()>& work) {
  if (beside) {
    try {
      thread_ = std::thread(work);
      return;
    } catch (const std::system_error&) {
      // Done here instead.
    }
  }
  work();
}

void WorkBeside::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace kormal
