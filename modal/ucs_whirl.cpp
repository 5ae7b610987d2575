#include "modal/ucs_whirl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "modal/undamped_critical.h"
#include "modal/whirl.h"
#include "model/preparation.h"

namespace kormal::modal {

std::vector<std::vector<Whirl>> ucs_whirls(const RotorModel& model, const std::vector<UcsPoint>& map,
                                              const ModalSettings& settings, int jobs,
                                              ElementModel element_model) {
  std::vector<std::vector<Whirl>> out(map.size());
  const PreparedTables tables = prepare(model);
  parallel_for(map.size(), static_cast<unsigned>(std::max(jobs, 1)), [&](std::size_t i, unsigned) {
    const UcsPoint& p = map[i];
    ModalSettings s = settings;
    s.max_frequency = 0.0;
    s.count = std::max(settings.count, 2 * static_cast<int>(p.critical_omega.size()) + 2);
    const ReducedRotor rotor = reduce_rotor(undamped_with_bearing_stiffness(model, p.stiffness), tables, element_model);
    const bool direct = is_undamped_gyroscopic(rotor);
    for (const double omega : p.critical_omega) {
      Whirl whirl = Whirl::kNone;
      if (direct) {
        const std::vector<cplx> shape = undamped_critical_shape(rotor, omega);
        if (!shape.empty()) {
          out[i].push_back(whirl_of(shape, rotor.shaft_dofs));
          continue;
        }
      }
      const SpeedModes at = modes_at(rotor, omega, s);
      double nearest = std::numeric_limits<double>::infinity();
      for (const Mode& m : at.result.modes) {
        if (is_elastic(m) && std::fabs(m.frequency - omega) < nearest) {
          nearest = std::fabs(m.frequency - omega);
          whirl = m.whirl;
        }
      }
      out[i].push_back(whirl);
    }
  });
  return out;
}

std::vector<UcsCritical> ucs_criticals(const std::vector<UcsPoint>& map,
                                       const std::vector<std::vector<Whirl>>& whirls, int per_whirl,
                                       bool backward) {
  std::vector<UcsCritical> out;
  for (std::size_t i = 0; i < map.size(); ++i) {
    int forward_count = 0, backward_count = 0;
    std::vector<UcsCritical> later;  // backward ones, after the forward ones of the point
    for (std::size_t j = 0; j < map[i].critical_omega.size() && j < whirls[i].size(); ++j) {
      const Whirl whirl = whirls[i][j];
      UcsCritical c{map[i].stiffness, 0, map[i].critical_omega[j], whirl};
      if (whirl == Whirl::kBackward) {
        if (backward && backward_count < per_whirl) {
          c.mode = ++backward_count;
          later.push_back(c);
        }
      } else if (forward_count < per_whirl) {
        c.mode = ++forward_count;
        out.push_back(c);
      }
    }
    out.insert(out.end(), later.begin(), later.end());
  }
  return out;
}

}  // namespace kormal::modal
