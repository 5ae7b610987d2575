#pragma once
// Critical speeds: the speeds Omega at which a mode's damped natural frequency
// equals the speed, omega_d(Omega) = Omega (the crossings of the 1x line of
// the Campbell diagram).

#include <functional>
#include <optional>
#include <vector>

#include "modal/speed_scan.h"

namespace kormal::modal {

struct CriticalSpeed {
  int mode = 0;        // row of the mode (from 1) at the scan speed below the crossing
  double omega = 0.0;  // [rad/s]
  Mode at;             // the mode solved at that speed
};

// The damped natural frequency followed along the speed, with its mode;
// nothing where the mode is lost.
using TrackedMode = std::function<std::optional<Mode>(const SpeedModes&)>;

// The root of omega_d(Omega) - Omega between lo and hi (where it changes sign)
// by false position (Illinois), each step a solve at the speed itself.
std::optional<CriticalSpeed> refine_crossing(const ReducedRotor& rotor, const ModalSettings& settings,
                                             double lo, double hi, const TrackedMode& track);

// Every crossing between neighbouring speeds of a scan, refined; ordered by
// speed.
std::vector<CriticalSpeed> critical_speeds(const ReducedRotor& rotor, const std::vector<SpeedModes>& scan,
                                           const ModalSettings& settings, int jobs);

bool is_elastic(const Mode& m);

}  // namespace kormal::modal
