#pragma once
// The lines a run writes besides the node blocks: the messages of a failed
// solve and the beam-theory line of the report.

#include <string>

#include "elements/element_model.h"
#include "solver/band_solve.h"
#include "textio/text_file.h"

namespace kormal {

// Writes the message of a failed solve and closes the log:
//   order not above the band width   log only:          "/5X,' N<=MBAND - PROC. CBAND ',/"
//   zero pivot at step I             console, then log: "/5X,' ZERO NA GLOWNEJ PRZEKATNEJ W PROC. CBAND, I=',I8"
//   a response not finite at node N  console, then log: "/5X,' WYNIK NIESKONCZONY LUB NIEOKRESLONY, WEZEL=',I8"
void write_solver_failure(const BandSolveStatus& status, TextFile& console, TextFile& log);

// The message of a failed solve on one line, for a fatal stop.
std::string solver_failure_text(const BandSolveStatus& status);

// "    BELKA TIMOSHENKI   " for ityp = 1, otherwise "    BELKA BERNOULIEGO  ".
// The textbook model adds a second line naming the elements that ran.
void write_beam_theory_line(int ityp, TextFile& report,
                            ElementModel element_model = ElementModel::kLegacy);

}  // namespace kormal
