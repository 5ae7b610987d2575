#pragma once
// A generated case written into a directory and read back through its files
// from inside that directory, as a run of the program reads its case.

#include <filesystem>

#include "bench/case_generator.h"

namespace kormal::bench {

// Writes the case of `shape` into `dir`, calls read() there and returns to
// the directory of the caller.
template <class Read>
auto write_and_read_case(const std::filesystem::path& dir, const CaseShape& shape, Read read) {
  write_case(dir.string(), shape);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto result = read();
  std::filesystem::current_path(here);
  return result;
}

}  // namespace kormal::bench
