#include "bearing/journal_bearing.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string_view>
#include <cmath>
#include <complex>
#include <deque>
#include <numbers>
#include <optional>
#include <boost/math/tools/roots.hpp>
#include <unsupported/Eigen/NonLinearOptimization>


namespace kormal::bearing {
namespace {

constexpr double kPi = std::numbers::pi;

double radians(double deg) { return deg * kPi / 180; }

// A value in six significant digits for messages (no locale).
std::string shortest_text(double value) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, r.ptr);
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s += p;
  return s;
}

// A pad's motions, in clearances Cb: the journal's X and Y, the pad's tilt
// about its pivot (R * angle / Cb, positive turning the pad from +x toward
// +y) and the pivot's outward radial motion. With alpha = theta - pivot and
// the pad bored to Cp = bore * Cb,
//
//   H = bore - (bore - 1) cos(alpha) - X cos(theta) - Y sin(theta)
//       - tilt sin(alpha) + radial cos(alpha),
//
// and the generalized force of motion k, the integral of P dH/dq_k, is the
// film's force on the journal in x and y, the moment on the pad about its
// pivot and the pad's outward radial force (virtual work of the pressure,
// which pushes the surfaces apart).
constexpr int kMotions = 4;
using Motion = std::array<double, kMotions>;

struct Pad {
  Pad(const FilmArc& arc, double half_length, const FilmGrid& grid, double pivot_angle, double bore_ratio,
      bool tilting, bool flexible_pivot)
      : film(arc, half_length, grid),
        trailing(arc.start + arc.extent - pivot_angle),
        pivot(pivot_angle),
        bore(bore_ratio),
        tilts(tilting),
        flexible(flexible_pivot) {
    const int n = film.angular_nodes();
    const int halves = arc.periodic ? n : n - 1;
    for (auto& s : shape) s.resize(static_cast<std::size_t>(n));
    for (auto& s : half_shape) s.resize(static_cast<std::size_t>(halves));
    const auto fill = [&](std::array<std::vector<double>, kMotions>& to, std::size_t i, double theta) {
      to[0][i] = -std::cos(theta);
      to[1][i] = -std::sin(theta);
      to[2][i] = -std::sin(theta - pivot);
      to[3][i] = std::cos(theta - pivot);
    };
    for (int i = 0; i < n; ++i) fill(shape, static_cast<std::size_t>(i), film.node_angle(i));
    for (int i = 0; i < halves; ++i) fill(half_shape, static_cast<std::size_t>(i), film.half_node_angle(i));
    h.resize(static_cast<std::size_t>(n));
    h_half.resize(static_cast<std::size_t>(halves));
    h_rate.resize(static_cast<std::size_t>(n));
    dh.resize(static_cast<std::size_t>(n));
    dh_half.resize(static_cast<std::size_t>(halves));
    dh_rate.resize(static_cast<std::size_t>(n));
  }

  // The film's generalized forces for the motions q and their rates v (per
  // tau = omega t); false when the film cannot be solved (no film left).
  // With `hold` the film keeps the cavitated nodes of its last solve.
  bool forces(const Motion& q, const Motion& v, Motion& out, double& h_min, bool hold = false) {
    const auto thickness = [&](const std::array<std::vector<double>, kMotions>& s, std::size_t i) {
      double value = bore + (bore - 1) * s[3][i] * -1.0;
      for (int k = 0; k < kMotions; ++k) value += q[static_cast<std::size_t>(k)] * s[static_cast<std::size_t>(k)][i];
      return value;
    };
    h_min = 1e300;
    for (std::size_t i = 0; i < h.size(); ++i) {
      h[i] = thickness(shape, i);
      h_min = std::min(h_min, h[i]);
      double rate = 0;
      for (std::size_t k = 0; k < kMotions; ++k) rate += v[k] * shape[k][i];
      h_rate[i] = rate;
    }
    for (std::size_t i = 0; i < h_half.size(); ++i) {
      h_half[i] = thickness(half_shape, i);
      h_min = std::min(h_min, h_half[i]);
    }
    if (film.solve(h, h_half, h_rate, hold) != FilmStatus::kSolved) return false;
    for (std::size_t k = 0; k < kMotions; ++k) out[k] = film.integrate(shape[k]);
    return true;
  }

