#pragma once
// Modes followed across the speeds of a scan by their shapes. Ordered by
// frequency, two modes exchange rows where their frequencies cross (a forward
// branch rising through a backward one falling); their shapes do not
// exchange. Between neighbouring speeds each mode is joined to the one of
// the other speed whose shape is most alike (modal assurance criterion), the
// nearer frequency deciding between shapes equally alike.

#include <vector>

#include "modal/speed_scan.h"

namespace kormal::modal {

// |a^H b|^2 / ((a^H a)(b^H b)): 1 for proportional shapes, 0 for orthogonal
// ones (forward and backward whirl of one circular orbit), 0 when either is 0.
double modal_assurance(const std::vector<cplx>& a, const std::vector<cplx>& b);

// How well a mode continues another: shapes compared first (their MAC rounded
// to a thousandth, so that shapes equally alike compare equal), the smaller
// frequency difference second.
struct MatchQuality {
  double mac = 0.0;
  double frequency_gap = 0.0;  // [rad/s]
};
bool better_match(const MatchQuality& a, const MatchQuality& b);

// Shapes less alike than this do not continue each other: a mode that leaves
// the table and one that enters it start and end branches of their own.
constexpr double kLeastAssurance = 0.3;

// For every mode of `to` the mode of `from` it continues (its index), or -1.
// Pairs are taken best first, each mode in one pair at most.
std::vector<int> match_modes(const std::vector<Mode>& from, const std::vector<Mode>& to);

// branch[s][j]: the branch (numbered from 0 in order of appearance) of mode
// row j at speed s of the scan. A speed whose solve failed has no rows and
// ends every branch.
std::vector<std::vector<int>> track_modes(const std::vector<SpeedModes>& scan);

}  // namespace kormal::modal
