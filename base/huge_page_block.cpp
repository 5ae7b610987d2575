#include "base/huge_page_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "base/tuning.h"

namespace kormal {

namespace {

// The system's huge page; a block mapped on its own is a whole number of them.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kCacheLine = 64;

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// Maps `bytes` rounded up to whole huge pages, zeroed and aligned to a huge
// page; throws std::bad_alloc when the system refuses.
void* map_huge_pages(std::size_t bytes) {
  const std::size_t size = whole_huge_pages(bytes);
  // One huge page more than needed, so that an aligned start lies inside; the
  // unaligned head and the rest of the tail go back at once.
  const std::size_t mapped = size + kHugePage;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t head = aligned - start;
  if (head > 0) ::munmap(p, head);
  const std::size_t tail = mapped - head - size;
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
  // Advice only: without huge pages the block works the same.
  (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void unmap_huge_pages(void* p, std::size_t bytes) noexcept { ::munmap(p, whole_huge_pages(bytes)); }

}  // namespace

HugePageBlock::HugePageBlock(std::size_t bytes, Prefault prefault) : bytes_(bytes) {
  if (bytes == 0) return;
  if (bytes < tuning::kHugePageTable) {
    data_ = ::operator new(bytes);
    std::memset(data_, 0, bytes);
    return;
  }
  data_ = map_huge_pages(bytes);
  mapped_ = true;
  if (prefault == Prefault::kNow) {
    provide_pages(data_, bytes);
  } else if (prefault == Prefault::kAhead && bytes >= tuning::kPrefaultedTable) {
    pages_.start(data_, bytes, tuning::kPrefaultStep, page_provision_threads());
  }
}

HugePageBlock& HugePageBlock::operator=(const HugePageBlock& other) noexcept {
  if (this != &other) release();
  return *this;
}

HugePageBlock::HugePageBlock(HugePageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, false)), prefaulted_(std::exchange(other.prefaulted_, 0)),
      pages_(std::move(other.pages_)) {}

HugePageBlock& HugePageBlock::operator=(HugePageBlock&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    prefaulted_ = std::exchange(other.prefaulted_, 0);
    pages_ = std::move(other.pages_);
  }
  return *this;
}

void HugePageBlock::release() noexcept {
  pages_.wait();
  if (data_ != nullptr) {
    if (mapped_) {
      unmap_huge_pages(data_, bytes_);
    } else {
      ::operator delete(data_);
    }
  }
  data_ = nullptr;
  bytes_ = 0;
  mapped_ = false;
  prefaulted_ = 0;
}

void HugePageBlock::reserve(std::size_t bytes) {
  if (bytes == 0) bytes = 1;  // a buffer always has an address
  if (bytes <= bytes_ && mapped_) return;
  release();
  // Whole huge pages, so that the last one can be a huge page too.
  const std::size_t size = whole_huge_pages(bytes);
  data_ = map_huge_pages(size);
  bytes_ = size;
  mapped_ = true;
}

void HugePageBlock::prefault_ahead(std::size_t bytes) {
  pages_.wait();
  bytes = std::min(bytes, bytes_);
  if (!mapped_ || bytes <= prefaulted_) return;
#ifdef MADV_POPULATE_WRITE
  // In steps taken front first, so that the caller, filling from the front,
  // soon finds its pages there.
  pages_.start(static_cast<char*>(data_) + prefaulted_, bytes - prefaulted_, tuning::kPrefaultStep,
               page_provision_threads());
  prefaulted_ = bytes;
#endif
}

std::size_t HugePageBlock::next_offset(std::size_t at, std::size_t bytes) {
  return (at + bytes + kCacheLine - 1) / kCacheLine * kCacheLine;
}

void* HugePageBlock::allocate(std::size_t bytes) {
  if (bytes < tuning::kHugePageTable) return ::operator new(bytes);
  void* p = map_huge_pages(bytes);
  provide_pages(p, bytes);
  return p;
}

void HugePageBlock::deallocate(void* p, std::size_t bytes) noexcept {
  if (bytes < tuning::kHugePageTable) {
    ::operator delete(p);
  } else {
    unmap_huge_pages(p, bytes);
  }
}

}  // namespace kormal
