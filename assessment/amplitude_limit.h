#pragma once
// The vibration limit of API 684 at the probes: Avl = 25.4 sqrt(12000/N_mcs)
// micrometres peak-to-peak, at most 25.4 micrometres, N_mcs the maximum
// continuous speed in rpm.

namespace kormal::assessment {

// Avl in metres peak-to-peak; `mcs_rpm` > 0.
double amplitude_limit(double mcs_rpm);

}  // namespace kormal::assessment
