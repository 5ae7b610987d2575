#pragma once
// Work items made on several threads and taken up in their order on the
// calling thread: the items of a long output are formatted on every core while
// the caller writes the finished ones, so that the output is the same bytes
// as from one thread and its writing overlaps the formatting.

#include <cstddef>
#include <functional>

namespace kormal {

// Calls make(i) for i = 0 .. count-1 on `threads` threads of their own and
// take(i) on the calling thread in the order of i, each as soon as make(i) is
// done; while the next item is not made yet, the calling thread makes an
// item no thread has claimed rather than wait. At most `ahead` items are made
// beyond the last one taken, so the caller may keep the items in `ahead`
// slots, item i in slot i % ahead. With no thread of their own (or one item,
// or one slot) make and take alternate on the calling thread; one thread of
// its own already overlaps the making with the taking.
//
// An exception from make(i) is thrown from the call when item i is due; one
// from take(i) is thrown at once. Either way every thread has stopped before
// the call returns, and no item after the failed one is taken.
void make_in_order(std::size_t count, unsigned threads, std::size_t ahead,
                   const std::function<void(std::size_t)>& make, const std::function<void(std::size_t)>& take);

// The threads of a pass spread over every core: std::thread's count of them,
// at least 1.
unsigned core_count();

}  // namespace kormal
