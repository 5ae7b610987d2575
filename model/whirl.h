#pragma once
// The direction in which a point of the shaft travels round its orbit. The
// rotor turns from +x towards +y: an orbit run the same way whirls forward,
// one run the other way backward; a point at rest or on a straight line has
// no whirl.

namespace kormal {

enum class Whirl { kNone, kForward, kBackward };

// "forward", "backward" or "none".
const char* whirl_name(Whirl whirl);

}  // namespace kormal
