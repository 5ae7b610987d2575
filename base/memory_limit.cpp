// The memory a run may ask for: the physical memory of the machine.

#include "base/memory_limit.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/errors.h"

namespace kormal {

namespace {

std::uint64_t lowered_limit = 0;

std::uint64_t physical_memory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return UINT64_MAX;  // unknown: no check
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// Whole megabytes (2^20 bytes), rounded up, as an integer text. The largest
// model the counts allow needs some 10^12 MB, well within 64 bits.
std::string megabytes(double bytes) {
  const double mb = std::ceil(bytes / 1048576.0);
  const std::uint64_t n = mb < 1.0e18 ? static_cast<std::uint64_t>(mb) : UINT64_MAX;
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

}  // namespace

std::uint64_t memory_limit() {
  static const std::uint64_t physical = physical_memory();
  return lowered_limit != 0 && lowered_limit < physical ? lowered_limit : physical;
}

void set_memory_limit(std::uint64_t bytes) { lowered_limit = bytes; }

void require_memory(double bytes, const std::string& where, const std::string& what) {
  // In double: no product of counts and band widths can wrap around.
  const double limit = static_cast<double>(memory_limit());
  if (!(bytes <= limit)) {
    throw InputError(where + "model wymaga " + megabytes(bytes) + " MB pamieci (" + what +
                     "), a ten komputer ma " + megabytes(limit) + " MB");
  }
}

}  // namespace kormal
