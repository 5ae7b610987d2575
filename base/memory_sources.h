#pragma once
// The memory this process can still obtain, from every source that bounds it:
// the physical memory, the memory the kernel reports as available without
// swapping (MemAvailable), the limits on the address space and on the data
// segment (ulimit -v, ulimit -d; what the process already uses is taken off)
// and the memory limit of its control group (a container, a systemd slice).
// Each source is optional: one that cannot be read does not bound anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kormal {

struct MemorySources {
  std::optional<std::uint64_t> physical;
  std::optional<std::uint64_t> available;      // MemAvailable
  std::optional<std::uint64_t> address_space;  // RLIMIT_AS left
  std::optional<std::uint64_t> data_segment;   // RLIMIT_DATA left
  std::optional<std::uint64_t> control_group;  // memory.max (or limit_in_bytes) left
};

// The smallest of the sources and the name the user knows it by ("pamiec
// dostepna", "limit RLIMIT_AS (ulimit -v)", ...). No source: UINT64_MAX.
struct MemoryBound {
  std::uint64_t bytes = UINT64_MAX;
  std::string source;
};
MemoryBound smallest_bound(const MemorySources& sources);

// The sources of this process, read now.
MemorySources read_memory_sources();

// Parsers of the kernel's texts, in bytes. A "Key:   123 kB" line of
// /proc/meminfo or /proc/self/status.
std::optional<std::uint64_t> kilobyte_field(std::string_view text, std::string_view key);
// The content of a cgroup memory.max file: a number or "max" (no limit).
std::optional<std::uint64_t> cgroup_limit(std::string_view text);
// The path of this process's group in /proc/self/cgroup: of the unified
// hierarchy for controller "" ("0::/a/b" gives "/a/b"), else of the named
// controller ("4:memory:/a" gives "/a" for "memory").
std::optional<std::string> cgroup_path(std::string_view text, std::string_view controller);

}  // namespace kormal
