#include "modal/stability.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kormal::modal {
namespace {

std::optional<double> forward_log_dec(const ReducedRotor& rotor, int node, double q, double omega,
                                      const ModalSettings& settings) {
  ReducedRotor r = rotor;
  add_cross_coupling(r, node, q);
  const SpeedModes s = modes_at(r, omega, settings);
  if (s.status != EigenStatus::kOk) return std::nullopt;
  std::optional<double> least;
  for (const Mode& m : s.result.modes) {
    if (m.whirl == Whirl::kForward && (!least || m.log_dec < *least)) least = m.log_dec;
  }
  return least;
}

}  // namespace

bool add_cross_coupling(ReducedRotor& rotor, int node, double q) {
  const int x = rotor.index(4 * node - 3);
  const int y = rotor.index(4 * node - 1);
  if (x < 0 || y < 0) return false;
  rotor.stiffness.ref(x, y) += q;
  rotor.stiffness.ref(y, x) -= q;
  return true;
}

StabilityScan stability_scan(const ReducedRotor& rotor, int node, double omega,
                             const ModalSettings& settings, int points, int jobs) {
  StabilityScan scan;
  const int x = rotor.index(4 * node - 3);
  if (x < 0) return scan;
  auto log_dec = [&](double q) { return forward_log_dec(rotor, node, q, omega, settings); };

  // The upper end of the scan: doubling until the decrement is negative.
  constexpr int kDoublings = 40;
  const double start = 1e-4 * std::fabs(rotor.stiffness.at(x, x));
  double top = start > 0.0 ? start : 1.0;
  bool unstable = false;
  const std::optional<double> at_zero = log_dec(0.0);
  if (at_zero && *at_zero <= 0.0) {
    unstable = true;
    scan.q0 = 0.0;
  }
  for (int d = 0; d < kDoublings && !unstable; ++d) {
    const std::optional<double> v = log_dec(top);
    if (v && *v < 0.0) {
      unstable = true;
    } else {
      top *= 2.0;
    }
  }
  if (!unstable) top /= 2.0;

  const int n = std::max(points, 2);
  std::vector<std::optional<double>> values(static_cast<std::size_t>(n));
  parallel_for(values.size(), static_cast<unsigned>(std::max(jobs, 1)), [&](std::size_t i, unsigned) {
    values[i] = log_dec(top * static_cast<double>(i) / static_cast<double>(n - 1));
  });
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) scan.points.push_back({top * static_cast<double>(i) / static_cast<double>(n - 1), *values[i]});
  }

  // Q0 between the last positive and the first negative decrement.
  for (std::size_t i = 0; !scan.q0 && i + 1 < scan.points.size(); ++i) {
    StabilityPoint a = scan.points[i];
    StabilityPoint b = scan.points[i + 1];
    if (!(a.log_dec > 0.0 && b.log_dec <= 0.0)) continue;
    constexpr int kSteps = 60;
    constexpr double kTolerance = 1e-10;
    int side = 0;
    double q = b.q;
    for (int step = 0; step < kSteps; ++step) {
      q = (a.q * b.log_dec - b.q * a.log_dec) / (b.log_dec - a.log_dec);
      const std::optional<double> v = log_dec(q);
      if (!v) break;
      if (std::fabs(*v) <= kTolerance || b.q - a.q <= kTolerance * q) break;
      if (*v > 0.0) {
        a = {q, *v};
        if (side == -1) b.log_dec *= 0.5;
        side = -1;
      } else {
        b = {q, *v};
        if (side == 1) a.log_dec *= 0.5;
        side = 1;
      }
    }
    scan.q0 = q;
  }
  if (scan.q0 && *scan.q0 > 0.0) {
    const std::optional<double> v = log_dec(*scan.q0);
    scan.points.push_back({*scan.q0, v ? *v : 0.0});
    std::stable_sort(scan.points.begin(), scan.points.end(),
                     [](const StabilityPoint& a, const StabilityPoint& b) { return a.q < b.q; });
  }
  return scan;
}

}  // namespace kormal::modal
