// Sources of the memory bound of this process.

#include "base/memory_sources.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kormal {

namespace {

// A small file of the kernel (procfs, cgroupfs), read whole up to `limit` bytes.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit = 64 * 1024) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char block[4096];
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::optional<std::uint64_t> leading_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::uint64_t value = 0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr == text.data() + i) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> left_of(std::optional<std::uint64_t> limit, std::optional<std::uint64_t> used) {
  if (!limit) return std::nullopt;
  const std::uint64_t u = used.value_or(0);
  return *limit > u ? *limit - u : 0;
}

std::optional<std::uint64_t> soft_limit(int resource) {
  struct rlimit limit {};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace

std::optional<std::uint64_t> kilobyte_field(std::string_view text, std::string_view key) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
      const auto kb = leading_number(line.substr(key.size() + 1));
      if (!kb || *kb > UINT64_MAX / 1024) return std::nullopt;
      return *kb * 1024;
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> cgroup_limit(std::string_view text) {
  if (text.substr(0, 3) == "max") return std::nullopt;
  const auto value = leading_number(text);
  // cgroup v1 writes "no limit" as a number near 2^63.
  if (!value || *value >= (UINT64_MAX >> 2)) return std::nullopt;
  return value;
}

std::optional<std::string> cgroup_path(std::string_view text, std::string_view controller) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
    // hierarchy-ID:controller-list:path
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second != std::string_view::npos) {
      const std::string_view list = line.substr(first + 1, second - first - 1);
      bool match = controller.empty() ? list.empty() : false;
      for (std::size_t from = 0; !controller.empty() && from <= list.size();) {
        const std::size_t comma = list.find(',', from);
        const std::string_view name = list.substr(from, comma == std::string_view::npos ? list.npos : comma - from);
        if (name == controller) match = true;
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
      const std::string_view path = line.substr(second + 1);
      if (match && !path.empty() && path[0] == '/' && path.find("..") == std::string_view::npos) {
        return std::string(path);
      }
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::nullopt;
}

MemoryBound smallest_bound(const MemorySources& s) {
  MemoryBound bound;
  const auto consider = [&bound](const std::optional<std::uint64_t>& bytes, const char* source) {
    if (bytes && *bytes < bound.bytes) bound = MemoryBound{*bytes, source};
  };
  consider(s.physical, "pamiec komputera");
  consider(s.available, "pamiec dostepna (MemAvailable)");
  consider(s.address_space, "limit przestrzeni adresowej (ulimit -v)");
  consider(s.data_segment, "limit segmentu danych (ulimit -d)");
  consider(s.control_group, "limit pamieci grupy cgroup (memory.max)");
  return bound;
}

MemorySources read_memory_sources() {
  MemorySources s;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    s.physical = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  if (const auto meminfo = read_small_file("/proc/meminfo")) s.available = kilobyte_field(*meminfo, "MemAvailable");

  const std::optional<std::string> status = read_small_file("/proc/self/status");
  const std::string_view own = status ? std::string_view(*status) : std::string_view();
  s.address_space = left_of(soft_limit(RLIMIT_AS), kilobyte_field(own, "VmSize"));
  s.data_segment = left_of(soft_limit(RLIMIT_DATA), kilobyte_field(own, "VmData"));

  // The group's own limit and use; in a container the group's directory is
  // often the root of the mounted hierarchy, so that is tried second.
  if (const auto groups = read_small_file("/proc/self/cgroup")) {
    const auto group_left = [](const std::string& dir, const char* limit_file, const char* use_file) {
      std::optional<std::uint64_t> left;
      if (const auto max = read_small_file(dir + "/" + limit_file)) {
        std::optional<std::uint64_t> used;
        if (const auto text = read_small_file(dir + "/" + use_file)) used = leading_number(*text);
        left = left_of(cgroup_limit(*max), used);
      }
      return left;
    };
    const auto v2 = cgroup_path(*groups, "");
    const auto v1 = cgroup_path(*groups, "memory");
    for (const std::string& dir :
         {v2 ? "/sys/fs/cgroup" + *v2 : std::string(), std::string(v2 ? "/sys/fs/cgroup" : "")}) {
      if (!s.control_group && !dir.empty()) s.control_group = group_left(dir, "memory.max", "memory.current");
    }
    for (const std::string& dir : {v1 ? "/sys/fs/cgroup/memory" + *v1 : std::string(),
                                   std::string(v1 ? "/sys/fs/cgroup/memory" : "")}) {
      if (!s.control_group && !dir.empty()) {
        s.control_group = group_left(dir, "memory.limit_in_bytes", "memory.usage_in_bytes");
      }
    }
  }
  return s;
}

}  // namespace kormal
