#include "assessment/amplitude_limit.h"

#include <algorithm>
#include <cmath>

namespace kormal::assessment {

double amplitude_limit(double mcs_rpm) {
  constexpr double kMicrometre = 1e-6;
  return std::min(25.4, 25.4 * std::sqrt(12000.0 / mcs_rpm)) * kMicrometre;
}

}  // namespace kormal::assessment
