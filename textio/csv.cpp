#include "textio/csv.h"

#include <charconv>
#include <system_error>

namespace kormal {
namespace {

// A negative zero would print as "-0": it says nothing an engineer can use.
double without_negative_zero(double value) { return value == 0.0 ? 0.0 : value; }

template <class... Format>
std::string to_text(double value, Format... format) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, without_negative_zero(value), format...);
  if (result.ec != std::errc()) return "nan";
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string number_shortest(double value) { return to_text(value); }

std::string number_scientific(double value, int digits) {
  return to_text(value, std::chars_format::scientific, digits);
}

std::string number_fixed(double value, int decimals) {
  // Round first so that a tiny negative value does not print as "-0.0000".
  const std::string text = to_text(value, std::chars_format::fixed, decimals);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) return text.substr(1);
  return text;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

std::string integer(long long value) { return std::to_string(value); }

std::string counted(long long count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += fields[i];
  }
  line += '\n';
  return line;
}

std::vector<std::string_view> csv_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace kormal
