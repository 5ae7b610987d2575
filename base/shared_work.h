#pragma once
// One piece of work shared by the calling thread and a few more: each runs
// the same function, which takes the next part left (from an atomic counter
// of its own) until none is, so the result does not depend on how many
// threads there are or which takes what.

#include <functional>

namespace kormal {

// Runs work() on the calling thread and on up to threads - 1 more, and
// returns when all have returned. Threads the system refuses are done
// without: the calling thread takes what they would have.
void share_work(unsigned threads, const std::function<void()>& work);

}  // namespace kormal
