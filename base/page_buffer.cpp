#include "base/page_buffer.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace kormal {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageMemory::~PageMemory() { release(); }

void PageMemory::release() noexcept {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

void PageMemory::reserve(std::size_t bytes) {
  if (bytes == 0) bytes = 1;  // a buffer always has an address
  if (bytes <= size_) return;
  release();
  // Whole huge pages, so that the last one can be a huge page too.
  const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the buffer works the same.
  (void)::madvise(p, size, MADV_HUGEPAGE);
#endif
  data_ = p;
  size_ = size;
}

}  // namespace kormal
