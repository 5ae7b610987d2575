#pragma once
// The two element models of the shaft and the disks.
//
// legacy:   the matrices every earlier report rests on (beam stiffness with
//           its own shear parameter, disk inertias and gyroscopic coupling as
//           they have always been formed, no shaft gyroscopics).
// textbook: the Timoshenko element with shear in stiffness and mass and its
//           gyroscopic matrix (ityp 1) or the Rayleigh beam (ityp 0), disks
//           with their own diametral and polar inertia and the gyroscopic
//           coupling of a rotor turning from +x towards +y, exact pi in the
//           unbalance forces.

#include <string_view>

namespace kormal {

enum class ElementModel { kLegacy, kTextbook };

// The model named by the value of a --model option: "legacy" or "textbook".
// Any other text throws InputError naming the option and both choices.
ElementModel parse_element_model(std::string_view text);

// "legacy" or "textbook".
std::string_view element_model_name(ElementModel model);

}  // namespace kormal
