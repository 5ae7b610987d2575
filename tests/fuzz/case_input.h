#pragma once
// One whole case in one byte string, as the case fuzz target receives it and
// as the regression suite replays what it found: the job file and the five
// input files, in this order, separated by lines that hold only "@@":
//
//   aanazwa @@ NAME.dst @@ NAME.wdy @@ NAME.gab @@ NAME.gaf @@ NAME.gau
//
// A missing section leaves its file missing. NAME is the job name that the
// program itself will take from line 10 of the job file, so that the input
// files are found under it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kormal::fuzzing {

inline constexpr std::string_view kSeparator = "\n@@\n";
inline constexpr std::array<const char*, 5> kExtensions = {".dst", ".wdy", ".gab", ".gaf", ".gau"};

struct CaseText {
  std::string job_file;
  std::array<std::string, 5> inputs;  // in the order of kExtensions
  std::array<bool, 5> present{};      // false: the file is not written
};

inline CaseText split_case(std::string_view data) {
  CaseText c;
  std::size_t start = 0;
  for (int section = 0; section < 6; ++section) {
    const std::size_t end = data.find(kSeparator, start);
    const std::string_view text =
        data.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (section == 0) {
      c.job_file = std::string(text);
    } else {
      c.inputs[static_cast<std::size_t>(section - 1)] = std::string(text) + "\n";
      c.present[static_cast<std::size_t>(section - 1)] = true;
    }
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
  return c;
}

// The first 8 characters of line 10, padded with blanks; a name that cannot
// be a file name of its own (a slash, a NUL) gives "x", under which the input
// files are written where nothing will look for them.
inline std::string job_name_of(std::string_view job_file) {
  std::size_t start = 0;
  for (int line = 1; line < 10; ++line) {
    const std::size_t end = job_file.find('\n', start);
    if (end == std::string_view::npos) return "x";
    start = end + 1;
  }
  std::string_view line = job_file.substr(start);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string name(line.substr(0, 8));
  name.resize(8, ' ');
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return "x";
  return name;
}

}  // namespace kormal::fuzzing