  // The change of the generalized forces of the film last solved for a
  // motion dq and a rate dv (ReynoldsFilm::pressure_change).
  Motion change(const Motion& dq, const Motion& dv) {
    std::fill(dh.begin(), dh.end(), 0.0);
    std::fill(dh_half.begin(), dh_half.end(), 0.0);
    std::fill(dh_rate.begin(), dh_rate.end(), 0.0);
    for (std::size_t k = 0; k < kMotions; ++k) {
      for (std::size_t i = 0; i < dh.size(); ++i) {
        dh[i] += dq[k] * shape[k][i];
        dh_rate[i] += dv[k] * shape[k][i];
      }
      for (std::size_t i = 0; i < dh_half.size(); ++i) dh_half[i] += dq[k] * half_shape[k][i];
    }
    film.pressure_change(dh, dh_half, dh_rate, dp);
    Motion out{};
    for (std::size_t k = 0; k < kMotions; ++k) out[k] = film.integrate(dp, shape[k]);
    return out;
  }

  // The pad's own motions (tilt, then the pivot's radial motion), as
  // directions of the four motions.
  std::vector<Motion> own_motions() const {
    std::vector<Motion> m;
    if (tilts) m.push_back(Motion{0, 0, 1, 0});
    if (flexible) m.push_back(Motion{0, 0, 0, 1});
    return m;
  }

  // The pad's tilt and pivot motion at its own equilibrium for the journal
  // position last given to equilibrate().
  double tilt = 0, radial = 0;
  // The pad carries no pressure: the journal has drawn away from it, so it
  // turns freely to where its film nowhere converges and adds nothing.
  bool unloaded = false;
  double last_s = 0;  // s = e_t + tilt of the last equilibrium, where the next search starts

  ReynoldsFilm film;
  double trailing = 0;  // angle from the pivot to the trailing edge
  double pivot;
  double bore;
  bool tilts;
  bool flexible;
  std::array<std::vector<double>, kMotions> shape, half_shape;
  std::vector<double> h, h_half, h_rate;
  std::vector<double> dh, dh_half, dh_rate;
  Eigen::VectorXd dp;
};

}  // namespace

std::string geometry_problem(const BearingGeometry& g) {
  const auto bad = [](double v) { return !std::isfinite(v) || !(v > 0); };
  if (bad(g.diameter)) return "the diameter must be a positive finite length";
  if (bad(g.length)) return "the length must be a positive finite length";
  if (bad(g.clearance)) return "the radial clearance must be a positive finite length";
  if (!(g.clearance < 0.5 * g.diameter)) return "the radial clearance must be smaller than the journal's radius";
  if (bad(g.viscosity)) return "the viscosity must be a positive finite value";
  if (g.grid.cells_per_turn < 8 || g.grid.cells_per_turn > 20000 || g.grid.axial_cells < 2 ||
      g.grid.axial_cells > 2000) {
    return "the grid needs 8 to 20000 cells around and 2 to 2000 along half the length";
  }
  if (g.kind == BearingKind::kGrooved) {
    const double a = g.grooves.first_deg, b = g.grooves.second_deg;
    if (!std::isfinite(a) || !std::isfinite(b) || a < 0 || b < 0 || !(a < 180) || !(b < 180)) {
      return "each groove's arc must be at least 0 and below 180 degrees";
    }
  }
  if (g.kind == BearingKind::kTiltingPad) {
    const TiltingPads& t = g.tilting;
    if (t.pads < 2 || t.pads > 16) return "a tilting-pad bearing needs 2 to 16 pads";
    if (!std::isfinite(t.pad_arc_deg) || !(t.pad_arc_deg > 0) || !(t.pads * t.pad_arc_deg < 360)) {
      return "the pads' arc must be positive and the pads must leave gaps between them (pads * arc < 360 degrees)";
    }
    if (!std::isfinite(t.pivot_offset) || !(t.pivot_offset > 0) || !(t.pivot_offset < 1)) {
      return "the pivot offset must lie between 0 and 1 (exclusive)";
    }
    if (!std::isfinite(t.preload) || t.preload < 0 || !(t.preload < 1)) {
      return "the preload must be at least 0 and below 1";
    }
    if (!std::isfinite(t.pivot_stiffness) || t.pivot_stiffness < 0) {
      return "the pivot stiffness must be a finite value, 0 for a rigid pivot";
    }
  }
  return {};
}

