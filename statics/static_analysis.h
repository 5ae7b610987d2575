#pragma once
// The rotor at rest under its own weight: gravity along -y, the shaft carried by
// its journals. The shaft elements (their mass diameters and density) and the
// disks give the load, the shaft's bending stiffness comes from the element
// model of the dynamic analysis, so the static line and the vibration use the
// same shaft. Each support acts in y only, with its direct stiffness: the oil
// film (journal to housing) in series with the foundation (housing to ground);
// the housing's own weight loads its foundation and never the journal. Rigid
// supports hold every journal at zero deflection instead. Seals carry no
// static load. The stiffness method solves any number of bearings, so a
// statically indeterminate shaft needs nothing special.
//
// Signs: y up, so a sagging shaft has negative deflections; a journal load is
// the upward force of its support on the journal (a bearing carrying weight
// has a positive load, one pulling the shaft down a negative one); the shear
// force at a section is the sum of the upward forces on the part of the shaft
// before it along the axis, and the bending moment is positive when the shaft
// sags there (EI times the curvature of the deflection line).

#include <string>
#include <vector>

#include "elements/element_model.h"
#include "model/model.h"

namespace kormal::statics {

inline constexpr double kStandardGravity = 9.80665;  // [m/s^2]

struct StaticOptions {
  ElementModel element_model = ElementModel::kLegacy;
  bool rigid_supports = false;        // journals held at zero deflection
  double gravity = kStandardGravity;  // [m/s^2], acting along -y
};

// One shaft node, in order along the axis.
struct StaticStation {
  int node = 0;
  double axial_position = 0.0;  // [m], 0 at the first end of the shaft
  double deflection = 0.0;      // y [m]
  double slope = 0.0;           // rotation of the section in the y plane, along the axis [rad]
  // [N] just after the node along the axis (at the last node of a piece of
  // shaft, just before it), so that a bearing's or a disk's jump shows
  // between this node's value and the previous node's.
  double shear = 0.0;
  double moment = 0.0;  // [N m]
};

struct JournalLoad {
  int bearing = 0;                  // 1..nbear
  int node = 0;                     // the journal node
  double load = 0.0;                // [N], upward force of the support on the journal
  double journal_deflection = 0.0;  // y [m]
  double housing_deflection = 0.0;  // y [m]; 0 with rigid supports
};

struct StaticResult {
  std::vector<StaticStation> stations;  // every shaft node, along the axis
  std::vector<JournalLoad> loads;       // bearings 1..nbear
  double shaft_weight = 0.0;            // [N], the elements' mass diameters and density
  double disk_weight = 0.0;             // [N]
  double total_weight = 0.0;            // [N], shaft and disks: what the journals carry
  double load_sum = 0.0;                // [N], sum of the journal loads
  double housing_weight = 0.0;          // [N], support masses, carried by the foundations
  std::string problem;                  // what went wrong, when the status is not ok
};

enum class StaticStatus {
  kOk,
  kBadModel,         // the model cannot be solved for its statics (problem says why): bad input
  kNotHeld,          // the shaft can move without bending or loading a support
  kNotFinite,        // a result overflowed
  kUnbalancedLoads,  // the journal loads do not add up to the weight
};

// Solves the statics of the model; prints nothing. On any status but ok,
// `result.problem` says what and where, and the rest of `result` is unspecified.
StaticStatus static_analysis(const RotorModel& model, const StaticOptions& options, StaticResult& result);

// "ok", "bad model", "not held", "not finite", "unbalanced loads".
const char* status_text(StaticStatus status);

}  // namespace kormal::statics
