#pragma once
// The command line of kormalw-modal.

#include <optional>
#include <string>
#include <vector>

#include "elements/element_model.h"
#include "modal/modal_solver.h"
#include "programs/review_options.h"

namespace kormal::programs {

struct UcsRange {
  double kmin = 0.0;
  double kmax = 0.0;
  int points = 20;
};

struct ModalOptions {
  std::string speeds;                 // --rpm text; empty: the case's own speed
  int modes = 10;                     // --modes
  double max_frequency_hz = 0.0;      // --max-frequency; 0: no limit
  std::optional<UcsRange> ucs;        // --ucs
  std::optional<int> stability_node;  // --stability
  RangeOptions range;                 // --min-rpm, --mcs, --trip: marked on the Campbell diagram
  bool cpm = false;                   // --cpm: frequencies of the Campbell diagram in cycles per minute
  bool backward = false;              // --backward: the critical speed map's backward whirl too
  int jobs = 0;                       // --jobs; 0: one per core
  modal::SolverChoice solver = modal::SolverChoice::kAutomatic;  // --solver
  ElementModel element_model = ElementModel::kLegacy;            // --model
  bool help = false;
};

// Throws BadArgument naming the option and what it expects.
ModalOptions parse_modal_options(int argc, char** argv);

// "KMIN:KMAX" or "KMIN:KMAX:N": positive stiffnesses, KMIN < KMAX, 2 <= N <= 1000.
UcsRange parse_ucs_range(const std::string& text);

extern const char* const kModalUsage;

}  // namespace kormal::programs
