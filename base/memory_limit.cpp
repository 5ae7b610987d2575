// The memory a run may ask for.

#include "base/memory_limit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "base/memory_sources.h"

namespace kormal {

namespace {

std::uint64_t lowered_limit = 0;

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

namespace {

MemoryBound current_bound() {
  MemoryBound bound = smallest_bound(read_memory_sources());
  if (lowered_limit != 0 && lowered_limit < bound.bytes) bound = MemoryBound{lowered_limit, "limit programu"};
  return bound;
}

}  // namespace

std::uint64_t memory_limit() { return current_bound().bytes; }

void set_memory_limit(std::uint64_t bytes) { lowered_limit = bytes; }

void require_memory(double bytes, const std::string& where, const std::string& what) {
  // In double: no product of counts and band widths can wrap around.
  const MemoryBound bound = current_bound();
  const double limit = static_cast<double>(bound.bytes);
  if (!(bytes <= limit)) {
    throw InputError(where + "model wymaga " + megabytes(bytes) + " MB pamieci (" + what +
                     "), a dostepne jest " + megabytes(limit) + " MB (" + bound.source + ")");
  }
}

}  // namespace kormal
