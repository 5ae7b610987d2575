#pragma once
// A bearing coefficient table (.gabv) that gives, at every listed speed, the
// coefficients of the example rotor's own bearing file: a table that changes
// nothing, for checks that a constant table gives the same files as none.

#include <string>
#include <vector>

namespace kormal::testing {

inline std::string example_bearing_table(const std::vector<std::string>& speeds) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "header\n";
  text += std::to_string(speeds.size()) + "\n";
  for (const std::string& n : speeds) {
    text += n + " -2.0e8 -5.0e7 4.0e7 -3.0e8 -2.5e5 -2.0e4 -2.0e4 -3.0e5\n";
    text += "     -2.4e8 -6.0e7 5.0e7 -3.5e8 -2.8e5 -2.2e4 -2.2e4 -3.3e5\n";
  }
  return text;
}

}  // namespace kormal::testing
