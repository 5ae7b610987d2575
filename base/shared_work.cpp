#include "base/shared_work.h"

#include <system_error>
#include <thread>
#include <vector>

namespace kormal {

void share_work(unsigned threads, const std::function<void()>& work) {
  std::vector<std::thread> helpers;
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer helpers: the calling thread takes the rest.
  }
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace kormal
