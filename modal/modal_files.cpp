#include "modal/modal_files.h"

#include <cmath>
#include <cstddef>

#include "base/constants.h"
#include "modal/mode_tracking.h"
#include "model/case_files.h"
#include "model/preparation.h"
#include "textio/csv.h"

namespace kormal::modal {
namespace {

std::string hertz(double omega) { return number_fixed(omega / (2.0 * kPi), 6); }

}  // namespace

std::string modal_path(const std::string& job_name, const char* extension) {
  return result_path(job_name, extension);
}

std::string table_number(double value) {
  if (std::isinf(value)) return value > 0.0 ? "inf" : "-inf";
  return number_shortest(value);
}

std::string modes_table(const std::vector<modal::SpeedModes>& scan) {
  std::string text = "rpm,mode,frequency_hz,damping_ratio,log_dec,whirl,branch\n";
  const std::vector<std::vector<int>> branch = modal::track_modes(scan);
  for (std::size_t i = 0; i < scan.size(); ++i) {
    const modal::SpeedModes& s = scan[i];
    for (std::size_t j = 0; j < s.result.modes.size(); ++j) {
      const modal::Mode& m = s.result.modes[j];
      text += csv_line({number_shortest(s.rpm), integer(static_cast<long long>(j) + 1), hertz(m.frequency),
                        number_fixed(m.damping_ratio, 8),
                        std::isinf(m.log_dec) ? table_number(m.log_dec) : number_fixed(m.log_dec, 8),
                        kind_text(m), integer(branch[i][j] + 1)});
    }
  }
  return text;
}

std::string critical_table(const std::vector<modal::CriticalSpeed>& critical) {
  std::string text = "mode,critical_rpm,frequency_hz,log_dec,whirl\n";
  for (const modal::CriticalSpeed& c : critical) {
    text += csv_line({integer(c.mode), number_fixed(rpm_of(c.omega), 3), hertz(c.at.frequency),
                      number_fixed(c.at.log_dec, 8), kind_text(c.at)});
  }
  return text;
}

NodeDeflection node_deflection(const modal::Mode& mode, const modal::ReducedRotor& rotor, int node) {
  auto at = [&](int dof) {
    const int i = rotor.index(dof);
    return i < 0 ? modal::cplx(0.0, 0.0) : mode.shape[static_cast<std::size_t>(i)];
  };
  return {at(4 * node - 3), at(4 * node - 1)};
}

std::string shapes_table(const std::vector<modal::Mode>& modes, const modal::ReducedRotor& rotor,
                         const std::vector<ShaftStation>& stations) {
  std::string text = "mode,frequency_hz,node,axial_position_m,x_real,x_imag,y_real,y_imag\n";
  for (std::size_t j = 0; j < modes.size(); ++j) {
    for (const ShaftStation& st : stations) {
      const NodeDeflection d = node_deflection(modes[j], rotor, st.node);
      text += csv_line({integer(static_cast<long long>(j) + 1), hertz(modes[j].frequency), integer(st.node),
                        number_shortest(st.z), number_fixed(d.x.real(), 8), number_fixed(d.x.imag(), 8),
                        number_fixed(d.y.real(), 8), number_fixed(d.y.imag(), 8)});
    }
  }
  return text;
}

std::string ucs_table(const std::vector<modal::UcsCritical>& map) {
  std::string text = "stiffness_n_per_m,mode,critical_rpm,whirl\n";
  for (const modal::UcsCritical& c : map) {
    text += csv_line({number_scientific(c.stiffness, 6), integer(c.mode), number_fixed(rpm_of(c.omega), 3),
                      kind_text(oscillation_kind(c.whirl), c.whirl)});
  }
  return text;
}

std::string stability_table(const modal::StabilityScan& scan) {
  std::string text = "q_n_per_m,log_dec\n";
  for (const modal::StabilityPoint& p : scan.points) {
    text += csv_line({number_scientific(p.q, 9), number_fixed(p.log_dec, 8)});
  }
  return text;
}

}  // namespace kormal::modal
