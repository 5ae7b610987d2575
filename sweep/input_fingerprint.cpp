#include "sweep/input_fingerprint.h"

#include <cstdio>

#include "model/case_files.h"
#include "textio/input_file.h"

namespace kormal::sweep {

std::vector<std::string> case_input_paths(const std::string& job_name) {
  std::vector<std::string> paths{kJobFile};
  for (const char* extension : {".wdy", ".gab", ".gaf", ".gau", ".dst", ".gabv", ".gafv", ".gauv"}) {
    paths.push_back(input_path(job_name, extension));
  }
  return paths;
}

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash) {
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string fingerprint_of_files(const std::vector<std::string>& paths, std::string_view options) {
  std::uint64_t hash = fnv1a("");
  for (const std::string& path : paths) {
    hash = fnv1a(path, hash);
    InputFile file(path);  // never waits on a pipe, reads only a regular file
    if (!file.exists()) {
      hash = fnv1a(std::string_view("\0missing", 8), hash);
      continue;
    }
    std::string_view line;
    while (file.next_line(line)) {
      hash = fnv1a(line, hash);
      hash = fnv1a("\n", hash);
    }
  }
  if (!options.empty()) hash = fnv1a(options, fnv1a(std::string_view("\0options", 8), hash));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string study_fingerprint(const std::string& job_name, ElementModel element_model) {
  return fingerprint_of_files(case_input_paths(job_name),
                              element_model == ElementModel::kLegacy ? std::string_view() : "--model textbook");
}

}  // namespace kormal::sweep
