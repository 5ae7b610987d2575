/*
 * Turns the command-line speed text into speeds. parse_speed_list takes the range form whenever
 * the text holds a colon and the comma list form otherwise, then sorts the speeds and removes
 * exact repeats. Every single value goes through parse_speed, so any malformed, infinite or
 * negative part throws BadArgument.
 */
#include "sweep/speed_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace kormal::sweep {

double parse_speed(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // from_chars accepts "inf" and "nan", so isfinite refuses them here after the whole text has
  // been parsed.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
    throw BadArgument("'" + std::string(text) + "' is not a speed in rpm");
  }
  if (value < 0.0) throw BadArgument("speed " + std::string(text) + " rpm is negative");
  return value;
}

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running i up to size() pushes the last part as well; "1,,2" or a trailing comma gives an empty
  // part, which parse_speed refuses.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::vector<double> range(double from, double to, double step) {
  if (!(step > 0.0)) throw BadArgument("the step of a speed range must be positive");
  if (to < from) throw BadArgument("a speed range must end at or above its start");
  // Each speed is FROM + i STEP, not a running sum, so that 1000 steps of 0.1
  // do not drift; TO counts as reached within a millionth of a step.
  const double count = std::floor((to - from) / step + 1e-6);
  // The range holds count + 1 speeds, FROM included.
  if (count + 1.0 > static_cast<double>(kMaxSpeeds)) throw BadArgument("too many speeds in the range");
  std::vector<double> speeds;
  const int n = static_cast<int>(count);
  speeds.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) speeds.push_back(from + static_cast<double>(i) * step);
  return speeds;
}

}  // namespace

std::vector<double> parse_speed_list(std::string_view text) {
  std::vector<double> speeds;
  if (text.find(':') != std::string_view::npos) {
    const std::vector<std::string_view> parts = split(text, ':');
    if (parts.size() != 3) throw BadArgument("a speed range is written FROM:TO:STEP");
    speeds = range(parse_speed(parts[0]), parse_speed(parts[1]), parse_speed(parts[2]));
  } else {
    for (std::string_view part : split(text, ',')) speeds.push_back(parse_speed(part));
    // The limit is checked only after every listed speed has been parsed.
    if (speeds.size() > kMaxSpeeds) throw BadArgument("too many speeds in the list");
  }
  std::sort(speeds.begin(), speeds.end());
  // std::unique removes only equal neighbours, so it relies on the sort before it; speeds that
  // differ by any amount are both kept.
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

}  // namespace kormal::sweep
