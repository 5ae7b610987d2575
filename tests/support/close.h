#pragma once
// Relative closeness for values derived by hand through a different order of
// operations: a few ulps of the larger magnitude.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace kormal::testing {

inline ::testing::AssertionResult Close(double actual, double expected, double rel = 1e-14) {
  const double scale = std::max(std::fabs(actual), std::fabs(expected));
  if (std::fabs(actual - expected) <= rel * scale) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "actual " << std::to_string(actual) << " expected "
                                       << std::to_string(expected) << " (difference "
                                       << std::to_string(actual - expected) << ")";
}

}  // namespace kormal::testing
