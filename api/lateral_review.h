#pragma once
// The lateral review of a rotor for one or more sets of bearings: static
// loads, damped modes at the maximum continuous speed and over the range,
// the undamped critical speed map, one unbalance case per forward critical
// speed of the range (placed by api/placement.h), its response with the
// refined review of peaks and margins, the probes' vibration limit and scale
// factor, the close clearances, the stability at that speed with the level I
// screen, and the critical speeds of the modes compared with the response
// peaks. Numerics only: nothing is printed or written.

#include <optional>
#include <string>
#include <vector>

#include "api/machine_data.h"
#include "api/placement.h"
#include "assessment/separation_margin.h"
#include "elements/element_model.h"
#include "modal/critical_speeds.h"
#include "modal/reduced_rotor.h"
#include "modal/speed_scan.h"
#include "modal/stability.h"
#include "modal/ucs_map.h"
#include "modal/ucs_whirl.h"
#include "plots/modal_plots.h"
#include "model/model.h"
#include "model/speed_coefficients.h"
#include "model/shaft_line.h"
#include "sweep/speed_sweep.h"
#include "sweep/sweep_review.h"

namespace kormal::api {

// One line of a verdict table.
struct Check {
  std::string name;    // "separation margin", "clearance at node 10", ...
  double value = 0;
  double limit = 0;
  std::string unit;    // "%", "um", "N/m", "" ...
  std::string verdict; // "pass", "fail", "warning", "level II required"
  std::string reason;  // why, for every verdict other than pass
};

struct PeakRow {
  std::string place;  // "node 3"
  double nc = 0, amplitude_pk_pk = 0;
  std::optional<double> n1, n2, af, margin, required;
  std::string verdict;  // "pass", "fail", "undetermined"
};

struct ClearanceRow {
  int node = 0;
  double diametral = 0;  // [m]
  double largest = 0;    // pk-pk major axis, unscaled [m]
  double at_rpm = 0;
  double scaled = 0;     // Scc x largest [m]
  double limit = 0;      // 0.75 diametral [m]
  bool pass = false;
};

struct UnbalanceCase {
  int mode = 0;              // the forward critical speed's number in the range, from 1
  double critical_rpm = 0;   // of the modal analysis
  double log_dec = 0;        // of the mode at its critical speed
  CasePlacement placement;
  std::vector<ShapeStation> shape;  // signed deflection, largest 1
  kormal::sweep::SweepResult response;      // listed nodes: probes first, then the clearance nodes
  kormal::sweep::SweepResult near_peaks;    // the same at speeds around the refined peaks, for pictures
  std::vector<int> probe_nodes, clearance_nodes;
  std::vector<PeakRow> peaks;       // the refined peaks at the probes, ascending Nc
  std::optional<std::size_t> own_peak;  // the peak of this case's mode, into peaks
  double avl = 0;            // [m pk-pk]
  double a1 = 0;             // [m pk-pk]
  double a1_rpm = 0;
  int a1_node = 0;
  double scc = 0;
  std::vector<ClearanceRow> clearances;
  std::vector<Check> checks;
};

struct ModeRow {
  double frequency_hz = 0;
  double log_dec = 0;
  std::string kind;  // "forward", ...
};

struct StabilityReview {
  int node = 0;          // where the cross coupling acts
  double qa = 0;         // [N/m]
  std::optional<double> q0;  // [N/m]; nothing when the scan stays stable
  double q_scanned = 0;  // the largest Q scanned [N/m]
  double log_dec_at_qa = 0;
  std::vector<modal::StabilityPoint> points;
  std::vector<ModeRow> unstable_modes, weak_modes;  // log dec < 0, < 0.1 among the modes in the range
  std::string verdict;   // "pass", "fail", "level II required"
};

struct BearingSetReview {
  std::string name;  // "case", "min", "max"
  std::vector<std::string> files;
  std::vector<JournalStation> journals;  // per bearing: journal node, z, static load
  std::string loads_from;                // "journal_load lines", "static analysis"
  std::vector<ModeRow> modes_at_mcs;
  std::vector<modal::SpeedModes> campbell;
  std::vector<modal::CriticalSpeed> critical;
  std::vector<modal::UcsCritical> ucs;  // the forward critical speeds against bearing stiffness
  std::vector<std::pair<std::string, double>> stiffness;  // bearing x/y direct stiffness at MCS [N/m]
  std::vector<kormal::plots::StiffnessCurve> stiffness_curves;    // per bearing x/y against speed, with a film table
  std::vector<UnbalanceCase> cases;
  StabilityReview stability;
  std::vector<Check> checks;  // stability first, then the cases', then the cross-check
  std::string verdict;
};

struct LateralReview {
  std::string verdict;  // "pass", "fail", "level II required"
  std::string model;    // "legacy", "textbook"
  std::vector<kormal::ShaftStation> stations;
  std::vector<BearingSetReview> sets;
};

// The oil films of one set: the model with them and its coefficient tables.
struct BearingVariant {
  std::string name;
  std::vector<std::string> files;
  RotorModel model;
  SpeedTables tables;
  std::vector<double> loads;  // static load of every bearing's journal [N]
  std::string loads_from;     // "static analysis", "journal_load lines", or both
};

struct ReviewSettings {
  ElementModel element_model = ElementModel::kLegacy;
  bool scale_cap = true;
  int jobs = 1;
  int campbell_speeds = 41;
  int sweep_speeds = 241;
  int ucs_points = 16;
  int stability_points = 21;
};

// The static journal loads [N] of the variant's bearings: from the statics
// of the rotor under its own weight on the variant's supports, each
// replaced by the journal_load line of its journal when there is one. Sets
// loads and loads_from. Throws InputError naming the data file and line for
// a journal_load line whose node is no journal, and for a model whose
// statics cannot be solved (unless every journal has its line).
void set_static_loads(BearingVariant& variant, const MachineData& data, ElementModel element_model);

// The review; every variant carries its loads. Throws SolverFailure (or
// kormal::sweep::SweepSolverFailure) when a solve fails.
LateralReview review_lateral(const std::vector<BearingVariant>& variants, const MachineData& data,
                             const ReviewSettings& settings);

// The overall verdict of some sets' verdicts: fail before level II
// required before pass.
std::string combined_verdict(const std::vector<std::string>& verdicts);

}  // namespace kormal::api
