#pragma once
// The files of a modal analysis in wyn/, NAME being the 8-character job name:
//   NAME.modes.csv      modes at every speed
//   NAME.critical.csv   critical speeds (damped natural frequency = speed)
//   NAME.campbell.svg   Campbell diagram
//   NAME.shapes.csv     shapes of the modes at the first speed along the shaft
//   NAME.shapes.svg
//   NAME.ucs.csv        undamped critical speed map (with --ucs)
//   NAME.ucs.svg
//   NAME.stability.csv  log decrement against cross-coupled stiffness (with --stability)

#include <string>
#include <vector>

#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "modal/stability.h"
#include "modal/ucs_map.h"
#include "modal/ucs_whirl.h"
#include "model/shaft_line.h"

namespace kormal::modal {

std::string modal_path(const std::string& job_name, const char* extension);

// One row per speed and mode; `branch` numbers the mode followed from speed to
// speed by its shape (from 1, in order of appearance), as the Campbell diagram
// joins them.
std::string modes_table(const std::vector<modal::SpeedModes>& scan);
std::string critical_table(const std::vector<modal::CriticalSpeed>& critical);
std::string shapes_table(const std::vector<modal::Mode>& modes, const modal::ReducedRotor& rotor,
                         const std::vector<ShaftStation>& stations);
// stiffness_n_per_m,mode,critical_rpm,whirl: `mode` counts within its whirl.
std::string ucs_table(const std::vector<modal::UcsCritical>& map);
std::string stability_table(const modal::StabilityScan& scan);

// A number of a table: shortest text, "inf" / "-inf" for infinite values.
std::string table_number(double value);

// The normalised deflections of a mode at one shaft node (0 when fixed).
struct NodeDeflection {
  modal::cplx x;
  modal::cplx y;
};
NodeDeflection node_deflection(const modal::Mode& mode, const modal::ReducedRotor& rotor, int node);

}  // namespace kormal::modal
