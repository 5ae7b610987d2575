#pragma once
// An allocator for the large tables of a run (model tables, solution vectors):
// blocks of several megabytes are mapped on their own, aligned to a huge page
// and advised to use huge pages, so that the first pass over a table faults
// once every 2 MiB instead of every 4 KiB. On a machine where a page fault is
// costly that first pass, not the arithmetic, is the price of a large table.
// Smaller blocks come from the ordinary heap.

#include <cstddef>
#include <memory>
#include <new>

namespace kormal {

// Blocks from this size on are mapped as huge pages.
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

// Maps `bytes` (at least kLargeBlock) aligned to a huge page; throws
// std::bad_alloc when the system refuses.
void* map_large_block(std::size_t bytes);
void unmap_large_block(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBlock) return std::allocator<T>().allocate(n);
    return static_cast<T*>(map_large_block(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kLargeBlock) {
      std::allocator<T>().deallocate(p, n);
    } else {
      unmap_large_block(p, bytes);
    }
  }

  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace kormal
