#pragma once
// A fingerprint of the input files of a case, so that results made from other
// inputs than dan/ holds now are recognised: FNV-1a (64 bits) over the name
// and the lines of every file, a missing file counted as such.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kormal::tools {

// The files a study of the case reads: the five of every run and the three
// tables of coefficients against speed.
std::vector<std::string> case_input_paths(const std::string& job_name);

// Sixteen hexadecimal digits.
std::string fingerprint_of_files(const std::vector<std::string>& paths);

// FNV-1a of `bytes` continued from `hash`.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

}  // namespace kormal::tools
