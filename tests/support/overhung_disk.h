#pragma once
// The overhung-disk example (examples/overhung: a 76.6 kg disk, D 0.5 m,
// h 0.05 m, at the end of a massless 50 mm shaft, bearings 0.6 m apart,
// overhang 0.3 m, stiff supports) reduced to the disk's two-degree-of-freedom
// model: the critical speed where the forward whirl meets the rotation,
// (k11 - m W^2)(k22 - I W^2) = k12^2, with the tip stiffness k of the shaft on
// its two supports and the effective inertia I of the tilting disk in
// synchronous forward whirl (and, when given, the bearing and foundation in
// series as a spring of `support_stiffness` at each support, whose deflections
// move the shaft as a rigid body):
//   textbook: I = Id - Ip = m (3 R^2 + h^2)/12 - m R^2/2 (the spin stiffens),
//   legacy:   I = J + X = m R^2/2 + m (R^2/4 + h^2/12) (its gyroscopic sign
//             acts as if the disk spun backwards).

#include <cmath>

namespace kormal::testing {

struct OverhungDisk {
  static constexpr double kPi = 3.14159265358979323846;
  static constexpr double kMass = kPi * 7800.0 * 0.25 * 0.05 / 4.0;  // [kg]
  static constexpr double kR2 = 0.0625;                                // R^2 [m^2]
  static constexpr double kH2 = 0.0025;                                // h^2 [m^2]

  static double textbook_inertia() { return kMass * (3.0 * kR2 + kH2) / 12.0 - kMass * kR2 / 2.0; }
  static double legacy_inertia() { return kMass * kR2 / 2.0 + kMass * (kR2 / 4.0 + kH2 / 12.0); }

  // The critical speed [rpm] for the effective inertia I [kg m^2]; rigid
  // supports when `support_stiffness` [N/m] is 0.
  static double critical_rpm(double inertia, double support_stiffness = 0.0) {
    const double ei = 2.1e11 * kPi * std::pow(0.05, 4) / 64.0, span = 0.6, a = 0.3;
    double f11 = a * a * (span + a) / (3.0 * ei), f12 = a * (2.0 * span + 3.0 * a) / (6.0 * ei);
    double f22 = (span + 3.0 * a) / (3.0 * ei);
    if (support_stiffness > 0.0) {
      // Reactions of the supports to a tip force F and moment M (statics of
      // the overhung beam), the supports' deflections R / k, and the tip's
      // deflection and slope of the straight line through them.
      const double c = (span + a) / span;
      const double r1[2] = {-a / span, -1.0 / span}, r2[2] = {c, 1.0 / span};
      double add[2][2];
      for (int j = 0; j < 2; ++j) {
        const double d1 = r1[j] / support_stiffness, d2 = r2[j] / support_stiffness;
        add[0][j] = d1 + (d2 - d1) * c;
        add[1][j] = (d2 - d1) / span;
      }
      f11 += add[0][0];
      f12 += add[0][1];
      f22 += add[1][1];
    }
    const double det = f11 * f22 - f12 * f12;
    const double k11 = f22 / det, k12 = -f12 / det, k22 = f11 / det;
    // m I W^2 - (k11 I + k22 m) W + (k11 k22 - k12^2) = 0 for W = omega^2: the lowest positive root.
    const double qa = kMass * inertia, qb = -(k11 * inertia + k22 * kMass), qc = k11 * k22 - k12 * k12;
    const double root = std::sqrt(qb * qb - 4.0 * qa * qc);
    const double w1 = (-qb - root) / (2.0 * qa), w2 = (-qb + root) / (2.0 * qa);
    const double w = w1 > 0.0 && (w2 <= 0.0 || w1 < w2) ? w1 : w2;
    return std::sqrt(w) * 30.0 / kPi;
  }
};

}  // namespace kormal::testing