struct JournalBearing::Impl {
  explicit Impl(const BearingGeometry& geometry) : g(geometry) {
    const double radius = 0.5 * g.diameter;
    const double half_length = 0.5 * g.length / radius;
    switch (g.kind) {
      case BearingKind::kPlain:
        pads.emplace_back(FilmArc{0, 2 * kPi, true}, half_length, g.grid, 0, 1, false, false);
        break;
      case BearingKind::kGrooved: {
        // Lands between the grooves centred at 0 and 180 degrees.
        const double a = radians(g.grooves.first_deg), b = radians(g.grooves.second_deg);
        pads.emplace_back(FilmArc{0.5 * a, kPi - 0.5 * (a + b), false}, half_length, g.grid, 0, 1, false, false);
        pads.emplace_back(FilmArc{kPi + 0.5 * b, kPi - 0.5 * (a + b), false}, half_length, g.grid, 0, 1, false,
                          false);
        break;
      }
      case BearingKind::kTiltingPad: {
        const TiltingPads& t = g.tilting;
        const double arc = radians(t.pad_arc_deg);
        const double pitch = 2 * kPi / t.pads;
        const double first = 1.5 * kPi + (t.load_on_pad ? 0.0 : 0.5 * pitch);
        for (int k = 0; k < t.pads; ++k) {
          const double pivot = first + k * pitch;
          const double lead = pivot - t.pivot_offset * arc;
          pads.emplace_back(FilmArc{lead, arc, false}, half_length, g.grid, pivot, 1 / (1 - t.preload), true,
                            t.pivot_stiffness > 0);
        }
        break;
      }
    }
    for (const Pad& p : pads) {
      if (p.tilts) ++tilting;
      if (p.flexible) ++flexible;
    }
    // The journal may move up to one clearance toward a sleeve; between two
    // pivots of a tilting-pad bearing farther.
    reach = g.kind == BearingKind::kTiltingPad ? 1 / std::cos(kPi / g.tilting.pads) : 1.0;
  }

  // Journal displacement from the first two unknowns, kept inside the reach.
  void journal(const Eigen::VectorXd& x, double& X, double& Y) const {
    const double r = std::hypot(x[0], x[1]);
    const double f = r < 1e-12 ? reach : reach * std::tanh(r) / r;
    X = f * x[0];
    Y = f * x[1];
  }
  void unknowns(double X, double Y, Eigen::VectorXd& x) const {
    const double e = std::hypot(X, Y) / reach;
    const double r = std::atanh(std::min(e, 0.999));
    const double f = e < 1e-12 ? 1 / reach : r / (e * reach);
    x[0] = f * X;
    x[1] = f * Y;
  }

