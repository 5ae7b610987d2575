#pragma once
// A large working buffer of trivially copyable values, left uninitialised:
// every entry is written before it is read, so the pages are not cleared by
// the program first (the system hands them out zeroed anyway). Large buffers
// ask the system for huge pages, which cuts the number of page faults of a
// first pass over the buffer by a factor of 512. The buffer only grows, so a
// solve repeated at many speeds faults its pages once.

#include <cstddef>
#include <type_traits>

#include "base/page_provision.h"

namespace kormal {

class PageMemory {
 public:
  PageMemory() = default;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  ~PageMemory();

  // Makes room for at least `bytes`; the contents are not kept. Throws
  // std::bad_alloc when the system refuses the memory.
  void reserve(std::size_t bytes);
  void* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Has the system provide the pages of the first `bytes` on threads of their
  // own, front to back, while the caller goes on filling the buffer from the
  // front: the page faults of a first pass overlap the caller's work. Pages
  // provided before cost nothing. The contents are never touched.
  void page_in_ahead(std::size_t bytes);
  // Waits for the pages asked for by page_in_ahead.
  void wait_for_pages();

 private:
  void release() noexcept;
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t provided_ = 0;  // bytes from the front whose pages are provided
  PagesAhead pages_;
};

template <class T>
class PageBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  void reserve(std::size_t count) { memory_.reserve(count * sizeof(T)); }
  T* data() const { return static_cast<T*>(memory_.data()); }
  void page_in_ahead(std::size_t count) { memory_.page_in_ahead(count * sizeof(T)); }
  void wait_for_pages() { memory_.wait_for_pages(); }

 private:
  PageMemory memory_;
};

}  // namespace kormal
