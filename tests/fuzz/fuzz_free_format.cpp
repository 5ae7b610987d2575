// Fuzz target: free-format reading of numbers and text lines (the input is
// described in free_format_input.h).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz/free_format_input.h"

namespace {

std::string scratch_dir;
std::string scratch_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/tmp/kormalw-fuzz-ff-XXXXXX";
  if (::mkdtemp(dir) == nullptr) std::abort();
  scratch_path = std::string(dir) + "/input.txt";
  scratch_dir = dir;
  std::atexit([] {
    std::remove(scratch_path.c_str());
    ::rmdir(scratch_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::FILE* f = std::fopen(scratch_path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) std::abort();
  std::fclose(f);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)kormal::fuzzing::read_records(scratch_path, text, data[0]);
  return 0;
}
