#include "assessment/peak_refinement.h"

#include <algorithm>
#include <cmath>

namespace kormal::assessment {
namespace {

// Evaluations after which a search stops whatever its bracket: far more than
// either needs for a bracket of any sweep to its tolerance.
constexpr int kMaxEvaluations = 200;

// The half-power speed on one flank of the peak at `peak`: walks the grid
// points beyond the peak in direction `step` while the curve falls, then
// finds the level between the first point at or below it and the point before.
std::optional<double> half_power_speed(const std::vector<double>& rpm, const std::vector<double>& grid,
                                       const CurvePoint& peak, int step, const AmplitudeAt& amplitude,
                                       double tolerance, FlankEnd& end) {
  const double level = peak.amplitude / std::sqrt(2.0);
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(rpm.size());
  // First grid point strictly beyond the peak in the direction of the step.
  std::ptrdiff_t k = 0;
  if (step > 0) {
    while (k < n && rpm[static_cast<std::size_t>(k)] <= peak.rpm) ++k;
  } else {
    k = n - 1;
    while (k >= 0 && rpm[static_cast<std::size_t>(k)] >= peak.rpm) --k;
  }
  CurvePoint inner = peak;
  for (; k >= 0 && k < n; k += step) {
    const CurvePoint at{rpm[static_cast<std::size_t>(k)], grid[static_cast<std::size_t>(k)]};
    if (at.amplitude <= level) {
      end = FlankEnd::kFound;
      return level_crossing(amplitude, at, inner, level, tolerance);
    }
    if (at.amplitude > inner.amplitude) {
      end = FlankEnd::kRisesAgain;
      return std::nullopt;
    }
    inner = at;
  }
  end = FlankEnd::kLeavesRange;
  return std::nullopt;
}

}  // namespace

CurvePoint refine_maximum(const AmplitudeAt& amplitude, double lo, CurvePoint known, double hi, double tolerance) {
  // Brent's search: a step to the vertex of the parabola through the three
  // best points when it falls well inside the bracket and the steps shrink,
  // otherwise a golden-section step into the larger part. No point is
  // evaluated closer than half the tolerance to the best one, and the search
  // ends when the bracket [a, b] around the best point x lies within the
  // tolerance of x; a curve with one maximum has it in [a, b].
  constexpr double kGolden = 0.3819660112501051;  // (3 - sqrt 5) / 2
  const double tol = 0.5 * tolerance;
  double a = lo, b = hi;
  CurvePoint x = known, w = known, v = known;  // the best, the second best, the w before
  double d = 0.0, e = 0.0;                     // the last step and the one before it
  for (int evaluations = 0; evaluations < kMaxEvaluations; ++evaluations) {
    const double m = 0.5 * (a + b);
    if (std::max(x.rpm - a, b - x.rpm) <= 2.0 * tol) break;
    bool golden = true;
    if (std::fabs(e) > tol) {
      // The vertex of the parabola through x, w and v is x + p/q, q >= 0.
      const double r = (x.rpm - w.rpm) * (x.amplitude - v.amplitude);
      double q = (x.rpm - v.rpm) * (x.amplitude - w.amplitude);
      double p = (x.rpm - v.rpm) * q - (x.rpm - w.rpm) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double before_last = e;
      e = d;
      if (std::fabs(p) < std::fabs(0.5 * q * before_last) && p > q * (a - x.rpm) && p < q * (b - x.rpm)) {
        d = p / q;
        const double u = x.rpm + d;
        if (u - a < 2.0 * tol || b - u < 2.0 * tol) d = m >= x.rpm ? tol : -tol;
        golden = false;
      }
    }
    if (golden) {
      e = x.rpm >= m ? a - x.rpm : b - x.rpm;
      d = kGolden * e;
    }
    const double u = std::fabs(d) >= tol ? x.rpm + d : x.rpm + (d >= 0.0 ? tol : -tol);
    const CurvePoint at{u, amplitude(u)};
    if (at.amplitude >= x.amplitude) {
      (u >= x.rpm ? a : b) = x.rpm;
      v = w;
      w = x;
      x = at;
    } else {
      (u < x.rpm ? a : b) = u;
      if (at.amplitude >= w.amplitude || w.rpm == x.rpm) {
        v = w;
        w = at;
      } else if (at.amplitude >= v.amplitude || v.rpm == x.rpm || v.rpm == w.rpm) {
        v = at;
      }
    }
  }
  return x;
}

double level_crossing(const AmplitudeAt& amplitude, CurvePoint at_or_below, CurvePoint above, double level,
                      double tolerance) {
  // Brent's root finder on f = amplitude - level: b is the latest estimate,
  // a the one before, and the crossing lies between b and c. Every step is at
  // least half the tolerance, and the search ends when b and c lie within the
  // tolerance of each other; b is then within the tolerance of the crossing.
  const double tol = 0.5 * tolerance;
  double a = above.rpm, fa = above.amplitude - level;
  double b = at_or_below.rpm, fb = at_or_below.amplitude - level;
  if (fb == 0.0) return b;
  double c = a, fc = fa;
  double d = b - a, e = d;
  for (int evaluations = 0; evaluations < kMaxEvaluations; ++evaluations) {
    if ((fb > 0.0) == (fc > 0.0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const double xm = 0.5 * (c - b);
    if (std::fabs(xm) <= tol || fb == 0.0) break;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      // Secant (a == c) or inverse quadratic interpolation, as b + p/q.
      const double s = fb / fa;
      double p, q;
      if (a == c) {
        p = 2.0 * xm * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc, r = fb / fc;
        p = s * (2.0 * xm * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) {
        q = -q;
      } else {
        p = -p;
      }
      if (2.0 * p < std::min(3.0 * xm * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (xm > 0.0 ? tol : -tol);
    fb = amplitude(b) - level;
  }
  return b;
}

RefinedPeak refine_peak(const std::vector<double>& rpm, const std::vector<double>& grid, const GridPeak& peak,
                        const AmplitudeAt& amplitude, const SearchTolerances& tolerances) {
  RefinedPeak r;
  r.kind = peak.kind;
  const std::size_t i = peak.index;
  CurvePoint top{rpm[i], grid[i]};
  if (peak.kind == PeakKind::kInterior) {
    top = refine_maximum(amplitude, rpm[i - 1], top, rpm[i + 1], tolerances.peak);
  }
  r.rpm = top.rpm;
  r.amplitude = top.amplitude;
  if (peak.kind == PeakKind::kFallingAtStart) {
    r.below = FlankEnd::kLeavesRange;
  } else {
    r.n1 = half_power_speed(rpm, grid, top, -1, amplitude, tolerances.half_power, r.below);
  }
  if (peak.kind == PeakKind::kRisingAtEnd) {
    r.above = FlankEnd::kLeavesRange;
  } else {
    r.n2 = half_power_speed(rpm, grid, top, +1, amplitude, tolerances.half_power, r.above);
  }
  if (r.n1 && r.n2) r.af = r.rpm / (*r.n2 - *r.n1);
  return r;
}

}  // namespace kormal::assessment