  // The pad's tilt (and, on a flexible pivot, its radial motion) at which it
  // is in equilibrium with the journal at (X, Y), left in pad.tilt and
  // pad.radial, and the film's forces there.
  //
  // The tilt changes H by -sin(alpha), as the journal's motion across the
  // pivot line does, so the film depends on the journal's approach to the
  // pivot e_r and on s = e_t + tilt only. At s = 0 the film is symmetric
  // about the pivot and, if it carries pressure, carries it ahead of the
  // pivot (the converging half): the moment tilts the pad forward. As the
  // tilt closes the trailing edge the moment turns. The root between is
  // found by TOMS 748 (Alefeld, Potra and Shi: bracketing with inverse cubic
  // interpolation, from Boost.Math). A pad that carries no pressure at s = 0
  // carries none for any s below, and stays there.
  // On a flexible pivot the film depends on e_r minus the pivot's outward
  // motion, and the pivot yields until its spring takes the film's radial
  // force: an outer root of the same kind on that motion.
  bool equilibrate(Pad& pad, double X, double Y, double pivot_k, Motion& out) {
    const double et = -X * std::sin(pad.pivot) + Y * std::cos(pad.pivot);
    double h = 0;
    const auto forces_at = [&](double tilt, double radial, Motion& f) {
      return pad.forces(Motion{X, Y, tilt, radial}, Motion{}, f, h);
    };
    const auto tilt_for = [&](double radial, Motion& f) -> bool {
      // The tilt that closes the film's thinnest point: H(tilt) > 0 needs
      // tilt < (H at no tilt) / sin(alpha) where sin(alpha) > 0.
      double most = 1e300;
      const auto limit = [&](const std::array<std::vector<double>, kMotions>& shape, std::size_t i) {
        const double sine = -shape[2][i];
        if (sine <= 1e-12) return;
        const double rest = pad.bore - (pad.bore - 1) * shape[3][i] + X * shape[0][i] + Y * shape[1][i] +
                            radial * shape[3][i];
        most = std::min(most, rest / sine);
      };
      for (std::size_t i = 0; i < pad.shape[2].size(); ++i) limit(pad.shape, i);
      for (std::size_t i = 0; i < pad.half_shape[2].size(); ++i) limit(pad.half_shape, i);
      const double lo = -et;
      if (!(most > lo)) return false;
      Motion f_lo{};
      if (!forces_at(lo, radial, f_lo)) return false;
      if (!(f_lo[2] > 0)) {
        // No pressure ahead of the pivot: the journal has drawn away, the
        // film H = bore - c cos(alpha) - s sin(alpha) has c <= 0, and the pad
        // turns back until it converges nowhere (dH/dalpha >= 0 over the
        // arc, s <= c tan(alpha) at its trailing edge), carrying nothing.
        const double c = pad.bore - 1 + X * std::cos(pad.pivot) + Y * std::sin(pad.pivot) - radial;
        pad.unloaded = true;
        pad.tilt = lo + std::min(c, 0.0) * std::tan(std::min(pad.trailing, 1.4));
        if (!forces_at(pad.tilt, radial, f)) return false;
        f = Motion{};
        return true;
      }
      pad.unloaded = false;
      // Newton's method on the tilt, the moment's slope from the linearized
      // film, from the last equilibrium's s; a step leaving the bracket
      // (moment > 0 below, < 0 or no film above) bisects it instead. When
      // that does not settle, TOMS 748 on a bracket of its own.
      {
        double a = lo, b = most;
        double t = lo + pad.last_s;
        if (!(t > a && t < b)) t = lo + 0.25 * (most - lo);
        for (int iteration = 0; iteration < 60; ++iteration) {
          Motion m{};
          if (!forces_at(t, radial, m)) {
            b = t;
            t = 0.5 * (a + b);
            continue;
          }
          (m[2] > 0 ? a : b) = t;
          const double slope = pad.change(Motion{0, 0, 1, 0}, Motion{})[2];
          double next = t - m[2] / slope;
          if (m[2] == 0 || std::abs(next - t) <= 1e-14 * std::max(1.0, std::abs(t))) {
            pad.tilt = t;
            pad.last_s = t - lo;
            f = m;
            return true;
          }
          if (!std::isfinite(next) || !(next > a && next < b)) next = 0.5 * (a + b);
          t = next;
        }
      }
      double hi = lo + 0.5 * (most - lo);
      Motion f_hi{};
      for (int i = 0; i < 40; ++i) {
        if (!forces_at(hi, radial, f_hi)) return false;
        if (f_hi[2] < 0) break;
        hi = most - 0.5 * (most - hi);
      }
      if (!(f_hi[2] < 0)) return false;
      bool ok = true;
      const auto moment = [&](double tilt) {
        Motion m{};
        if (!forces_at(tilt, radial, m)) ok = false;
        return m[2];
      };
      boost::uintmax_t iterations = 100;
      const auto root = boost::math::tools::toms748_solve(moment, lo, hi, f_lo[2], f_hi[2],
                                                          boost::math::tools::eps_tolerance<double>(45), iterations);
      if (!ok || iterations >= 100) return false;
      pad.tilt = 0.5 * (root.first + root.second);
      pad.last_s = pad.tilt - lo;
      return forces_at(pad.tilt, radial, f);
    };
    pad.unloaded = false;
    if (!pad.tilts) return pad.forces(Motion{X, Y, 0, 0}, Motion{}, out, h);
    if (!pad.flexible) {
      pad.radial = 0;
      return tilt_for(0, out);
    }
    // The pivot's yield: g(radial) = film's outward force - spring force
    // falls with the radial motion; g(0) >= 0, and at the film's force over
    // the spring it is <= 0.
    Motion f0{};
    if (!tilt_for(0, f0)) return false;
    if (!(f0[3] > 0)) {
      pad.radial = 0;
      out = f0;
      return true;
    }
    bool ok = true;
    const auto yield = [&](double radial) {
      Motion m{};
      if (!tilt_for(radial, m)) ok = false;
      return m[3] - pivot_k * radial;
    };
    const double hi = f0[3] / pivot_k;
    const double g_hi = yield(hi);
    if (!ok) return false;
    if (!(g_hi < 0)) {
      pad.radial = hi;
    } else {
      boost::uintmax_t iterations = 100;
      const auto root = boost::math::tools::toms748_solve(yield, 0.0, hi, f0[3], g_hi,
                                                          boost::math::tools::eps_tolerance<double>(45), iterations);
      if (!ok || iterations >= 100) return false;
      pad.radial = 0.5 * (root.first + root.second);
    }
    return tilt_for(pad.radial, out);
  }

