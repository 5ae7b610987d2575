#include "modal/critical_speeds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "modal/mode_tracking.h"

namespace kormal::modal {

bool is_elastic(const Mode& m) {
  return m.kind != ModeKind::kRigidBody && m.kind != ModeKind::kOverdamped;
}

std::optional<CriticalSpeed> refine_crossing(const ReducedRotor& rotor, const ModalSettings& settings,
                                             double lo, double hi, const TrackedMode& track) {
  struct Sample {
    double omega;
    double h;
    Mode mode;
  };
  auto sample = [&](double omega) -> std::optional<Sample> {
    const SpeedModes s = modes_at(rotor, omega, settings);
    if (s.status != EigenStatus::kOk) return std::nullopt;
    const std::optional<Mode> m = track(s);
    if (!m) return std::nullopt;
    return Sample{omega, m->frequency - omega, *m};
  };
  std::optional<Sample> a = sample(lo);
  std::optional<Sample> b = sample(hi);
  if (!a || !b || (a->h > 0.0) == (b->h > 0.0)) return std::nullopt;
  if (a->h == 0.0) return CriticalSpeed{0, a->omega, a->mode};

  constexpr int kSteps = 60;
  constexpr double kTolerance = 1e-10;
  int side = 0;  // which end stayed in the last step
  for (int step = 0; step < kSteps; ++step) {
    const double x = (a->omega * b->h - b->omega * a->h) / (b->h - a->h);
    const std::optional<Sample> c = sample(x);
    if (!c) return std::nullopt;
    if (std::fabs(c->h) <= kTolerance * x || std::fabs(b->omega - a->omega) <= kTolerance * x) {
      return CriticalSpeed{0, c->omega, c->mode};
    }
    if ((c->h > 0.0) == (a->h > 0.0)) {
      a = c;
      if (side == -1) b->h *= 0.5;
      side = -1;
    } else {
      b = c;
      if (side == 1) a->h *= 0.5;
      side = 1;
    }
  }
  const Sample& best = std::fabs(a->h) < std::fabs(b->h) ? *a : *b;
  return CriticalSpeed{0, best.omega, best.mode};
}

std::vector<CriticalSpeed> critical_speeds(const ReducedRotor& rotor, const std::vector<SpeedModes>& scan,
                                           const ModalSettings& settings, int jobs) {
  // A crossing of the 1x line between two speeds by one branch of the
  // tracked modes (not by one row: rows exchange modes where frequencies cross).
  struct Bracket {
    int row;
    const SpeedModes* lo;
    const SpeedModes* hi;
    const Mode* mode_lo;
    const Mode* mode_hi;
  };
  const std::vector<std::vector<int>> branch = track_modes(scan);
  std::vector<Bracket> brackets;
  for (std::size_t s = 0; s + 1 < scan.size(); ++s) {
    const SpeedModes& a = scan[s];
    const SpeedModes& b = scan[s + 1];
    if (a.status != EigenStatus::kOk || b.status != EigenStatus::kOk) continue;
    for (std::size_t j = 0; j < a.result.modes.size(); ++j) {
      const auto k = std::find(branch[s + 1].begin(), branch[s + 1].end(), branch[s][j]);
      if (k == branch[s + 1].end()) continue;
      const Mode& ma = a.result.modes[j];
      const Mode& mb = b.result.modes[static_cast<std::size_t>(k - branch[s + 1].begin())];
      if (!is_elastic(ma) || !is_elastic(mb)) continue;
      const double ha = ma.frequency - a.omega;
      const double hb = mb.frequency - b.omega;
      if ((ha > 0.0) != (hb > 0.0)) brackets.push_back(Bracket{static_cast<int>(j) + 1, &a, &b, &ma, &mb});
    }
  }

  std::vector<std::optional<CriticalSpeed>> found(brackets.size());
  parallel_for(brackets.size(), static_cast<unsigned>(std::max(jobs, 1)), [&](std::size_t i, unsigned) {
    const Bracket& br = brackets[i];
    const double w0 = br.lo->omega;
    const double w1 = br.hi->omega;
    const Mode* lo = br.mode_lo;
    const Mode* hi = br.mode_hi;
    // At a speed in between, the mode most like the branch's mode at the
    // nearer end, the one nearest the straight line between the two
    // frequencies among shapes equally alike.
    const TrackedMode track = [=](const SpeedModes& s) -> std::optional<Mode> {
      const double t = (s.omega - w0) / (w1 - w0);
      const double predicted = lo->frequency + (hi->frequency - lo->frequency) * t;
      const Mode& reference = t < 0.5 ? *lo : *hi;
      std::optional<Mode> best;
      MatchQuality best_quality;
      for (const Mode& m : s.result.modes) {
        if (!is_elastic(m)) continue;
        const MatchQuality q{modal_assurance(reference.shape, m.shape), std::fabs(m.frequency - predicted)};
        if (!best || better_match(q, best_quality)) {
          best = m;
          best_quality = q;
        }
      }
      return best;
    };
    found[i] = refine_crossing(rotor, settings, w0, w1, track);
    if (found[i]) found[i]->mode = br.row;
  });

  std::vector<CriticalSpeed> out;
  for (const auto& f : found) {
    if (f) out.push_back(*f);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const CriticalSpeed& a, const CriticalSpeed& b) { return a.omega < b.omega; });
  return out;
}

}  // namespace kormal::modal
