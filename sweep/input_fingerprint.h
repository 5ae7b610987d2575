#pragma once
// A fingerprint of the input files of a case, so that results made from other
// inputs than dan/ holds now are recognised: FNV-1a (64 bits) over the name
// and the lines of every file, a missing file counted as such.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elements/element_model.h"

namespace kormal::sweep {

// The files a study of the case reads: the five of every run and the three
// tables of coefficients against speed.
std::vector<std::string> case_input_paths(const std::string& job_name);

// Sixteen hexadecimal digits; `options`, when not empty, continues the hash
// after the files.
std::string fingerprint_of_files(const std::vector<std::string>& paths, std::string_view options = {});

// The fingerprint a study's results are made from: the input files of the
// case and, for the textbook one, the element model (a legacy fingerprint is
// that of the files alone).
std::string study_fingerprint(const std::string& job_name, ElementModel element_model);

// FNV-1a of `bytes` continued from `hash`.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

}  // namespace kormal::sweep
