#include "modal/modal_analysis.h"

#include "base/errors.h"
#include "model/preparation.h"
#include "textio/csv.h"

namespace kormal::modal {

ModalAnalysis analyse_modes(const RotorModel& model, const std::vector<double>& rpm,
                            const modal::ModalSettings& settings, int jobs, ElementModel element_model,
                            const modal::ScanProgress& progress, const SpeedTables& speed_tables) {
  ModalAnalysis out;
  out.rotor = modal::reduce_rotor(model, prepare(model), element_model, speed_tables);
  out.scan = modal::scan_speeds(out.rotor, rpm, angular_speed, settings, jobs, progress);
  for (const modal::SpeedModes& s : out.scan) {
    if (s.status != modal::EigenStatus::kOk) {
      throw SolverFailure(concat({"at ", number_shortest(s.rpm), " rpm: ", modal::status_text(s.status)}));
    }
  }
  out.critical = modal::critical_speeds(out.rotor, out.scan, settings, jobs);
  return out;
}

}  // namespace kormal::modal
