#pragma once
// One piece of work shared by the calling thread and a few more: each runs
// the same function, which takes the next part left (from an atomic counter
// of its own) until none is, so the result does not depend on how many
// threads there are or which takes what.

#include <functional>
#include <thread>
#include <vector>

namespace kormal {

// Runs work() on the calling thread and on up to threads - 1 more, and
// returns when all have returned. Threads the system refuses are done
// without: the calling thread takes what they would have.
void share_work(unsigned threads, const std::function<void()>& work);

// Starts up to `threads` threads that run work(), all of them beginning once
// the last is made; fewer when the system refuses some. Making a thread maps
// its stack, which waits while another thread has the system provide pages
// (both change the process's memory map), so helpers that began at once
// would hold up the making of the next.
std::vector<std::thread> start_together(unsigned threads, const std::function<void()>& work);

// Work run on a thread of its own while the caller goes on, or at once on the
// calling thread when asked not to use one or when the system refuses the
// thread; wait(), or the end of the object, returns once it is done. The work
// throws nothing.
class WorkBeside {
 public:
  WorkBeside(bool beside, const std::function<void()>& work);
  WorkBeside(const WorkBeside&) = delete;
  WorkBeside& operator=(const WorkBeside&) = delete;
  ~WorkBeside() { wait(); }

  void wait();

 private:
  std::thread thread_;
};

}  // namespace kormal
