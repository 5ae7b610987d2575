#pragma once
// The typed front ends of HugePageBlock (base/huge_page_block.h), the one
// owner of the memory of large tables and working buffers: a table of values
// (LargeBuffer), a working buffer that only grows (PageBuffer) and an
// allocator for standard containers (LargeAllocator).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/huge_page_block.h"

namespace kormal {

// The storage of the tables of a run (model tables, solution vectors): values
// that are copied as bytes, in one block whose pages are prefaulted before it
// is written, since the table is about to be written whole. A table whose
// initial value is all zero bits is not written at all before its first use:
// the block comes zeroed.
template <class T>
class LargeBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeBuffer() = default;
  LargeBuffer(std::size_t n, const T& init) : size_(n) {
    if (n == 0) return;
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    block_ = HugePageBlock(bytes(), HugePageBlock::Prefault::kNow);
    data_ = static_cast<T*>(block_.data());
    if (!all_zero_bits(init)) std::uninitialized_fill_n(data_, n, init);
  }
  // n values at p, in memory that another owner holds and releases (a block
  // shared by several tables); p stays valid as long as the buffer is used.
  // A copy of such a buffer owns its memory.
  static LargeBuffer borrowed(T* p, std::size_t n) {
    LargeBuffer buffer;
    buffer.data_ = n > 0 ? p : nullptr;
    buffer.size_ = n;
    return buffer;
  }
  LargeBuffer(const LargeBuffer& other) : LargeBuffer(other.size_, T{}) {
    if (size_ > 0) std::memcpy(data_, other.data_, bytes());
  }
  LargeBuffer(LargeBuffer&& other) noexcept
      : block_(std::move(other.block_)), data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  LargeBuffer& operator=(const LargeBuffer& other) {
    if (this != &other) *this = LargeBuffer(other);
    return *this;
  }
  LargeBuffer& operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
      block_ = std::move(other.block_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  void fill(const T& value) { std::fill_n(data_, size_, value); }

 private:
  std::size_t bytes() const { return size_ * sizeof(T); }
  static bool all_zero_bits(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; });
  }

  HugePageBlock block_;  // empty when the values are borrowed
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

// A working buffer of trivially copyable values, left uninitialised: every
// entry is written before it is read. It only grows, so a solve repeated at
// many speeds faults its pages once; its pages can be prefaulted ahead of a
// caller filling it from the front.
template <class T>
class PageBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  PageBuffer(PageBuffer&&) noexcept = default;
  PageBuffer& operator=(PageBuffer&&) noexcept = default;

  void reserve(std::size_t count) { block_.reserve(count * sizeof(T)); }
  T* data() const { return static_cast<T*>(block_.data()); }
  void page_in_ahead(std::size_t count) { block_.prefault_ahead(count * sizeof(T)); }
  void wait_for_pages() { block_.wait_for_pages(); }

 private:
  HugePageBlock block_;
};

// An allocator for standard containers whose blocks of tuning::kHugePageTable
// bytes and more are mapped in huge pages and prefaulted like those of
// LargeBuffer.
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(HugePageBlock::allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { HugePageBlock::deallocate(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace kormal
