// File names of a case.

#include "model/case_files.h"

#include <string>

#include "textio/text_editing.h"

namespace kormal {

namespace {

// The number edited into a 3-character text with (Iw), trailing blanks dropped:
// what is left is the part of a file name that carries the number.
std::string number_in_name(int number, int w) {
  std::string text = edit_i(number, w);
  const auto last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

}  // namespace

std::string input_path(const std::string& job_name, const char* extension) {
  return "dan/" + job_name + extension;
}

std::string result_path(const std::string& job_name, const char* extension) {
  return "wyn/" + job_name + extension;
}

std::string bearing_orbit_path(const std::string& job_name, int bearing) {
  // (I1): one digit; a bearing number of 10 or more gives "*".
  return "wyn/" + job_name + ".cp" + number_in_name(bearing, 1);
}

std::string node_orbit_path(const std::string& job_name, int node) {
  // (I1) below 10, (I2) for 10..99, (I3) from 100 on (1000 and more gives "***").
  const int w = node < 10 ? 1 : (node < 100 ? 2 : 3);
  return "wyn/" + job_name + "." + number_in_name(node, w);
}

std::string job_name_shown(const std::string& job_name) {
  const auto last = job_name.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : job_name.substr(0, last + 1);
}

}  // namespace kormal
