#include "modal/ucs_map.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "modal/critical_speeds.h"
#include "modal/undamped_critical.h"
#include "model/preparation.h"

namespace kormal::modal {
namespace {

// The j-th elastic mode in order of frequency (from 0).
std::optional<Mode> elastic_mode(const SpeedModes& s, int j) {
  int seen = 0;
  for (const Mode& m : s.result.modes) {
    if (!is_elastic(m)) continue;
    if (seen++ == j) return m;
  }
  return std::nullopt;
}

std::vector<double> critical_omegas(const ReducedRotor& rotor, int count, const ModalSettings& settings) {
  std::vector<double> out;
  const SpeedModes still = modes_at(rotor, 0.0, settings);
  if (still.status != EigenStatus::kOk) return out;
  constexpr int kDoublings = 30;
  for (int j = 0; j < count; ++j) {
    const std::optional<Mode> m0 = elastic_mode(still, j);
    if (!m0) break;
    const TrackedMode track = [j](const SpeedModes& s) { return elastic_mode(s, j); };
    // Above the root the frequency falls short of the speed.
    double hi = m0->frequency;
    bool bracketed = false;
    for (int d = 0; d < kDoublings && !bracketed; ++d) {
      const SpeedModes s = modes_at(rotor, hi, settings);
      const std::optional<Mode> m = s.status == EigenStatus::kOk ? track(s) : std::nullopt;
      if (!m) break;
      if (m->frequency <= hi) {
        bracketed = true;
      } else {
        hi *= 2.0;
      }
    }
    if (!bracketed) break;
    const std::optional<CriticalSpeed> c = refine_crossing(rotor, settings, 0.0, hi, track);
    if (!c) break;
    out.push_back(c->omega);
  }
  return out;
}

}  // namespace

RotorModel undamped_with_bearing_stiffness(const RotorModel& model, double k) {
  RotorModel m = model;
  for (int i = 1; i <= m.nbear; ++i) {
    m.kxx(i) = -k;
    m.kyy(i) = -k;
  }
  for (Array1<double>* a : {&m.kxy, &m.kyx, &m.fkxy, &m.fkyx, &m.ukxy, &m.ukyx, &m.cxx, &m.cxy,
                            &m.cyx, &m.cyy, &m.fcxx, &m.fcxy, &m.fcyx, &m.fcyy, &m.ucxx, &m.ucxy,
                            &m.ucyx, &m.ucyy}) {
    a->fill(0.0);
  }
  m.alfa = 0.0;
  m.beta = 0.0;
  return m;
}

std::vector<UcsPoint> ucs_map(const RotorModel& model, const std::vector<double>& stiffness, int count,
                              const ModalSettings& settings, int jobs, ElementModel element_model) {
  std::vector<UcsPoint> out(stiffness.size());
  const PreparedTables tables = prepare(model);
  ModalSettings s = settings;
  s.count = std::max(settings.count, 2 * count + 2);
  s.max_frequency = 0.0;
  parallel_for(stiffness.size(), static_cast<unsigned>(std::max(jobs, 1)), [&](std::size_t i, unsigned) {
    const RotorModel m = undamped_with_bearing_stiffness(model, stiffness[i]);
    const ReducedRotor rotor = reduce_rotor(m, tables, element_model);
    out[i].stiffness = stiffness[i];
    std::optional<std::vector<double>> direct = undamped_critical_speeds(rotor, count);
    out[i].critical_omega = direct ? std::move(*direct) : critical_omegas(rotor, count, s);
  });
  return out;
}

std::vector<double> log_spaced(double kmin, double kmax, int points) {
  std::vector<double> out;
  if (points <= 1) return {kmin};
  const double a = std::log10(kmin);
  const double b = std::log10(kmax);
  for (int i = 0; i < points; ++i) out.push_back(std::pow(10.0, a + (b - a) * i / (points - 1)));
  return out;
}

}  // namespace kormal::modal
