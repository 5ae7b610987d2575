#include "base/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace kormal {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t whole_huge_pages(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* map_large_block(std::size_t bytes) {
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

void unmap_large_block(void* p, std::size_t bytes) noexcept { ::munmap(p, whole_huge_pages(bytes)); }

}  // namespace kormal
