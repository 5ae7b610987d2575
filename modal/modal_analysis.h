#pragma once
// The modal analysis of a case over a list of speeds, as kormalw-modal and the
// Python module run it: the reduced rotor, the modes at every speed and the
// critical speeds between them.

#include <vector>

#include "elements/element_model.h"
#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "model/model.h"
#include "model/speed_coefficients.h"

namespace kormal::modal {

struct ModalAnalysis {
  modal::ReducedRotor rotor;                  // its numbering of the degrees of freedom holds at every speed
  std::vector<modal::SpeedModes> scan;        // one per speed, in the order given
  std::vector<modal::CriticalSpeed> critical; // ascending speed
};

// Solves the modes at every speed [rpm] on `jobs` threads, the supports at
// each speed from the coefficient tables when given. A speed whose
// eigenproblem fails throws SolverFailure naming the speed and the cause.
ModalAnalysis analyse_modes(const RotorModel& model, const std::vector<double>& rpm,
                            const modal::ModalSettings& settings, int jobs, ElementModel element_model,
                            const modal::ScanProgress& progress = {}, const SpeedTables& speed_tables = {});

}  // namespace kormal::modal