  // Residuals of the equilibrium over the load: the film's force on the
  // journal minus the load, every pad in its own equilibrium, for the
  // journal at (X, Y) (in clearances).
  bool residual_at(double X, double Y, double load, double pivot_k, Eigen::Vector2d& f, double* h_min) {
    f.setZero();
    double lowest = 1e300;
    for (Pad& pad : pads) {
      Motion out{};
      if (!equilibrate(pad, X, Y, pivot_k, out)) return false;
      lowest = std::min(lowest, *std::min_element(pad.h.begin(), pad.h.end()));
      f[0] += out[0];
      f[1] += out[1];
    }
    f /= load;
    f[1] -= 1;
    if (h_min) *h_min = lowest;
    return f.allFinite();
  }
  bool residuals(const Eigen::VectorXd& x, Eigen::VectorXd& f, double load, double pivot_k, double* h_min) {
    double X = 0, Y = 0;
    journal(x, X, Y);
    Eigen::Vector2d r;
    const bool ok = residual_at(X, Y, load, pivot_k, r, h_min);
    f = r;
    return ok;
  }

  // The film of `pad`, last solved at its equilibrium with the journal at
  // (X, Y), reduced to the journal: Z = K + i C (rates per tau) over the
  // journal's motions along and across the pivot line and the pad's own,
  // the pad's motions eliminated at whirl equal to the speed,
  //   Z_journal = Z_jj - Z_jp (Z_pp + K_pivot)^-1 Z_pj,
  // then turned to x, y. Without `damping` the static reduction (K only).
  // A tilting pad is perturbed along and across its pivot line, so that its
  // tilt and the journal's motion across the line are the same motion and
  // the reduction leaves the pad a purely radial film; mirror-image pads
  // then give mirror-image coefficients.
  bool reduced(Pad& pad, double X, double Y, double pivot_k, const PerturbationSteps& steps, bool damping,
               Eigen::Matrix2cd& out) {
    using Complex = std::complex<double>;
    out.setZero();
    if (pad.unloaded) return true;
    const Motion q0{X, Y, pad.tilt, pad.radial};
    const double ref = pad.tilts ? pad.pivot : 0.0;
    const double cr = std::cos(ref), sr = std::sin(ref);
    std::vector<Motion> dofs{Motion{cr, sr, 0, 0}, Motion{-sr, cr, 0, 0}};
    for (const Motion& m : pad.own_motions()) dofs.push_back(m);
    const auto m = static_cast<Eigen::Index>(dofs.size());
    Eigen::MatrixXcd z = Eigen::MatrixXcd::Zero(m, m);
    const auto project = [&](Eigen::Index j, const Motion& df, double scale, bool rate) {
      for (Eigen::Index i = 0; i < m; ++i) {
        const Motion& row = dofs[static_cast<std::size_t>(i)];
        double d = 0;
        for (std::size_t k = 0; k < kMotions; ++k) d -= row[k] * df[k] * scale;
        z(i, j) += rate ? Complex(0, d) : Complex(d, 0);
      }
    };
    const bool central = steps.position > 0 && steps.velocity > 0;
    if (!central) {
      for (Eigen::Index j = 0; j < m; ++j) {
        const Motion& dir = dofs[static_cast<std::size_t>(j)];
        project(j, pad.change(dir, Motion{}), 1, false);
        if (damping) project(j, pad.change(Motion{}, dir), 1, true);
      }
    } else {
      // Rates first: the film's matrix is that of the equilibrium, so its
      // factorization serves them; then the positions.
      const bool hold = !steps.free_cavitation;
      for (int rate = damping ? 1 : 0; rate >= 0; --rate) {
        const double step = rate ? steps.velocity : steps.position;
        for (Eigen::Index j = 0; j < m; ++j) {
          const Motion& dir = dofs[static_cast<std::size_t>(j)];
          Motion plus{}, minus{}, qp = q0, qm = q0, vp{}, vm{};
          for (std::size_t k = 0; k < kMotions; ++k) {
            (rate ? vp : qp)[k] += step * dir[k];
            (rate ? vm : qm)[k] -= step * dir[k];
          }
          double h = 0;
          if (!pad.forces(qp, vp, plus, h, hold) || !pad.forces(qm, vm, minus, h, hold)) return false;
          Motion diff{};
          for (std::size_t k = 0; k < kMotions; ++k) diff[k] = plus[k] - minus[k];
          project(j, diff, 1 / (2 * step), rate == 1);
        }
      }
      // Back to the equilibrium's film, which the caller may go on using.
      Motion f0{};
      double h = 0;
      if (!pad.forces(q0, Motion{}, f0, h)) return false;
    }
    if (pad.flexible) z(m - 1, m - 1) += pivot_k;
    Eigen::Matrix2cd local = z.topLeftCorner(2, 2);
    if (m > 2) {
      const Eigen::MatrixXcd zpp = z.bottomRightCorner(m - 2, m - 2);
      local -= z.topRightCorner(2, m - 2) * zpp.fullPivLu().solve(z.bottomLeftCorner(m - 2, 2));
    }
    Eigen::Matrix2d turn;
    turn << cr, -sr, sr, cr;
    out = turn * local * turn.transpose();
    return out.allFinite();
  }

