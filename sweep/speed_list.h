#pragma once
// The speeds of a sweep, from the command-line text:
//   FROM:TO:STEP   FROM, FROM + STEP, ... up to TO (TO included when reached)
//   A,B,C          the speeds listed
// Speeds are in rpm, not negative; the result is ascending without repeats.

#include <stdexcept>
#include <string_view>
#include <vector>

namespace kormal::sweep {

class BadArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws BadArgument with a message saying what is wrong.
std::vector<double> parse_speed_list(std::string_view text);

// One speed: a finite number, not negative (BadArgument otherwise).
double parse_speed(std::string_view text);

// A sweep longer than this is refused rather than left to fill the disk.
constexpr std::size_t kMaxSpeeds = 1'000'000;

}  // namespace kormal::sweep
