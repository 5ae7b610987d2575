// Fuzz target: free-format reading of numbers and text lines (the input is
// described in free_format_input.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/free_format_input.h"
#include "tests/fuzz/scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kormal::fuzzing::ScratchFile::create("/tmp/kormalw-fuzz-ff-XXXXXX", "input.txt");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kormal::fuzzing::ScratchFile::write(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)kormal::fuzzing::read_records(kormal::fuzzing::ScratchFile::path(), text, data[0]);
  return 0;
}