  // Newton's method on the journal's position (X, Y) from its value, the
  // Jacobian the pads' static reduction (-K over the load); a step that does
  // not lower the residual's norm is halved. False when it leads nowhere.
  bool newton(double& X, double& Y, double load, double pivot_k, double& h_min) {
    Eigen::Vector2d f;
    if (std::hypot(X, Y) >= reach || !residual_at(X, Y, load, pivot_k, f, &h_min)) return false;
    for (int iteration = 0; iteration < 60; ++iteration) {
      if (f.norm() < 1e-10) return true;
      Eigen::Matrix2d k = Eigen::Matrix2d::Zero();
      for (Pad& pad : pads) {
        Eigen::Matrix2cd z;
        if (!reduced(pad, X, Y, pivot_k, PerturbationSteps{}, false, z)) return false;
        k += z.real();
      }
      // f = (force - load) / load, and d(force)/d(X, Y) = -K.
      const Eigen::Vector2d step = (k / load).fullPivLu().solve(f);
      if (!step.allFinite()) return false;
      double t = 1;
      bool accepted = false;
      for (int halving = 0; halving < 30 && !accepted; ++halving, t *= 0.5) {
        const double xn = X + t * step[0], yn = Y + t * step[1];
        Eigen::Vector2d fn;
        double hn = 0;
        if (std::hypot(xn, yn) >= reach || !residual_at(xn, yn, load, pivot_k, fn, &hn)) continue;
        if (fn.norm() < (1 - 1e-4 * t) * f.norm()) {
          X = xn;
          Y = yn;
          f = fn;
          h_min = hn;
          accepted = true;
        }
      }
      if (!accepted) {
        // The films now hold the last trial's solution: back to (X, Y).
        residual_at(X, Y, load, pivot_k, f, &h_min);
        return f.norm() < 1e-9;
      }
    }
    return f.norm() < 1e-9;
  }

  BearingGeometry g;
  std::deque<Pad> pads;  // a pad holds its factorization and never moves
  int tilting = 0, flexible = 0;
  double reach = 1;
  std::optional<Eigen::VectorXd> last;  // unknowns of the last equilibrium found
  // The last two equilibria: the load over mu omega R^4 / c^2, the journal's
  // position and its derivative by that load, -K^-1 e_y (K the static
  // stiffness over mu omega R^4 / c^3).
  struct Known {
    double load = 0;
    Eigen::Vector2d x, slope;
  };
  std::deque<Known> known;
  std::optional<double> capacity;                 // a sleeve's load at the smallest film, over the same
};

namespace {

// The equilibrium's equations for Powell's hybrid method (MINPACK's hybrd, as
// Eigen provides it): a dogleg step between Gauss-Newton and steepest
// descent inside a trust region, with a forward-difference Jacobian updated
// by Broyden's rank-one formula between recomputations.
struct EquilibriumEquations {
  JournalBearing::Impl& bearing;
  double load;
  double pivot_k;
  int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
    if (!bearing.residuals(x, f, load, pivot_k, nullptr)) f.setConstant(1e6);  // no film: far from a root
    return 0;
  }
};

// Load of the infinitely short bearing (pi film) over mu omega R^4 / c^2 at
// eccentricity e: (L/R)^3 e sqrt(16 e^2 + pi^2 (1 - e^2)) / (4 (1 - e^2)^2).
double short_bearing_load(double e, double l_over_r) {
  const double s = 1 - e * e;
  return l_over_r * l_over_r * l_over_r * e * std::sqrt(16 * e * e + kPi * kPi * s) / (4 * s * s);
}

}  // namespace

JournalBearing::JournalBearing(const BearingGeometry& geometry) : impl_(std::make_unique<Impl>(geometry)) {}
JournalBearing::~JournalBearing() = default;

