#include "assessment/shared_refinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace kormal::assessment {
namespace {

// The model's peaks are located a hundred times more closely than the stated
// tolerances, so that two models can be compared to a tenth of them.
constexpr SearchTolerances kModelSearch{kPeakTolerance / 100.0, kHalfPowerTolerance / 100.0};
constexpr double kAgreement = 0.1;            // of the stated tolerances
constexpr double kAmplitudeAgreement = 1e-6;  // relative
// Residual of the fit and error of a prediction, in units of each
// component's largest sample. The solves round the responses to single
// precision (a few 1e-8 of each value), so the fit stops a little above that.
constexpr double kFitTolerance = 3e-7;
constexpr double kPredictionTolerance = 1e-6;
constexpr std::size_t kMaxSupport = 40;
// A further solve closer than this to a sample adds nothing [rpm].
constexpr double kMinSpacing = 1e-3;
constexpr std::size_t kMaxPlaceComponents = 8;

RationalFit fit_of(const ResponseSamples& s) {
  const std::size_t nc = s.responses.empty() ? 0 : s.responses.front().size();
  std::vector<std::vector<Complex>> values(nc);
  for (std::size_t i = 0; i < s.rpm.size(); ++i) {
    for (std::size_t c = 0; c < nc; ++c) values[c].push_back(s.responses[i][c]);
  }
  return RationalFit::fit(s.rpm, values, kFitTolerance, kMaxSupport);
}

std::vector<RefinedPeak> peaks_of(const RationalFit& model, const std::vector<double>& rpm,
                                  const std::vector<PlacePeak>& peaks, const AmplitudeOf& amplitude_of) {
  std::vector<RefinedPeak> refined;
  for (const PlacePeak& p : peaks) {
    const AmplitudeAt amplitude = [&](double n) {
      Complex components[kMaxPlaceComponents];
      for (std::size_t c = 0; c < p.count; ++c) components[c] = model.at(p.first + c, n);
      return amplitude_of(p.place, components);
    };
    refined.push_back(refine_peak(rpm, *p.grid, p.peak, amplitude, kModelSearch));
  }
  return refined;
}

bool same_speed(const std::optional<double>& a, const std::optional<double>& b, double tolerance) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::fabs(*a - *b) <= tolerance;
}

bool agree(const RefinedPeak& p, const RefinedPeak& q) {
  if (p.below != q.below || p.above != q.above) return false;
  if (std::fabs(p.rpm - q.rpm) > kAgreement * kPeakTolerance) return false;
  if (!(std::fabs(p.amplitude - q.amplitude) <= kAmplitudeAgreement * std::max(p.amplitude, q.amplitude))) {
    return false;
  }
  return same_speed(p.n1, q.n1, kAgreement * kHalfPowerTolerance) &&
         same_speed(p.n2, q.n2, kAgreement * kHalfPowerTolerance);
}

void add_speeds(const RefinedPeak& p, std::vector<double>& speeds) {
  if (p.kind == PeakKind::kInterior) speeds.push_back(p.rpm);
  if (p.n1) speeds.push_back(*p.n1);
  if (p.n2) speeds.push_back(*p.n2);
}

// The largest difference of the components of a place's peak between two
// models at `rpm`, in units of each component's largest sample.
double difference(const RationalFit& a, const RationalFit& b, const std::vector<double>& unit, const PlacePeak& p,
                  double rpm) {
  double d = 0.0;
  for (std::size_t c = p.first; c < p.first + p.count; ++c) {
    d = std::max(d, std::abs(a.at(c, rpm) - b.at(c, rpm)) * unit[c]);
  }
  return d;
}

double distance_to_samples(const std::vector<double>& samples, double rpm) {
  double d = std::numeric_limits<double>::infinity();
  for (double s : samples) d = std::min(d, std::fabs(s - rpm));
  return d;
}

// The peaks not verified as the last model found them.
void keep_unverified(SharedRefinement& out, const std::vector<RefinedPeak>& refined) {
  for (std::size_t i = 0; i < refined.size(); ++i) {
    if (!out.verified[i]) out.peaks[i] = refined[i];
  }
}

}  // namespace

int shared_solve_budget(std::size_t peaks) {
  return static_cast<int>(std::min<std::size_t>(200, 10 + 6 * peaks));
}

bool SharedRefinement::all_verified() const {
  return std::all_of(verified.begin(), verified.end(), [](bool v) { return v; });
}

