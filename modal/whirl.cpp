#include "modal/whirl.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <complex>

namespace kormal::modal {
namespace {

cplx entry(const std::vector<cplx>& shape, int i) {
  return i < 0 ? cplx(0.0, 0.0) : shape[static_cast<std::size_t>(i)];
}

struct Votes {
  int forward = 0;
  int backward = 0;
};

// 2 Im(X conj Y) lies between -(|X|^2 + |Y|^2) (backward circle) and
// +(|X|^2 + |Y|^2) (forward circle); orbits flatter than a thousandth of the
// largest one do not vote.
std::pair<cplx, cplx> orbit(const std::vector<cplx>& shape, const NodeDofs& d, bool slopes) {
  return slopes ? std::pair(entry(shape, d.sx), entry(shape, d.sy))
                : std::pair(entry(shape, d.x), entry(shape, d.y));
}

double largest_orbit(const std::vector<cplx>& shape, const std::vector<NodeDofs>& nodes,
                     bool slopes) {
  double largest = 0.0;
  for (const NodeDofs& d : nodes) {
    const auto [x, y] = orbit(shape, d, slopes);
    largest = std::max(largest, std::norm(x) + std::norm(y));
  }
  return largest;
}

Votes orbit_votes(const std::vector<cplx>& shape, const std::vector<NodeDofs>& nodes, bool slopes) {
  const double largest = largest_orbit(shape, nodes, slopes);
  constexpr double kFlat = 1e-3;
  Votes v;
  for (const NodeDofs& d : nodes) {
    const auto [x, y] = orbit(shape, d, slopes);
    const double s = 2.0 * std::imag(x * std::conj(y));
    if (s > kFlat * largest) ++v.forward;
    if (s < -kFlat * largest) ++v.backward;
  }
  return v;
}

}  // namespace

Whirl whirl_of(const std::vector<cplx>& shape, const std::vector<NodeDofs>& shaft_nodes) {
  // Translations at rounding level against the slopes (squared norms) mean a
  // pure tilting mode.
  constexpr double kStill = 1e-24;
  const bool tilting = largest_orbit(shape, shaft_nodes, false) <=
                       kStill * largest_orbit(shape, shaft_nodes, true);
  const Votes v = orbit_votes(shape, shaft_nodes, tilting);
  if (v.forward > 0 && v.backward == 0) return Whirl::kForward;
  if (v.backward > 0 && v.forward == 0) return Whirl::kBackward;
  return Whirl::kNone;
}

}  // namespace kormal::modal