BearingResult JournalBearing::solve(double load_n, double rpm, const PerturbationSteps& steps) {
  Impl& b = *impl_;
  const BearingGeometry& g = b.g;
  BearingResult result;
  const auto fail = [&](BearingStatus s, std::string text) {
    result.status = s;
    result.message = std::move(text);
    return result;
  };
  if (std::string problem = geometry_problem(g); !problem.empty()) return fail(BearingStatus::kBadInput, problem);
  if (!std::isfinite(load_n) || !(load_n > 0)) return fail(BearingStatus::kBadInput, "the load must be a positive finite force");
  if (!std::isfinite(rpm) || !(rpm > 0)) return fail(BearingStatus::kBadInput, "the speed must be a positive finite rpm");
  if (!std::isfinite(steps.position) || !std::isfinite(steps.velocity) || steps.position < 0 || steps.velocity < 0 ||
      (steps.position > 0) != (steps.velocity > 0)) {
    return fail(BearingStatus::kBadInput, "perturbation steps must be both 0 or both positive and finite");
  }

  const double radius = 0.5 * g.diameter;
  const double omega = rpm * kPi / 30;
  const double cl = g.clearance;
  // Film forces scale with mu omega R^4 / c^2 (P = p c^2 / (mu omega R^2)
  // integrated over theta and Z = z/R).
  const double force_scale = g.viscosity * omega * std::pow(radius, 4) / (cl * cl);
  const double load = load_n / force_scale;
  const double pivot_k = g.tilting.pivot_stiffness * cl / force_scale;
  const int n = 2;

  Eigen::VectorXd x = Eigen::VectorXd::Zero(n);
  Eigen::VectorXd f(n);
  if (g.kind == BearingKind::kPlain) {
    // A sleeve carries the same load at one eccentricity in every direction,
    // the same over mu omega R^4 / c^2 at every speed: found once, on a film
    // of its own so that the bearing's films keep their cavitated nodes.
    if (!b.capacity) {
      Pad sleeve(FilmArc{0, 2 * kPi, true}, 0.5 * g.length / radius, g.grid, 0, 1, false, false);
      Motion q{0, -(1 - kMinFilmRatio), 0, 0}, out{};
      double h = 0;
      if (!sleeve.forces(q, Motion{}, out, h)) return fail(BearingStatus::kNoConvergence, "the film could not be solved");
      b.capacity = std::hypot(out[0], out[1]);
    }
    const double most = *b.capacity;
    if (load > most) {
      return fail(BearingStatus::kBeyondCapacity,
                  concat({"the film carries at most ", shortest_text(most * force_scale), " N at ",
                          shortest_text(rpm), " rpm (minimum film ", shortest_text(kMinFilmRatio),
                          " of the clearance); the load ", shortest_text(load_n), " N is beyond it"}));
    }
  }
  if (b.last) {
    x = *b.last;
  } else if (g.kind == BearingKind::kTiltingPad) {
    b.unknowns(0, -0.3, x);
  } else {
    // First guess: the infinitely short bearing's eccentricity for this load
    // (bisection on its closed form; it carries less, so the guess lies
    // beyond the answer) and its attitude angle tan(phi) = pi sqrt(1-e^2)/(4e).
    double lo = 0, hi = 0.95;
    const double l_over_r = g.length / radius;
    for (int i = 0; i < 60; ++i) {
      const double mid = 0.5 * (lo + hi);
      (short_bearing_load(mid, l_over_r) < load ? lo : hi) = mid;
    }
    const double e = std::min(0.5 * (lo + hi), 0.9);
    const double phi = std::atan2(kPi * std::sqrt(1 - e * e), 4 * e);
    b.unknowns(e * std::sin(phi), -e * std::cos(phi), x);
  }

  double X = 0, Y = 0, h_min = 0;
  b.journal(x, X, Y);
  if (b.last && !b.known.empty()) {
    // The film's forces over mu omega R^4 / c^2 depend on the journal's
    // position only, so the last equilibria give the position for this
    // speed's load over that scale to second order: the position's slope by
    // the load at the last one, and its change since the one before.
    const Impl::Known& k0 = b.known.back();
    const double d = load - k0.load;
    Eigen::Vector2d guess = k0.x + d * k0.slope;
    if (b.known.size() == 2 && b.known.front().load != k0.load) {
      const Impl::Known& k1 = b.known.front();
      guess += 0.5 * d * d * (k0.slope - k1.slope) / (k0.load - k1.load);
    }
    if (guess.allFinite() && guess.norm() < 0.95 * b.reach) {
      X = guess[0];
      Y = guess[1];
    }
  }
  bool converged = !steps.powell && b.newton(X, Y, load, pivot_k, h_min);
  if (!converged) {
    EquilibriumEquations equations{b, load, pivot_k};
    Eigen::HybridNonLinearSolver<EquilibriumEquations> solver(equations);
    solver.parameters.xtol = 1e-12;
    solver.parameters.maxfev = 200 * (n + 1);
    solver.parameters.epsfcn = 1e-12;
    solver.solveNumericalDiff(x);
    converged = b.residuals(x, f, load, pivot_k, &h_min) && f.norm() < 1e-8;
    b.journal(x, X, Y);
  }
  if (!converged && b.last) {  // the last speed's equilibrium led nowhere: start afresh
    b.last.reset();
    b.known.clear();
    return solve(load_n, rpm, steps);
  }
  if (!converged) {
    if (h_min < kMinFilmRatio || std::hypot(X, Y) > 0.9 * b.reach) {
      return fail(BearingStatus::kBeyondCapacity,
                  concat({"the load ", shortest_text(load_n), " N at ", shortest_text(rpm),
                          " rpm needs a film thinner than ", shortest_text(kMinFilmRatio),
                          " of the clearance: it is beyond what the film can carry"}));
    }
    return fail(BearingStatus::kNoConvergence,
                concat({"no equilibrium found for the load ", shortest_text(load_n), " N at ", shortest_text(rpm),
                        " rpm (residual ", shortest_text(f.norm()), " of the load)"}));
  }
  if (h_min < kMinFilmRatio) {
    return fail(BearingStatus::kBeyondCapacity,
                concat({"the load ", shortest_text(load_n), " N at ", shortest_text(rpm),
                        " rpm leaves a minimum film of ", shortest_text(h_min), " of the clearance, below ",
                        shortest_text(kMinFilmRatio), ": it is beyond what the film can carry"}));
  }
  b.unknowns(X, Y, x);
  b.last = x;

  // Every film now holds its solution at the equilibrium: the shear there,
  // for the friction torque and the power lost, then the coefficients.
  Eigen::Matrix2cd total = Eigen::Matrix2cd::Zero();
  double torque = 0, power = 0;
  for (Pad& pad : b.pads) {
    const ReynoldsFilm::Shear s = pad.film.shear(pad.h, pad.h_half);
    torque += s.couette + s.pressure_shear;
    power += s.couette + s.dissipation;
    Eigen::Matrix2cd z;
    if (!b.reduced(pad, X, Y, pivot_k, steps, true, z)) {
      return fail(BearingStatus::kNoConvergence, "the perturbed film could not be solved");
    }
    total += z;
  }
  using Complex = std::complex<double>;
  // The static stiffness here, for the next speed's first guess.
  Eigen::Matrix2d stiffness = Eigen::Matrix2d::Zero();
  for (Pad& pad : b.pads) {
    Eigen::Matrix2cd z;
    if (!b.reduced(pad, X, Y, pivot_k, PerturbationSteps{}, false, z)) {
      return fail(BearingStatus::kNoConvergence, "the film could not be solved");
    }
    stiffness += z.real();
  }
  const Eigen::Vector2d slope = stiffness.fullPivLu().solve(Eigen::Vector2d(0, -1));
  if (slope.allFinite()) {
    b.known.push_back(Impl::Known{load, Eigen::Vector2d(X, Y), slope});
    if (b.known.size() > 2) b.known.pop_front();
  } else {
    b.known.clear();
  }

  OperatingPoint& p = result.point;
  p.rpm = rpm;
  p.sommerfeld = g.viscosity * (rpm / 60) * g.length * g.diameter / load_n * (radius / cl) * (radius / cl);
  p.eccentricity = std::hypot(X, Y);
  p.attitude_deg = std::atan2(X, -Y) * 180 / kPi;
  p.x = X * cl;
  p.y = Y * cl;
  p.min_film = h_min * cl;
  const double k_scale = force_scale / cl, c_scale = force_scale / (cl * omega);
  for (int i = 0; i < 4; ++i) {
    const Complex v = total(i / 2, i % 2);
    p.k[static_cast<std::size_t>(i)] = v.real() * k_scale;
    p.c[static_cast<std::size_t>(i)] = v.imag() * c_scale;
  }
  // Shear stress on the journal mu U / h + h/2 dp/dx over R dtheta dz, times R.
  p.friction_torque = torque * g.viscosity * omega * std::pow(radius, 4) / cl;
  p.power_loss = power * g.viscosity * omega * omega * std::pow(radius, 4) / cl;
  const bool finite = std::all_of(p.k.begin(), p.k.end(), [](double v) { return std::isfinite(v); }) &&
                      std::all_of(p.c.begin(), p.c.end(), [](double v) { return std::isfinite(v); });
  if (!finite) return fail(BearingStatus::kNoConvergence, "the coefficients are not finite");
  return result;
}

}  // namespace kormal::bearing