SharedRefinement refine_together(const std::vector<double>& rpm, const std::vector<PlacePeak>& given,
                                 ResponseSamples samples, const AmplitudeOf& amplitude,
                                 const ResponsesAt& solve, int budget) {
  SharedRefinement out;
  // Only the components of the places of the peaks are modelled.
  std::vector<PlacePeak> peaks = given;
  std::vector<std::size_t> slot;  // of a response component in the model, or none
  const std::size_t none = std::numeric_limits<std::size_t>::max();
  for (PlacePeak& p : peaks) {
    if (slot.size() < p.first + p.count) slot.resize(p.first + p.count, none);
    if (slot[p.first] == none) {
      for (std::size_t c = 0; c < p.count; ++c) {
        slot[p.first + c] = out.components.size();
        out.components.push_back(p.first + c);
      }
    }
    p.first = slot[p.first];
  }
  const auto modelled = [&](const std::vector<Complex>& all) {
    std::vector<Complex> r;
    r.reserve(out.components.size());
    for (std::size_t c : out.components) r.push_back(all[c]);
    return r;
  };
  for (std::vector<Complex>& r : samples.responses) r = modelled(r);
  for (const PlacePeak& p : peaks) {
    if (p.count > kMaxPlaceComponents) throw std::logic_error("refine_together: too many components of a place");
  }
  out.verified.assign(peaks.size(), false);
  out.peaks.assign(peaks.size(), RefinedPeak{});
  out.model_of.assign(peaks.size(), 0);
  // The model of the samples before the latest solve, at `newest`, and the
  // peaks it found.
  RationalFit before;
  std::vector<RefinedPeak> earlier;
  std::optional<double> newest;
  for (;;) {
    RationalFit model = fit_of(samples);
    std::vector<RefinedPeak> refined = peaks_of(model, rpm, peaks, amplitude);
    // Speeds to solve at next, and their scores.
    std::vector<double> candidates, score;
    if (!newest) {
      for (const RefinedPeak& p : refined) add_speeds(p, candidates);
      for (double u : candidates) score.push_back(distance_to_samples(samples.rpm, u));
    } else {
      std::vector<double> unit;
      for (std::size_t c = 0; c < model.components(); ++c) {
        double largest = 0.0;
        for (const std::vector<Complex>& r : samples.responses) largest = std::max(largest, std::abs(r[c]));
        unit.push_back(largest > 0.0 ? 1.0 / largest : 1.0);
      }
      const std::size_t k = static_cast<std::size_t>(
          std::lower_bound(samples.rpm.begin(), samples.rpm.end(), *newest) - samples.rpm.begin());
      const std::vector<Complex>& solved = samples.responses[k];
      // A peak is verified when the model without the latest solve predicted
      // its place's responses there and finds the peak where the model with
      // it does; it keeps what that model found, and the further solves serve
      // the peaks not verified yet.
      bool all = true;
      std::optional<std::size_t> verifying;
      for (std::size_t i = 0; i < peaks.size(); ++i) {
        if (out.verified[i]) continue;
        double predicted = 0.0;
        for (std::size_t c = peaks[i].first; c < peaks[i].first + peaks[i].count; ++c) {
          predicted = std::max(predicted, std::abs(solved[c] - before.at(c, *newest)) * unit[c]);
        }
        out.verified[i] = predicted <= kPredictionTolerance && agree(refined[i], earlier[i]);
        if (out.verified[i]) {
          if (!verifying) {
            verifying = out.models.size();
            out.models.push_back(model);
          }
          out.peaks[i] = refined[i];
          out.model_of[i] = *verifying;
          continue;
        }
        all = false;
        const std::size_t first = candidates.size();
        add_speeds(refined[i], candidates);
        add_speeds(earlier[i], candidates);
        for (std::size_t c = first; c < candidates.size(); ++c) {
          score.push_back(difference(model, before, unit, peaks[i], candidates[c]));
        }
      }
      if (all || out.solves >= budget) {
        keep_unverified(out, refined);
        return out;
      }
    }
    std::size_t best = none;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (distance_to_samples(samples.rpm, candidates[i]) < kMinSpacing) continue;
      if (best == none || score[i] > score[best]) best = i;
    }
    if (best == none || out.solves >= budget) {
      keep_unverified(out, refined);
      return out;
    }
    newest = candidates[best];
    before = std::move(model);
    earlier = std::move(refined);
    std::vector<Complex> responses = modelled(solve(*newest));
    ++out.solves;
    const auto where = std::lower_bound(samples.rpm.begin(), samples.rpm.end(), *newest);
    const std::ptrdiff_t at = where - samples.rpm.begin();
    samples.rpm.insert(where, *newest);
    samples.responses.insert(samples.responses.begin() + at, std::move(responses));
  }
}

}  // namespace kormal::assessment
