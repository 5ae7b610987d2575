#pragma once
// The one owner of the memory of large tables and working buffers. A block of
// tuning::kHugePageTable bytes and more is mapped on its own, aligned to a huge
// page and advised to use huge pages, so that the first pass over it faults
// once every 2 MiB instead of every 4 KiB; on a machine where a page fault is
// costly that first pass, not the arithmetic, is the price of a large table.
// A mapped block comes from the system zeroed; a smaller block comes from the
// heap and is cleared. Its pages can be prefaulted on several threads
// (base/page_provision.h): at once, while the owner goes on, or ahead of a
// caller filling the block from the front.
//
// The typed front ends: LargeBuffer<T> (a table of values, owned or borrowed
// from a block shared by several tables), PageBuffer<T> (a working buffer that
// only grows) and LargeAllocator<T> (for standard containers), in
// base/large_buffer.h.

#include <cstddef>

#include "base/page_provision.h"

namespace kormal {

class HugePageBlock {
 public:
  enum class Prefault {
    kNone,   // each page comes when it is first written
    kNow,    // the pages are there when the constructor returns
    kAhead,  // helper threads provide them while the owner goes on
  };

  HugePageBlock() = default;
  // `bytes` zeroed bytes. Throws std::bad_alloc when the system refuses them.
  explicit HugePageBlock(std::size_t bytes, Prefault prefault = Prefault::kNone);
  // A copy holds no memory: the tables that live in a block are copied by
  // their owners into storage of their own.
  HugePageBlock(const HugePageBlock&) noexcept {}
  HugePageBlock& operator=(const HugePageBlock& other) noexcept;
  HugePageBlock(HugePageBlock&& other) noexcept;
  HugePageBlock& operator=(HugePageBlock&& other) noexcept;
  ~HugePageBlock() { release(); }

  void* data() const { return data_; }
  std::size_t size() const { return bytes_; }

  // Makes room for at least `bytes`, mapped in whole huge pages; the contents
  // are not kept. A block that is large enough is left as it is, so a solve
  // repeated at many speeds faults its pages once.
  void reserve(std::size_t bytes);
  // Has helper threads provide the pages of the first `bytes`, front to back,
  // while the caller fills the block from the front: the page faults of a
  // first pass overlap the caller's work. Pages provided before cost nothing;
  // the contents are never touched.
  void prefault_ahead(std::size_t bytes);
  // Waits for the pages asked for by prefault_ahead or Prefault::kAhead.
  void wait_for_pages() noexcept { pages_.wait(); }

  // Where a table of `bytes` placed at offset `at` of a block ends, rounded up
  // so that the next table starts on a cache line of its own.
  static std::size_t next_offset(std::size_t at, std::size_t bytes);

  // The memory of a block without its owner, for an allocator: `bytes` from
  // the heap or mapped and prefaulted at once; the heap's are not cleared.
  static void* allocate(std::size_t bytes);
  static void deallocate(void* p, std::size_t bytes) noexcept;

 private:
  void release() noexcept;

  void* data_ = nullptr;
  std::size_t bytes_ = 0;
  bool mapped_ = false;
  std::size_t prefaulted_ = 0;  // bytes from the front asked for by prefault_ahead
  PagesAhead pages_;
};

}  // namespace kormal
